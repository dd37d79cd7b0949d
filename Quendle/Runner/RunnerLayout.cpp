/*
 * Builds one page from a layout XML element and brings its mixer-bound widgets on line.
 * CreateHeaderFromXml reads the element's attributes, then ReadWidgets makes widgets through the
 * factory until the element ends, and may stop and resume later. The widgets are kept in a list
 * model in document order. SetOnline collects the widgets and their container descendants.
 * ContinueOnline then works through them in timed slices, sharing mOnlinePass, mOnlineNext and
 * mOnlineQueued.
 */
#include "Quendle/Runner/RunnerLayout.h"

#include "Quendle/Runner/PanelLEDControlHelper.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/Container.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>

// The config is the QObject parent, so deleting the config deletes the layout; the widget model is
// parented to the layout.
cRunnerLayout::cRunnerLayout(cRunnerConfig* config)
    : QObject(config)
    , mConfig(config)
    , mWidgets(new QQmlObjectListModel<cWidget>(this, QByteArray(), QByteArray()))
{
}

cRunnerLayout* cRunnerLayout::CreateFromXml(
    const cLayoutReader& reader, QSet<int>& ids, cRunnerConfig* config, int* widgetsLeft)
{
    cRunnerLayout* layout = CreateHeaderFromXml(reader, config);
    layout->ReadWidgets(reader, ids, widgetsLeft);
    return layout;
}

cRunnerLayout* cRunnerLayout::CreateHeaderFromXml(const cLayoutReader& reader, cRunnerConfig* config)
{
    cPanelLEDControlHelper::CreateSingleton(false, 0.0)->SetPanelLED(false);
    auto* layout = new cRunnerLayout(config);

    // Each term defaults to 1, so aspectRatio1="16" alone gives 16/1 = 16. Giving both 16 and 9
    // gives about 1.78.
    int numerator = 1;
    int denominator = 1;
    for (const cLayoutAttribute& attribute : reader.attributes()) {
        const QStringRef name = attribute.name();
        // Unknown attributes are ignored, and orientation is stored as read, without checking it
        // against eOrientation.
        if (name == QLatin1String("orientation"))
            layout->SetOrientation(attribute.value().toInt());
        else if (name == QLatin1String("fixedAspectRatio"))
            layout->SetFixedAspectRatio(attribute.value().toInt() != 0);
        else if (name == QLatin1String("aspectRatio1"))
            numerator = attribute.value().toInt();
        else if (name == QLatin1String("aspectRatio2"))
            denominator = attribute.value().toInt();
    }
    // A zero or negative term would give an infinite, undefined or upside-down page.
    if (numerator > 0 && denominator > 0)
        layout->SetAspectRatio(float(numerator) / float(denominator));
    return layout;
}

bool cRunnerLayout::ReadWidgets(
    const cLayoutReader& reader, QSet<int>& ids, int* widgetsLeft, const std::function<bool()>& stop)
{
    const cRunnerWidgetFactory factory(widgetsLeft);
    // Widgets that register drivers as they are made take the poll lock once per batch of them.
    const cWidgetBatch batch;
    for (;;) {
        // Stop is checked before each element is read, so a false return leaves the reader where a
        // later call picks up.
        if (stop && stop())
            return false;
        // This is false both at the end of the Layout element and on a reader error, and either
        // case counts as finished.
        if (!reader.readNextStartElement())
            return true;
        // Other child elements are skipped along with their whole subtree.
        if (reader.name() != QLatin1String("Widget")) {
            reader.skipCurrentElement();
            continue;
        }
        // A widget the factory refuses (null) is simply left out.
        if (cWidget* widget = factory.CreateFromXml(reader, ids, *mConfig, this))
            AddWidget(widget);
    }
}

int cRunnerLayout::getTotalNumWidgets()
{
    // The count is top-level widgets plus the children each top-level container reports. For
    // example, 3 top-level widgets where one container has 4 children gives 7.
    int total = mWidgets->count();
    for (cWidget* widget : mWidgets->toList()) {
        if (auto* container = qobject_cast<cContainer*>(widget)) {
            QList<cWidget*> children;
            container->GetAllChildren(children);
            total += children.size();
        }
    }
    return total;
}

// Appends without clearing, so the caller passes an empty list.
void cRunnerLayout::GetAllZUNetWidgets(QList<cZUNetWidget*>& list)
{
    for (cWidget* widget : mWidgets->toList()) {
        if (auto* zunet = qobject_cast<cZUNetWidget*>(widget))
            list.append(zunet);
        if (auto* container = qobject_cast<cContainer*>(widget)) {
            QList<cWidget*> children;
            container->GetAllChildren(children);
            for (cWidget* child : children) {
                if (auto* zunet = qobject_cast<cZUNetWidget*>(child))
                    list.append(zunet);
            }
        }
    }
}

void cRunnerLayout::SetOnline()
{
    QList<cZUNetWidget*> widgets;
    GetAllZUNetWidgets(widgets);
    // A new call drops any pass under way and restarts at index 0.
    mOnlinePass.clear();
    mOnlinePass.reserve(widgets.size());
    for (cZUNetWidget* widget : widgets)
        mOnlinePass.append(widget);
    mOnlineNext = 0;
    ContinueOnline();
}

void cRunnerLayout::ContinueOnline()
{
    QElapsedTimer slice;
    slice.start();
    {
        // Drivers made, links undone: the poll lock once per batch of widgets.
        const cWidgetBatch batch;
        while (mOnlineNext < mOnlinePass.size()) {
            // QPointer entries become null if a widget is deleted between slices, and those are
            // skipped.
            cZUNetWidget* widget = mOnlinePass.at(mOnlineNext++);
            if (!widget)
                continue;
            cConnectionUnit* unit = mConfig->GetUnit(widget->CurrentUnitId());
            if (unit && unit->connected() && unit->authenticated()) {
                widget->SetOnline();
            } else {
                widget->SetOffline();
                widget->SetDisabled(true);
            }
            // The check runs after each widget, so every slice handles at least one widget.
            if (slice.elapsed() >= kOnlineSliceMs)
                break;
        }
    }
    // Once finished, the list is cleared so it holds no pointers.
    if (!GoingOnline()) {
        mOnlinePass.clear();
        mOnlineNext = 0;
        return;
    }
    // If a continuation is already posted, it carries on the current pass, so posting another
    // would run two slices per turn.
    if (mOnlineQueued)
        return;
    mOnlineQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mOnlineQueued = false;
            ContinueOnline();
        },
        Qt::QueuedConnection);
}

void cRunnerLayout::SetUnitForAllZUNetWidgets(int unitId)
{
    QList<cZUNetWidget*> widgets;
    GetAllZUNetWidgets(widgets);
    for (cZUNetWidget* widget : widgets)
        widget->SetCurrentUnitId(unitId);
}

void cRunnerLayout::SetOrientation(int orientation)
{
    if (orientation == mOrientation)
        return;
    mOrientation = orientation;
    Q_EMIT orientationChanged();
}

void cRunnerLayout::SetFixedAspectRatio(bool fixed)
{
    if (fixed == mFixedAspectRatio)
        return;
    mFixedAspectRatio = fixed;
    Q_EMIT fixedAspectRatioChanged();
}

void cRunnerLayout::SetAspectRatio(float ratio)
{
    // Exact float compare, so only a really different ratio emits a change.
    if (ratio == mAspectRatio)
        return;
    mAspectRatio = ratio;
    Q_EMIT aspectRatioChanged();
}

void cRunnerLayout::AddWidget(cWidget* widget)
{
    mWidgets->append(widget);
}
