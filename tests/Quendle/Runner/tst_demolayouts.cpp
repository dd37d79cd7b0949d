// The built-in demo configurations read whole by the runner's reader: every layout, every widget of
// the file (none refused), and every type key the factory knows. Their controls are real ones laid
// out in channel strips, and they move without a unit.

#include "Quendle/AppCommon/SourceInfo.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/Tab.h"
#include "Quendle/Widgets/Base/TabContainer.h"
#include "Quendle/Widgets/Control/ButtonWidget.h"
#include "Quendle/Widgets/Control/FaderWidget.h"
#include "Quendle/Widgets/Control/RotaryWidget.h"
#include "Quendle/Widgets/Control/SourceSelectorWidget.h"
#include "Quendle/Widgets/Indicator/MeterWidget.h"
#include "tests/Quendle/Runner/RunnerTestApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/HexData.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

/// The `Widget` elements of each `Layout` of the document, nested ones included, and their types.
QList<int> CountWidgetElements(const QByteArray& document, QSet<QString>& types)
{
    QList<int> counts;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (!reader.readNext() || !reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("Layout"))
            counts.append(0);
        else if (reader.name() == QLatin1String("Widget") && !counts.isEmpty()) {
            ++counts.last();
            types.insert(reader.attributes().value(QLatin1String("type")).toString());
        }
    }
    return reader.hasError() ? QList<int>() : counts;
}

/// A demo layout read as the runner reads one in demo mode.
struct sDemo {
    cRunnerTestApplication mApplication;
    cRunnerConfig mConfig { nullptr, &mApplication, &mApplication };

    sDemo() { mApplication.mImages = &mConfig; }
    bool Read(QIODevice& file)
    {
        cRunnerWidgetFactory::mDemoMode = true;
        const bool read = mConfig.ReadXml(file);
        cRunnerWidgetFactory::mDemoMode = false;
        return read;
    }
    bool Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && Read(file);
    }
};

bool EndsWith(const cWidget* widget, const char* suffix)
{
    return widget->Type().endsWith(QLatin1String(suffix));
}

/// `lower` lies wholly below `upper` and shares some of its width, on the same page or tab.
bool Below(const cWidget* upper, const cWidget* lower)
{
    return upper->parent() == lower->parent() && lower->yFraction() >= upper->yFraction() + upper->heightFraction()
        && lower->xFraction() < upper->xFraction() + upper->widthFraction()
        && upper->xFraction() < lower->xFraction() + lower->widthFraction();
}

