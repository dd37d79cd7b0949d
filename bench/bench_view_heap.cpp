// What one heavy widget's view costs once shown: N views of one kind (faders, meters of the gradient
// and of an image bar, buttons of a colour and of an image) made from widgets of the real classes,
// read from a layout as the runner reads it, in a plain window with the runner's application object
// and image provider, each view made from one component as the content page makes them. Measured
// after the first frame that shows them and again once every view has rendered its images at its
// own size (a second after the last resize, and one frame more): heap in use, resident memory,
// QObjects and Qt Quick items per view. Beside them, in the same run, the same number of bare views
// (`Item { Rectangle; Text }`) made and shown the same way. The widgets are on line as far as the
// views see (not disabled): there is no unit, so nothing moves.

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/Runner/Application.h"
#include "Quendle/Runner/ApplicationMain.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/RunnerLayout.h"
#include "ZUNet/Core/Trace.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using tClock = std::chrono::steady_clock;

/// A kind of view: its label, the widget type and the attributes beyond position and size.
struct sKind {
    const char* mLabel;
    const char* mType;
    const char* mAttributes;
};

const sKind kKinds[] = {
    { "bare", "", "" },
    { "fader", "zunet_fader", " text=\"Ch 1\"" },
    { "fader, scale hidden", "zunet_fader", " text=\"Ch 1\" showFaderScale=\"off\"" },
    { "meter", "zunet_meter", " text=\"Ch 1\"" },
    { "meter, scale hidden", "zunet_meter", " text=\"Ch 1\" showMeterScale=\"off\"" },
    { "meter, image bar", "zunet_meter",
        " text=\"Ch 1\" showMeterScale=\"off\" onImageResourceId=\"default_gen_fader_0\"" },
    { "button", "zunet_button", " text=\"Ch 1\" function=\"mute\"" },
    { "button, colour", "zunet_button",
        " text=\"Ch 1\" function=\"mute\" offImageResourceId=\"_basic\" onImageResourceId=\"_basic\"" },
};

/// The bare view: the least QML that draws a box and a caption.
const char kBareView[] = R"(
import QtQuick 2.15
Item {
    property QtObject cppWidget
    property bool runner
    readonly property real parentWidth: parent ? parent.width : 0
    readonly property real parentHeight: parent ? parent.height : 0
    x: cppWidget ? cppWidget.xFraction * parentWidth : 0
    y: cppWidget ? cppWidget.yFraction * parentHeight : 0
    width: cppWidget ? cppWidget.widthFraction * parentWidth : 10
    height: cppWidget ? cppWidget.heightFraction * parentHeight : 10
    Rectangle { anchors.fill: parent; color: "#D7D6D5"; border.color: "black" }
    Text { anchors.centerIn: parent; text: "Ch 1"; font.pixelSize: 10 }
}
)";

/// `count` widgets of `kind` (the bare kind: faders, whose views are not made) on one page, in a
/// grid of 40 x 25 that starts again over itself past 1,000, as the content benchmark's heavy pages.
QByteArray Layout(const sKind& kind, int count)
{
    const QByteArray type = *kind.mType ? QByteArray(kind.mType) : QByteArray("zunet_fader");
    QByteArray text = "<Layout name=\"Views\" allUsers=\"1\" desktop=\"1\" orientation=\"0\">\n";
    for (int index = 0; index < count; ++index)
        text += "<Widget id=\"" + QByteArray::number(index + 1) + "\" type=\"" + type + "\" unitId=\"1\" x=\""
            + QByteArray::number(index % 40 * 0.025) + "\" y=\"" + QByteArray::number(index / 40 % 25 * 0.04)
            + "\" width=\"0.025\" height=\"0.04\" channelType=\"ip\" channelNumber=\""
            + QByteArray::number(index % 96 + 1) + "\"" + kind.mAttributes + "/>\n";
    return text + "</Layout>\n";
}

/// Heap in use (small blocks and mapped ones), in bytes.
double HeapBytes()
{
    const struct mallinfo2 heap = ::mallinfo2();
    return double(heap.uordblks + heap.hblkhd);
}

/// Qt Quick items below `item`, itself included.
int CountItems(QQuickItem* item)
{
    int count = 1;
    for (QQuickItem* child : item->childItems())
        count += CountItems(child);
    return count;
}

