#include "Quendle/Runner/WidgetFactory.h"

#include "Quendle/Runner/PanelLEDControlHelper.h"

#include "Quendle/Widgets/Base/TabContainer.h"
#include "Quendle/Widgets/Control/ButtonWidgetTarvo.h"
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"
#include "Quendle/Widgets/Control/FaderWidgetTarvo.h"
#include "Quendle/Widgets/Control/FaderWidgetVespril.h"
#include "Quendle/Widgets/Control/RotaryWidgetTarvo.h"
#include "Quendle/Widgets/Control/RotaryWidgetVespril.h"
#include "Quendle/Widgets/Control/SourceSelectorWidgetTarvo.h"
#include "Quendle/Widgets/Control/SourceSelectorWidgetVespril.h"
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetVespril.h"
#include "Quendle/Widgets/Indicator/GRMeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/GRMeterWidgetVespril.h"
#include "Quendle/Widgets/Indicator/LEDWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/LEDWidgetVespril.h"
#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/MeterWidgetVespril.h"
#include "Quendle/Widgets/Indicator/PanelLEDWidget.h"
#include "Quendle/Widgets/Indicator/ZUNetTextWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/ZUNetTextWidgetVespril.h"
#include "Quendle/Widgets/Plain/DateTimeWidget.h"
#include "Quendle/Widgets/Plain/ImageWidget.h"
#include "Quendle/Widgets/Plain/RectangleWidget.h"
#include "Quendle/Widgets/Plain/TextWidget.h"

#include "Quendle/Widgets/Indicator/RoomsWidget.h"

#include "ZUNet/Core/Trace.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <type_traits>

bool cRunnerWidgetFactory::mDemoMode = false;