/// Contrast of two colours as readers of screens measure it: (L1 + 0.05) / (L2 + 0.05) of their
/// relative luminances, 1 to 21.
double Contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& colour) {
        auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// Where each widget on a tab lies: its tab container and its tab.
struct sPlacement {
    QHash<const cWidget*, const cTabContainer*> mContainers;
    QHash<const cWidget*, const cTab*> mTabs;

    explicit sPlacement(const QList<cWidget*>& widgets)
    {
        for (const cWidget* widget : widgets) {
            auto* container = qobject_cast<const cTabContainer*>(widget);
            if (!container)
                continue;
            for (const cTab* tab : container->tabs()->toList()) {
                for (const cWidget* child : tab->Widgets()) {
                    mContainers.insert(child, container);
                    mTabs.insert(child, tab);
                }
            }
        }
    }
};

/// A layout's widgets placed in pixels on a page of `page` size, tabs' contents inside their tab
/// container below (or above) its tab bar, a tenth of its height, as the content page draws them.
QRectF PixelRect(const cWidget* widget, const QSizeF& page, const sPlacement& placement)
{
    QRectF outer(QPointF(0, 0), page);
    if (const cTabContainer* container = placement.mContainers.value(widget)) {
        const QRectF box = PixelRect(container, page, placement);
        const bool bottom = container->tabPosition() == QLatin1String("bottom");
        outer = QRectF(box.x(), box.y() + (bottom ? 0 : 0.1 * box.height()), box.width(), 0.9 * box.height());
    }
    return QRectF(outer.x() + widget->xFraction() * outer.width(), outer.y() + widget->yFraction() * outer.height(),
        widget->widthFraction() * outer.width(), widget->heightFraction() * outer.height());
}

/// The part a widget draws its picture in: all of it, or with contentSizeMode a number, the largest
/// rectangle of that width-to-height ratio, centred.
QRectF ContentRect(const cWidget* widget, const QSizeF& page, const sPlacement& placement)
{
    const QRectF all = PixelRect(widget, page, placement);
    const double aspect = widget->pixelAspect();
    if (aspect <= 0)
        return all;
    const double width = std::min(all.width(), all.height() * aspect);
    const double height = width / aspect;
    return QRectF(all.center().x() - width / 2, all.center().y() - height / 2, width, height);
}

/// What a widget writes, where, in which colour, and the colours it may be written on when the
/// widget draws its own face (a button's off and on colours); else on what lies under it.
struct sLabel {
    const cWidget* mWidget;
    QString mWhat;
    QRectF mArea;
    double mPixelSize;
    QColor mColour;
    QList<QColor> mFaces;
};

/// The labels of the widgets the legibility rules are about: scales, captions and button texts.
QList<sLabel> Labels(const QList<cWidget*>& widgets, const QSizeF& page, const sPlacement& placement)
{
    QList<sLabel> labels;
    for (const cWidget* widget : widgets) {
        const QRectF content = ContentRect(widget, page, placement);
        const QColor colour(widget->property("textColour").toString());
        const QString text = widget->property("text").toString();
        const QString id = widget->Type() + QLatin1Char(' ') + QString::number(widget->widgetId());
        if (EndsWith(widget, "_fader") || EndsWith(widget, "zunet_meter") || EndsWith(widget, "_grmeter")) {
            const bool vertical = widget->property("orientation").toString() != QLatin1String("horizontal");
            const bool scale = EndsWith(widget, "_fader") ? widget->property("showFaderScale").toBool()
                                                          : widget->property("showMeterScale").toBool();
            const double along = vertical ? content.height() : content.width();
            const double size = (EndsWith(widget, "_grmeter") ? 0.05 : 0.03) * along;
            // Two-figure marks beside the length, centred on their lines: right of it upright, under it
            // on its side; the end marks reach half a text's height past the ends.
            if (scale) {
                const QRectF area = vertical
                    ? QRectF(content.right(), content.top() - size / 2, 1.4 * size + 2, content.height() + size)
                    : QRectF(content.left() - size / 2, content.bottom(), content.width() + size, 1.3 * size + 2);
                labels.append({ widget, id + " scale", area, size, colour, {} });
            }
            if (!text.isEmpty()) {
                const double captionSize = 0.7 * (vertical ? content.width() : content.height());
                labels.append({ widget, id + " caption",
                    QRectF(content.left(), content.bottom(), content.width(), 1.3 * captionSize), captionSize, colour,
                    {} });
            }
        } else if (EndsWith(widget, "_led") || EndsWith(widget, "_rotary")) {
            if (text.isEmpty())
                continue;
            const double size = EndsWith(widget, "_led") ? 0.3 * std::min(content.width(), content.height())
                                                         : 0.2 * PixelRect(widget, page, placement).width();
            labels.append({ widget, id + " caption",
                QRectF(content.left(), content.bottom(), content.width(), 1.3 * size), size, colour, {} });
        } else if (EndsWith(widget, "_button")) {
            if (text.isEmpty())
                continue;
            labels.append({ widget, id + " caption", content, 0.3 * std::min(content.width(), content.height()), colour,
                { QColor(widget->property("offColour").toString()),
                    QColor(widget->property("onColour").toString()) } });
        }
    }
    return labels;
}

/// The colour under the point: the last plain rectangle drawn there, on the page or `tab`.
QColor Background(const QList<cWidget*>& widgets, const QPointF& point, const QSizeF& page, const sPlacement& placement,
    const cTab* tab)
{
    QColor colour(Qt::black);
    for (const cWidget* widget : widgets) {
        const cTab* on = placement.mTabs.value(widget);
        if (widget->Type() == QLatin1String("rect") && (!on || on == tab)
            && PixelRect(widget, page, placement).contains(point))
            colour = QColor(widget->property("colour").toString());
    }
    return colour;
}

/// Widgets that draw something over what lies under them (plain backgrounds and containers do not
/// count), on the same page or tab as `widget`.
bool Covers(const cWidget* other, const cWidget* widget, const sPlacement& placement)
{
    static const QStringList kBehind { "rect", "tab_container", "zunet_panel_led", "vsp_zunet_panel_led" };
    return other != widget && placement.mTabs.value(other) == placement.mTabs.value(widget)
        && !kBehind.contains(other->Type());
}

/// The page a layout is drawn on: its fixed aspect, else a phone's or a desktop window's.
QSizeF ReferencePage(const cRunnerLayout* layout)
{
    if (layout->orientation() == 1)
        return QSizeF(400, 720);
    if (layout->orientation() == 2)
        return QSizeF(720, 400);
    return QSizeF(1024, 640);
}

} // namespace