/// Shows the QML's warnings, each text once; the widgets' own complaints that no unit is there to
/// register their drivers with are expected and left out.
void ShowQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static QSet<QString> shown;
    const bool qml
        = QByteArray(context.file ? context.file : "").endsWith(".qml") || message.contains(QLatin1String(".qml"));
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && qml && !shown.contains(message)) {
        shown.insert(message);
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

/// Turns the event loop for `ms` ms.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The runner's application object and image provider, and a plain window of the runner's size
/// the views are shown in.
struct sWorld {
    QTemporaryDir mHome;
    std::unique_ptr<cApplication> mApplication;
    std::unique_ptr<QQmlEngine> mEngine;
    QQuickWindow* mWindow = nullptr;
    QHash<QString, QQmlComponent*> mComponents;
    std::unique_ptr<QQmlComponent> mBare;
    std::atomic<int> mFrames { 0 };

    sWorld()
    {
        qputenv("XDG_CONFIG_HOME", mHome.path().toUtf8());
        Quendle::NameLocalTimeZone();
        mApplication = std::make_unique<cApplication>(cApplication::DesktopDevice, false, false, false);
        mEngine = std::make_unique<QQmlEngine>();
        mEngine->rootContext()->setContextProperty(QStringLiteral("_application"), mApplication.get());
        mEngine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(*mApplication));
        QQmlComponent window(mEngine.get());
        window.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                       "Window { width: 1024; height: 700; visible: true; color: \"white\" }\n",
            QUrl());
        mWindow = qobject_cast<QQuickWindow*>(window.create());
        if (!mWindow) {
            std::fprintf(stderr, "%s\n", qPrintable(window.errorString()));
            return;
        }
        QObject::connect(
            mWindow, &QQuickWindow::frameSwapped, mWindow, [this] { ++mFrames; }, Qt::DirectConnection);
        mBare = std::make_unique<QQmlComponent>(mEngine.get());
        mBare->setData(kBareView, QUrl(QStringLiteral("qrc:/bench/BareView.qml")));
        if (!WaitFor([this] { return mFrames.load() > 0; }, 10000))
            mWindow = nullptr;
    }
    ~sWorld()
    {
        delete mWindow;
        qDeleteAll(mComponents);
        mBare.reset();
        mEngine->removeImageProvider(QStringLiteral("imageProvider"));
        mEngine.reset();
        mApplication.reset();
    }

    /// The configuration's only page, read from `element` without the configuration's bound.
    cRunnerLayout* Read(const QByteArray& element)
    {
        cRunnerConfig* config = mApplication->currentConfig();
        config->Reset(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QXmlStreamReader reader(element);
        if (!reader.readNextStartElement())
            return nullptr;
        QSet<int> ids;
        cRunnerLayout* layout = cRunnerLayout::CreateFromXml(reader, ids, config, nullptr);
        if (layout)
            config->layouts()->append(layout);
        return layout;
    }

    /// The component of `widget`'s view, or of the bare view; null with the reason said.
    QQmlComponent* Component(cWidget* widget, bool bare)
    {
        if (bare)
            return mBare->isReady() ? mBare.get() : nullptr;
        // Given relative to the page's folder, a sibling of the views'.
        const QString url = QUrl(QStringLiteral("qrc:/Widgets/"))
                                .resolved(QUrl(mApplication->getQmlUrlForType(widget->property("type").toString())))
                                .toString();
        QQmlComponent*& component = mComponents[url];
        if (!component)
            component = new QQmlComponent(mEngine.get(), QUrl(url));
        if (!component->isReady()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(url), qPrintable(component->errorString()));
            return nullptr;
        }
        return component;
    }

    /// A frame drawn after now, the events it asked for run.
    bool Frame()
    {
        const int frames = mFrames.load();
        mWindow->update();
        const bool drawn = WaitFor([&] { return mFrames.load() > frames; }, 120000);
        QCoreApplication::processEvents();
        return drawn;
    }

    /// The views gone and what they held given back.
    void Empty(std::vector<QQuickItem*>& views)
    {
        for (QQuickItem* view : views)
            view->deleteLater();
        views.clear();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        mEngine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Frame();
        ::malloc_trim(0);
    }
};