namespace
{

/// Every row makes its class this one way: a widget of the plain kit needs no configuration.
template <class T> cWidget* Make(int id, QObject* parent, const cConfigBase& config)
{
    cWidget* widget;
    if constexpr (std::is_constructible_v<T, int, QObject*, const cConfigBase&>)
        widget = new T(id, parent, config);
    else
        widget = new T(id, parent);
    widget->Init();
    return widget;
}

/// A panel LED hands the panel PC's LED helper its colours and its lit state, when made and on every
/// change: the helper holds what the last one said.
template <class T> cWidget* PanelLED(int id, QObject* parent, const cConfigBase& config)
{
    auto* widget = static_cast<T*>(Make<T>(id, parent, config));
    // The helper is asked for each time: it may be made again after the one there was went.
    auto colours = [widget] {
        cPanelLEDControlHelper* helper = cPanelLEDControlHelper::CreateSingleton(false, 0.0);
        helper->SetPanelLEDColour(widget->onComboColour());
        helper->SetPanelLEDOffColour(widget->offComboColour());
    };
    auto lit = [widget] { cPanelLEDControlHelper::CreateSingleton(false, 0.0)->SetPanelLED(widget->PanelLit()); };
    QObject::connect(widget, &T::onComboColourChanged, widget, colours);
    QObject::connect(widget, &T::modeChanged, widget, lit);
    QObject::connect(widget, &T::valueChanged, widget, lit);
    colours();
    lit();
    return widget;
}

using tCreate = cWidget* (*)(int, QObject*, const cConfigBase&);

struct sTypeRow {
    /// The class's own type key, so that a key is written once, where its class is.
    QString (*mType)();
    const char* mQmlFile;
    tCreate mCreate;
    /// Kept wherever it lies: a panel LED stands for a light on the unit, not a place on the page.
    bool mOffPage = false;
};

template <class T> QString TypeKeyOf()
{
    return T::TypeKey();
}

/// The row of class `T`, shown by the view `qmlFile`.
template <class T> constexpr sTypeRow Row(const char* qmlFile, tCreate create = &Make<T>, bool offPage = false)
{
    return { &TypeKeyOf<T>, qmlFile, create, offPage };
}

// Both family variants of a mixer-bound widget share one view.
const sTypeRow kTypeRows[] = {
    Row<cImageWidget>("GeneralImage"),
    Row<cTabContainer>("TabContainer"),
    Row<cTextWidget>("TextWidget"),
    Row<cRectangleWidget>("RectangleWidget"),
    Row<cDateTimeWidget>("DateTimeWidget"),
    Row<cZUNetButtonWidgetTarvo>("ZUNetButton"),
    Row<cZUNetButtonWidgetVespril>("ZUNetButton"),
    Row<cZUNetMeterWidgetTarvo>("ZUNetMeter"),
    Row<cZUNetMeterWidgetVespril>("ZUNetMeter"),
    Row<cZUNetFaderWidgetTarvo>("ZUNetFader"),
    Row<cZUNetFaderWidgetVespril>("ZUNetFader"),
    Row<cZUNetGRMeterWidgetTarvo>("ZUNetGRMeter"),
    Row<cZUNetGRMeterWidgetVespril>("ZUNetGRMeter"),
    Row<cZUNetChromaticMeterWidgetTarvo>("ZUNetChromaticMeter"),
    Row<cZUNetChromaticMeterWidgetVespril>("ZUNetChromaticMeter"),
    Row<cZUNetSourceSelectorWidgetTarvo>("ZUNetSourceSelector"),
    Row<cZUNetSourceSelectorWidgetVespril>("ZUNetSourceSelector"),
    Row<cZUNetLEDWidgetTarvo>("ZUNetLEDIndicator"),
    Row<cZUNetPanelLEDWidgetTarvo>("ZUNetPanelLEDControl", &PanelLED<cZUNetPanelLEDWidgetTarvo>, true),
    Row<cZUNetPanelLEDWidgetVespril>("ZUNetPanelLEDControl", &PanelLED<cZUNetPanelLEDWidgetVespril>, true),
    Row<cZUNetLEDWidgetVespril>("ZUNetLEDIndicator"),
    Row<cZUNetRotaryWidgetTarvo>("ZUNetRotary"),
    Row<cZUNetRotaryWidgetVespril>("ZUNetRotary"),
    Row<cZUNetTextWidgetTarvo>("ZUNetTextWidget"),
    Row<cZUNetTextWidgetVespril>("ZUNetTextWidget"),
    Row<cZUNetRoomsWidget>("ZUNetRooms"),
};
constexpr int kTypeCount = int(sizeof(kTypeRows) / sizeof(kTypeRows[0]));

QString QmlPath(const char* file)
{
    return QStringLiteral("../Widgets/") + QLatin1String(file) + QStringLiteral(".qml");
}

/// The row of each type key; built once, on first use (a function-local static is initialised
/// thread-safely).
const QHash<QString, const sTypeRow*>& RowsByType()
{
    static const QHash<QString, const sTypeRow*> rows = [] {
        QHash<QString, const sTypeRow*> byType;
        byType.reserve(kTypeCount);
        for (const sTypeRow& row : kTypeRows)
            byType.insert(row.mType(), &row);
        return byType;
    }();
    return rows;
}

/// The size in pages of the container whose children are being read; the page itself at the top.
struct sParentSpan {
    static double& Across()
    {
        static thread_local double across = 1.0;
        return across;
    }
    static double& Down()
    {
        static thread_local double down = 1.0;
        return down;
    }

    /// The children of a widget of these fractions of its parent are read meanwhile.
    sParentSpan(float width, float height)
        : mAcross(Across())
        , mDown(Down())
    {
        Across() = mAcross * double(width);
        Down() = mDown * double(height);
    }
    ~sParentSpan()
    {
        Across() = mAcross;
        Down() = mDown;
    }
    sParentSpan(const sParentSpan&) = delete;
    sParentSpan& operator=(const sParentSpan&) = delete;

    const double mAcross;
    const double mDown;
};

bool WithinPages(float x, float y, float width, float height)
{
    const double across = sParentSpan::Across();
    const double down = sParentSpan::Down();
    const double limit = cRunnerWidgetFactory::kMaxPageSpan;
    return double(width) * across <= limit && double(height) * down <= limit && std::abs(double(x)) * across <= limit
        && std::abs(double(y)) * down <= limit;
}

} // namespace

