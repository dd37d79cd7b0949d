#pragma once
// What the benchmarks of the widgets' own QML views share: `_application` as the views read it, a
// plain window with the engine that makes a widget's view in it, mouse events sent to the window,
// and the meters of both families bound to the unit program's meter objects.

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/AppCommon/ImageSource.h"
#include "Quendle/Runner/RunnerLayout.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetVespril.h"
#include "Quendle/Widgets/Indicator/FramePacer.h"
#include "Quendle/Widgets/Indicator/GRMeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/GRMeterWidgetVespril.h"
#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/MeterWidgetVespril.h"
#include "Quendle/Widgets/WidgetsQml.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "bench/BenchWidgetPair.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <vector>

/// `_application` as the views use it: the configuration the images come from.
class cViewsApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* currentConfig MEMBER mConfig CONSTANT)
public:
    QObject* mConfig = nullptr;
};

/// A plain window and the engine whose views are shown in it.
struct sViewWindow {
    cViewsApplication mViewsApplication;
    std::unique_ptr<QQmlEngine> mEngine;
    QQuickWindow* mWindow = nullptr;

    sViewWindow() = default;
    sViewWindow(const sViewWindow&) = delete;
    sViewWindow& operator=(const sViewWindow&) = delete;
    ~sViewWindow()
    {
        delete mWindow;
        mEngine.reset();
    }

    /// The engine, its images from `application`'s configuration, and the window shown; false
    /// when the window could not be made.
    bool MakeWindow(const cApplicationInterface& application, int width = 1000, int height = 700)
    {
        Quendle::RegisterWidgetsQmlTypes();
        mEngine = std::make_unique<QQmlEngine>();
        mEngine->rootContext()->setContextProperty(QStringLiteral("_application"), &mViewsApplication);
        mEngine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(application));
        QQmlComponent window(mEngine.get());
        window.setData(QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                      "Window { width: %1; height: %2; visible: true; color: \"#101820\" }\n")
                           .arg(width)
                           .arg(height)
                           .toUtf8(),
            QUrl());
        mWindow = qobject_cast<QQuickWindow*>(window.create());
        if (!mWindow)
            std::fprintf(stderr, "%s\n", qPrintable(window.errorString()));
        // Paced from the start, as the runner's window is, meters or not.
        cFramePacer::Of(mWindow);
        return mWindow != nullptr;
    }

    /// The view of a widget, in the window; null when it could not be made.
    QQuickItem* View(cWidget* widget, const char* file)
    {
        QQmlComponent component(mEngine.get(), QUrl(QStringLiteral("qrc:/Widgets/") + QLatin1String(file)));
        QObject* object = component.createWithInitialProperties(
            { { QStringLiteral("cppWidget"), QVariant::fromValue<QObject*>(widget) },
                { QStringLiteral("runner"), true } });
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            delete object;
            return nullptr;
        }
        item->setParentItem(mWindow->contentItem());
        return item;
    }

    void SendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, at, mWindow->mapToGlobal(at.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(mWindow, &event);
    }
};

/// A meter on the page, the unit's meter object it shows ("Meter <mObject>") and its view's file.
struct sBenchMeter {
    cZUNetWidget* mWidget = nullptr;
    int mObject = 0;
    const char* mView = nullptr;
    /// The level the view shows, in dB; a chromatic meter shows a colour and has none.
    bool mHasLevel = true;
};

/// `count` meters added to `layout` with ids from `firstId`, placed in a band of the page from
/// `top` to `top + height` (fractions of the page), each on the next of the unit's meter objects:
/// bar meters of both families taking turns, every 25th a chromatic and every 25th (the 13th on) a
/// gain-reduction meter, of both families.
inline std::vector<sBenchMeter> AddMeters(
    cRunnerLayout& layout, cRunnerConfig& config, int count, int firstId, double top, double height)
{
    std::vector<sBenchMeter> meters;
    const int perRow = 100;
    const int rows = (count + perRow - 1) / perRow;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        const bool second = (i / 25) % 2 == 1;
        sBenchMeter meter;
        meter.mObject = i % kUnitMeters;
        QString type;
        if (i % 25 == 0) {
            meter.mWidget = second
                ? static_cast<cZUNetWidget*>(new cZUNetChromaticMeterWidgetVespril(id, &layout, config))
                : new cZUNetChromaticMeterWidgetTarvo(id, &layout, config);
            meter.mView = "ZUNetChromaticMeter.qml";
            meter.mHasLevel = false;
        } else if (i % 25 == 13) {
            meter.mWidget = second ? static_cast<cZUNetWidget*>(new cZUNetGRMeterWidgetVespril(id, &layout, config))
                                   : new cZUNetGRMeterWidgetTarvo(id, &layout, config);
            meter.mView = "ZUNetGRMeter.qml";
        } else {
            meter.mWidget = i % 2 ? static_cast<cZUNetWidget*>(new cZUNetMeterWidgetVespril(id, &layout, config))
                                  : new cZUNetMeterWidgetTarvo(id, &layout, config);
            meter.mView = "ZUNetMeter.qml";
        }
        AddLoaded(layout, { meter.mWidget },
            QStringLiteral("<Widget id=\"%1\" type=\"m\" x=\"%2\" y=\"%3\" width=\"0.0085\" height=\"%4\" unitId=\"1\" "
                           "channelType=\"ip\" channelNumber=\"%5\" showMeterScale=\"off\"/>")
                .arg(id)
                .arg(0.01 * (i % perRow))
                .arg(top + height / rows * (i / perRow))
                .arg(height / rows * 0.9)
                .arg(meter.mObject + 1));
        meters.push_back(meter);
    }
    return meters;
}

/// Whether every meter has its link to the unit's meter object, and no link waits to be made.
inline bool MetersLinked(const std::vector<sBenchMeter>& meters)
{
    for (const sBenchMeter& meter : meters) {
        auto* reduction = qobject_cast<cZUNetGRMeterWidget*>(meter.mWidget);
        if (meter.mWidget->disabled() || (reduction ? !reduction->MeterLinked() : meter.mWidget->Links().size() != 1))
            return false;
    }
    return !gSystemBuilder->IsBusy();
}