class tst_DemoLayouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("orientations");
        QTest::newRow("desktop and tablet") << QStringLiteral(":/DemoMode.xml") << QList<int> { 0 };
        QTest::newRow("phone") << QStringLiteral(":/PhoneDemoMode.xml") << QList<int> { 1, 2 };
    }

    void readWhole()
    {
        QFETCH(QString, path);
        QFETCH(QList<int>, orientations);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray document = file.readAll();
        QSet<QString> typesInFile;
        const QList<int> expectedCounts = CountWidgetElements(document, typesInFile);
        QCOMPARE(expectedCounts.count(), orientations.count());

        sDemo demo;
        file.seek(0);
        QVERIFY2(demo.Read(file), qPrintable(demo.mConfig.ErrorText()));
        const cRunnerConfig& config = demo.mConfig;

        QCOMPARE(config.layouts()->count(), orientations.count());
        QSet<QString> typesRead;
        for (int i = 0; i < config.layouts()->count(); ++i) {
            cRunnerLayout* layout = config.layouts()->at(i);
            QCOMPARE(layout->orientation(), orientations.at(i));
            QCOMPARE(layout->getTotalNumWidgets(), expectedCounts.at(i));
            for (cWidget* widget : layout->findChildren<cWidget*>())
                typesRead.insert(widget->Type());
        }
        const QList<QString> keys = cRunnerWidgetFactory::QmlFilesByType().keys();
        const QSet<QString> factoryTypes(keys.begin(), keys.end());
        QCOMPARE(typesInFile, factoryTypes);
        QCOMPARE(typesRead, factoryTypes);
        QCOMPARE(config.resources()->count(), 1);
    }

    // Every fader, rotary, button and selector of the demo is its family's class, not the unknown
    // widget; with no unit a drag moves faders and rotaries and stays where it was left, a press
    // lights a latching button, and each selector lists the demo sources with none current.
    void controlsWorkWithoutUnit_data() { readWhole_data(); }
    void controlsWorkWithoutUnit()
    {
        QFETCH(QString, path);
        sDemo demo;
        QVERIFY2(demo.Read(path), qPrintable(demo.mConfig.ErrorText()));
        const cRunnerConfig& config = demo.mConfig;

        for (int i = 0; i < config.layouts()->count(); ++i) {
            int faders = 0;
            int rotaries = 0;
            int selectors = 0;
            for (cWidget* widget : config.layouts()->at(i)->findChildren<cWidget*>()) {
                const QByteArray what = (widget->Type() + QString::number(widget->widgetId())).toUtf8();
                if (EndsWith(widget, "_fader") || EndsWith(widget, "_rotary")) {
                    auto* fader = qobject_cast<cZUNetFaderWidget*>(widget);
                    auto* rotary = qobject_cast<cZUNetRotaryWidget*>(widget);
                    QVERIFY2(fader || rotary, what.constData());
                    fader ? ++faders : ++rotaries;
                    QObject* control = widget;
                    QSignalSpy moved(control, SIGNAL(valueChanged()));
                    for (const double position : { 0.25, 0.8, 0.0 }) {
                        QVERIFY(control->setProperty("value", position));
                        QVERIFY2(qAbs(control->property("value").toDouble() - position) < 0.01, what.constData());
                    }
                    QCOMPARE(moved.count(), 3);
                } else if (EndsWith(widget, "_source_sel")) {
                    auto* selector = qobject_cast<cZUNetSourceSelectorWidget*>(widget);
                    QVERIFY2(selector, what.constData());
                    ++selectors;
                    QStringList names;
                    for (cSourceInfo* source : selector->SourceList()->toList())
                        names << source->sourceName();
                    QCOMPARE(names, QStringList({ "TV", "CD", "Stream", "Mic" }));
                    QCOMPARE(selector->currentSourceIndex(), -1);
                    selector->setCurrentSourceIndex(1);
                    QCOMPARE(selector->currentSourceIndex(), -1);
                } else if (EndsWith(widget, "_button")) {
                    auto* button = qobject_cast<cZUNetButtonWidget*>(widget);
                    QVERIFY2(button, what.constData());
                    if (button->IsToggle()) {
                        QVERIFY2(!button->value(), what.constData());
                        button->clicked();
                        QVERIFY2(button->value(), what.constData());
                        button->clicked();
                    }
                }
            }
            QVERIFY(faders >= 2);
            QVERIFY(rotaries >= 2);
            QVERIFY(selectors >= 2);
        }
    }

    // Each selector heads a channel strip as on a console: a rotary below it, a button below the
    // rotary and a fader below the button, all sharing the selector's column on the same tab.
    void channelStrips_data() { readWhole_data(); }
    void channelStrips()
    {
        QFETCH(QString, path);
        sDemo demo;
        QVERIFY2(demo.Read(path), qPrintable(demo.mConfig.ErrorText()));
        const cRunnerConfig& config = demo.mConfig;

        for (int i = 0; i < config.layouts()->count(); ++i) {
            const QList<cWidget*> widgets = config.layouts()->at(i)->findChildren<cWidget*>();
            auto under = [&widgets](const cWidget* upper, const char* suffix) -> const cWidget* {
                for (const cWidget* widget : widgets)
                    if (EndsWith(widget, suffix) && Below(upper, widget))
                        return widget;
                return nullptr;
            };
            int strips = 0;
            for (const cWidget* selector : widgets) {
                if (!EndsWith(selector, "_source_sel"))
                    continue;
                const QByteArray what = QByteArray::number(selector->widgetId());
                const cWidget* rotary = under(selector, "_rotary");
                QVERIFY2(rotary, what.constData());
                const cWidget* button = under(rotary, "_button");
                QVERIFY2(button, what.constData());
                QVERIFY2(under(button, "_fader"), what.constData());
                ++strips;
            }
            QVERIFY(strips >= 3);
        }
    }

    // Every demo bar meter is its family's class with the demo walk running: a step every 20 ms,
    // never outside -23..+10 dB; each layout shows several, stereo pairs among them.
    void metersMoveWithinBounds_data() { readWhole_data(); }
    void metersMoveWithinBounds()
    {
        QFETCH(QString, path);
        sDemo demo;
        QVERIFY2(demo.Read(path), qPrintable(demo.mConfig.ErrorText()));
        const cRunnerConfig& config = demo.mConfig;

        for (int i = 0; i < config.layouts()->count(); ++i) {
            QList<cZUNetMeterWidget*> meters;
            int rightSides = 0;
            for (cWidget* widget : config.layouts()->at(i)->findChildren<cWidget*>()) {
                if (widget->Type() != QLatin1String("zunet_meter")
                    && widget->Type() != QLatin1String("vsp_zunet_meter"))
                    continue;
                auto* meter = qobject_cast<cZUNetMeterWidget*>(widget);
                QVERIFY2(meter, qPrintable(widget->Type()));
                QVERIFY(meter->DemoTimer() && meter->DemoTimer()->isActive());
                QCOMPARE(meter->DemoTimer()->interval(), 20);
                rightSides += meter->RequestKey().find("/righths") != std::string::npos ? 1 : 0;
                meters << meter;
            }
            QVERIFY(meters.size() >= 4);
            QVERIFY(rightSides >= 2);
            QSignalSpy moved(meters.first(), &cZUNetMeterBase::valueChanged);
            QTRY_VERIFY(moved.count() >= 3);
            for (cZUNetMeterWidget* meter : meters) {
                for (int step = 0; step < 100; ++step) {
                    meter->SetDemoMeterValue();
                    QVERIFY(meter->value() >= -23.0f && meter->value() <= 10.0f);
                }
            }
        }
    }

    // Our own layouts are legible: every scale, caption and button text stands out from what it is
    // written on by at least 4.5:1, is at least 9 pixels high on the layout's reference page
    // (6.5 on a phone's), and no other widget covers it.
    void legible_data()
    {
        readWhole_data();
        QTest::newRow("test unit's desk") << TestDataPath(QStringLiteral("config/desk.xml")) << QList<int> { 0 };
    }
    void legible()
    {
        QFETCH(QString, path);
        sDemo demo;
        QVERIFY2(demo.Read(path), qPrintable(demo.mConfig.ErrorText()));
        const cRunnerConfig& config = demo.mConfig;

        QStringList faults;
        for (int i = 0; i < config.layouts()->count(); ++i) {
            const cRunnerLayout* layout = config.layouts()->at(i);
            const QSizeF page = ReferencePage(layout);
            const double smallest = layout->orientation() == 0 ? 9 : 6.5;
            const QList<cWidget*> widgets = layout->findChildren<cWidget*>();
            const sPlacement placement(widgets);
            const QList<sLabel> labels = Labels(widgets, page, placement);
            QVERIFY(labels.size() >= 10);
            for (const sLabel& label : labels) {
                const QList<QColor> grounds = label.mFaces.isEmpty()
                    ? QList<QColor> { Background(
                        widgets, label.mArea.center(), page, placement, placement.mTabs.value(label.mWidget)) }
                    : label.mFaces;
                for (const QColor& ground : grounds) {
                    const double contrast = Contrast(label.mColour, ground);
                    if (contrast < 4.5)
                        faults << QStringLiteral("%1: %2 on %3, %4:1")
                                      .arg(label.mWhat, label.mColour.name(), ground.name())
                                      .arg(contrast, 0, 'f', 1);
                }
                if (label.mPixelSize < smallest)
                    faults << QStringLiteral("%1: %2 px").arg(label.mWhat).arg(label.mPixelSize, 0, 'f', 1);
                if (!label.mFaces.isEmpty())
                    continue;
                for (const cWidget* other : widgets) {
                    if (Covers(other, label.mWidget, placement)
                        && PixelRect(other, page, placement).intersects(label.mArea))
                        faults
                            << QStringLiteral("%1: under %2 %3").arg(label.mWhat, other->Type()).arg(other->widgetId());
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }

private:
    cLocalNetwork mNetwork { true };
};

QTEST_GUILESS_MAIN(tst_DemoLayouts)
#include "tst_demolayouts.moc"