cWidget* cRunnerWidgetFactory::CreateWidget(const QString& type, int id, const cConfigBase& config, QObject* parent)
{
    if (const sTypeRow* row = RowsByType().value(type))
        return row->mCreate(id, parent, config);
    cWidget* widget = new cUnknownWidget(id, parent, type);
    widget->Init();
    return widget;
}

cWidget* cRunnerWidgetFactory::CreateFromXml(
    const cLayoutReader& reader, QSet<int>& ids, const cConfigBase& config, QObject* parent) const
{
    // Containers come back here for their children: a document nested without end would use up
    // the stack.
    static thread_local int depth = 0;
    if (mWidgetsLeft && --*mWidgetsLeft < 0) {
        reader.raiseError(TooManyWidgets());
        return nullptr;
    }
    if (depth >= kMaxNesting) {
        ZU_ERR("Widgets nested too deeply");
        reader.skipCurrentElement();
        return nullptr;
    }
    ++depth;
    cWidget* widget = CreateOne(reader, ids, config, parent);
    --depth;
    return widget;
}

cWidget* cRunnerWidgetFactory::CreateOne(
    const cLayoutReader& reader, QSet<int>& ids, const cConfigBase& config, QObject* parent) const
{
    int id = -1;
    QString type;
    if (!cWidget::LoadBaseAttributes(reader, id, type)) {
        reader.skipCurrentElement();
        return nullptr;
    }
    if (ids.contains(id)) {
        reader.skipCurrentElement();
        return nullptr;
    }
    // Recorded even when the widget is refused below: a later element with this id is skipped too.
    ids.insert(id);

    cWidget* widget = CreateWidget(type, id, config, parent);
    widget->LoadAttributes(reader);

    const float x = widget->xFraction();
    const float y = widget->yFraction();
    const float width = widget->widthFraction();
    const float height = widget->heightFraction();
    // "nan" and "inf" read as numbers, and no comparison with NaN is ever true; the widget reads
    // them as 0, which would pass every check below.
    if (width < 0 || height < 0 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width)
        || !std::isfinite(height) || widget->NonFiniteGeometryRead()) {
        ZU_ERR("Error loading widget coords");
        delete widget;
        reader.skipCurrentElement();
        return nullptr;
    }
    if (!MayLieOffPage(widget->Type()) && (x + width <= 0 || x >= 1.0f || y + height <= 0 || y >= 1.0f)) {
        delete widget;
        reader.skipCurrentElement();
        return nullptr;
    }
    // Finite is not enough: what a page cannot show is refused before a view sizes anything by it.
    if (!WithinPages(x, y, width, height)) {
        ZU_ERR("Error loading widget coords");
        delete widget;
        reader.skipCurrentElement();
        return nullptr;
    }

    {
        const sParentSpan inside(width, height);
        widget->LoadSubXml(reader, ids, config, parent, *this);
    }
    if (mDemoMode)
        widget->SetWidgetToDemoMode();
    return widget;
}

const QMap<QString, QString>& cRunnerWidgetFactory::QmlFilesByType()
{
    static const QMap<QString, QString> files = [] {
        QMap<QString, QString> map;
        for (const sTypeRow& row : kTypeRows)
            map.insert(row.mType(), QmlPath(row.mQmlFile));
        return map;
    }();
    return files;
}

QString cRunnerWidgetFactory::QmlUrlForType(const QString& type)
{
    return QmlFilesByType().value(type, UnknownWidgetQmlUrl());
}

bool cRunnerWidgetFactory::MayLieOffPage(const QString& type)
{
    const sTypeRow* row = RowsByType().value(type);
    return row != nullptr && row->mOffPage;
}

QString cRunnerWidgetFactory::TooManyWidgets()
{
    return QStringLiteral("Too many widgets");
}

QString cRunnerWidgetFactory::UnknownWidgetQmlUrl()
{
    return QmlPath("UnknownWidget");
}
