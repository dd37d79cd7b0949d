// The built-in demo configurations read whole by the runner's reader: every layout, every widget of
// the file (none refused), and every type key the factory knows. Their controls are real ones laid
// out in channel strips, and they move without a unit.

#include "Quendle/AppCommon/SourceInfo.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Control/ButtonWidget.h"
#include "Quendle/Widgets/Control/FaderWidget.h"
#include "Quendle/Widgets/Control/RotaryWidget.h"
#include "Quendle/Widgets/Control/SourceSelectorWidget.h"
#include "Quendle/Widgets/Indicator/MeterWidget.h"
#include "tests/Quendle/Runner/RunnerTestApplication.h"
#include "tests/support/Connections.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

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

/// The demo file read as the application reads it, in demo mode.
bool ReadDemo(const QString& path, cRunnerConfig& config)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    cRunnerWidgetFactory::mDemoMode = true;
    const bool read = config.ReadXml(file);
    cRunnerWidgetFactory::mDemoMode = false;
    return read;
}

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

        cRunnerTestApplication application;
        cRunnerConfig config(nullptr, &application, &application);
        application.mImages = &config;
        cRunnerWidgetFactory::mDemoMode = true;
        file.seek(0);
        const bool read = config.ReadXml(file);
        cRunnerWidgetFactory::mDemoMode = false;
        QVERIFY2(read, qPrintable(config.ErrorText()));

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
        cRunnerTestApplication application;
        cRunnerConfig config(nullptr, &application, &application);
        application.mImages = &config;
        QVERIFY2(ReadDemo(path, config), qPrintable(config.ErrorText()));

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
        cRunnerTestApplication application;
        cRunnerConfig config(nullptr, &application, &application);
        application.mImages = &config;
        QVERIFY2(ReadDemo(path, config), qPrintable(config.ErrorText()));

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
        cRunnerTestApplication application;
        cRunnerConfig config(nullptr, &application, &application);
        application.mImages = &config;
        QVERIFY2(ReadDemo(path, config), qPrintable(config.ErrorText()));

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

private:
    cLocalNetwork mNetwork { true };
};

QTEST_GUILESS_MAIN(tst_DemoLayouts)
#include "tst_demolayouts.moc"