struct sFigures {
    double mHeap = 0;
    double mResident = 0;
    double mObjects = 0;
    double mItems = 0;
};

/// Views of `kind` for `count` widgets: made, shown, settled at their own sizes, then gone.
void MakeViews(benchmark::State& state, const sKind& kind)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("no window");
        return;
    }
    const int count = int(state.range(0));
    const bool bare = *kind.mType == '\0';
    cRunnerLayout* layout = world.Read(Layout(kind, count));
    if (!layout || layout->widgets()->count() != count) {
        state.SkipWithError("layout not read");
        return;
    }
    QObjectCensus::Install();
    std::vector<QQuickItem*> views;
    sFigures shown;
    sFigures settled;
    double madeSeconds = 0;
    // The first view compiles its component's bindings: made and gone before anything is measured.
    bool warm = false;
    for (auto _ : state) {
        world.Empty(views);
        const double heapBefore = HeapBytes();
        const long residentBefore = ResidentBytes();
        const long objectsBefore = QObjectCensus::Live();
        const tClock::time_point start = tClock::now();
        const int toMake = warm ? count : 1;
        for (int i = 0; i < toMake; ++i) {
            auto* widget = layout->widgets()->at(i);
            widget->SetDisabled(false);
            QQmlComponent* component = world.Component(widget, bare);
            if (!component) {
                state.SkipWithError("no component");
                return;
            }
            QObject* object = component->createWithInitialProperties(
                { { QStringLiteral("cppWidget"), QVariant::fromValue<QObject*>(widget) },
                    { QStringLiteral("runner"), true } });
            auto* view = qobject_cast<QQuickItem*>(object);
            if (!view) {
                delete object;
                state.SkipWithError("view not made");
                return;
            }
            view->setParentItem(world.mWindow->contentItem());
            views.push_back(view);
        }
        if (!world.Frame()) {
            state.SkipWithError("no frame");
            return;
        }
        const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
        state.SetIterationTime(seconds);
        auto measure = [&](sFigures& figures) {
            figures.mHeap += HeapBytes() - heapBefore;
            figures.mResident += double(ResidentBytes() - residentBefore);
            figures.mObjects += double(QObjectCensus::Live() - objectsBefore);
            int items = 0;
            for (QQuickItem* view : views)
                items += CountItems(view);
            figures.mItems += items;
        };
        if (!warm) {
            warm = true;
            continue;
        }
        madeSeconds += seconds;
        measure(shown);
        // Every view renders its images at its own size within a second of its last resize.
        Idle(1100);
        world.Frame();
        measure(settled);
    }
    world.Empty(views);
    const double views_ = double(state.iterations() - 1) * count;
    if (views_ <= 0)
        return;
    state.counters["views"] = count;
    state.counters["ms_per_1000_views"] = madeSeconds / views_ * 1e6;
    state.counters["heap_KB_per_view_shown"] = shown.mHeap / views_ / 1024;
    state.counters["heap_KB_per_view"] = settled.mHeap / views_ / 1024;
    state.counters["rss_KB_per_view"] = settled.mResident / views_ / 1024;
    state.counters["qobjects_per_view"] = settled.mObjects / views_;
    state.counters["items_per_view"] = settled.mItems / views_;
}

void Kinds(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(FullOrShort(1000, 100));
}

void RegisterKinds()
{
    for (const sKind& kind : kKinds) {
        const std::string name = std::string(kind.mType[0] ? "BM_Views/" : "BM_BaselineBareViews/") + kind.mLabel;
        benchmark::RegisterBenchmark(name.c_str(), [&kind](benchmark::State& state) { MakeViews(state, kind); })
            ->Apply(Kinds)
            ->Iterations(Rounds(3, 1) + 1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RunInTestNamespaceWithDisplay(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    qInstallMessageHandler(&ShowQmlWarnings);
    // Every widget says it has no unit to register its driver with: thousands of lines, expected.
    SetTraceSink([](const char*, std::size_t, void*) {}, nullptr);
    PrintDisplayPlatform();
    RegisterKinds();
    return RunBenchmarksInWorld<sWorld, QGuiApplication>(argc, argv);
}
