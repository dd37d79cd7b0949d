// The content page building a layout's widget views: the time from `createContent` until the last
// widget's view is made (progress 100) and a frame showing it was swapped to the screen, and the
// memory the views hold (heap in use and resident set, with the content less without it) per
// widget. Two layouts: the built-in demo, entered from the login page through the demo road of the
// real window and application object, and a generated layout of 1,000 plain widgets (a fifth of
// them top-level, the rest on the four tabs of a container, three of which are hidden and made as
// the engine finds time) read into the same configuration. Beside them, in the same run, the same
// round with a layout of one widget: what a round costs apart from the widgets. The 1,000 widgets
// are also timed in alternating rounds against a bare page of 1,000 `Item { Rectangle; Text }`
// made the way the content page makes widget views (incubated, the 400 shown at once, the 600 on
// hidden tabs as the engine finds time): what the views cost beyond the least QML that draws them;
// and so again with the 1,000 widgets all of one type, for each type, and for clocks beside bare views
// that draw what a clock draws. Each page gets one untimed round first. Warnings while the content
// is made and destroyed are counted, and the first of each kind shown. Then the largest layout the
// runner takes (`cRunnerConfig::kMaxWidgets`) made the same way, and a document of 100,000 widgets
// refused while it is read: the time to the refusal and the memory it took. And heavy pages of
// 1,000 to 5,000 faders, meters and buttons, read without the bound: their time, memory and the
// longest the GUI thread was held while they were made and the QML engine's garbage collections in
// those stalls, beside as many bare views made the same way and watched alike, and the first frame of
// as many bare views as one group of the page holds.

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/Runner/Application.h"
#include "Quendle/Runner/ApplicationMain.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/RunnerLayout.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

using tClock = std::chrono::steady_clock;

constexpr int kGeneratedWidgets = 1000;
constexpr int kTabs = 4;
constexpr int kTopLevel = 199; // and the container

/// A kind of generated widget: its type, attributes beyond the common ones, and whether all widgets
/// of the layout share one colour instead of each taking its own.
struct sKind {
    const char* mLabel;
    const char* mType;
    const char* mAttributes;
    bool mOneColour;
    bool mBareClocks; ///< beside bare views drawn as a clock's instead of a rectangle and a text
};

/// The four plain types, which the mixed layout takes in turn; then clocks of one colour, with and
/// without their date (under OpenGL a text of a colour of its own is drawn apart from the others),
/// and clocks beside bare views that draw what a clock draws: what a clock costs beyond its drawing.
const sKind kKinds[] = {
    { "rect", "rect", "", false, false },
    { "text", "text", "", false, false },
    { "image", "image", "", false, false },
    { "datetime", "datetime", "", false, false },
    { "datetime of one colour", "datetime", "", true, false },
    { "datetime of one colour, date hidden", "datetime", " dateFormat=\"hidden\"", true, false },
    { "datetime beside bare clocks", "datetime", "", false, true },
};
constexpr int kPlainTypes = 4;

/// The widget `index` of a generated layout: of `kind`, or without one of the four plain types in turn.
QByteArray GeneratedWidget(int id, int index, const sKind* kind)
{
    if (kind == nullptr)
        kind = &kKinds[index % kPlainTypes];
    const int column = index % 20;
    const int row = (index / 20) % 10;
    const int colour = kind->mOneColour ? 0x203040 : 0x203040 + index * 97 % 0x9f9f9f;
    return "<Widget id=\"" + QByteArray::number(id) + "\" type=\"" + kind->mType + "\"" + kind->mAttributes + " x=\""
        + QByteArray::number(column * 0.05) + "\" y=\"" + QByteArray::number(0.5 + row * 0.05)
        + "\" width=\"0.045\" height=\"0.045\" colour=\"#" + QByteArray::number(colour, 16) + "\" text=\"Channel "
        + QByteArray::number(index) + "\"/>\n";
}

/// One layout of `widgets` widgets: with more than one, a tab container in the upper half holds
/// all but `kTopLevel` of them on its tabs.
QByteArray GeneratedLayout(int widgets, const sKind* kind = nullptr)
{
    QByteArray text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuendleConfig version=\"1.3.1\"><Layouts>\n"
          "<Layout name=\"Generated\" allUsers=\"1\" desktop=\"1\" orientation=\"0\" fixedAspectRatio=\"1\" "
          "aspectRatio1=\"16\" aspectRatio2=\"10\" allScenes=\"1\">\n";
    int id = 1;
    if (widgets == 1) {
        text += GeneratedWidget(id, 0, kind);
    } else {
        const int perTab = (widgets - kTopLevel - 1) / kTabs;
        text += "<Widget id=\"" + QByteArray::number(id++)
            + "\" type=\"tab_container\" x=\"0\" y=\"0\" width=\"1\" height=\"0.5\" numTabs=\""
            + QByteArray::number(kTabs) + "\">\n";
        int index = 0;
        for (int tab = 0; tab < kTabs; ++tab) {
            text += "<Tab tabName=\"Tab " + QByteArray::number(tab) + "\">\n";
            for (int i = 0; i < perTab; ++i)
                text += GeneratedWidget(id++, index++, kind);
            text += "</Tab>\n";
        }
        text += "</Widget>\n";
        for (int i = 0; i < kTopLevel; ++i)
            text += GeneratedWidget(id++, index++, kind);
    }
    return text + "</Layout>\n</Layouts></QuendleConfig>\n";
}

/// The bare page: the content page's counters and calls, over views of one rectangle and one text.
const char kBarePage[] = R"(
import QtQuick 2.15
Rectangle {
    id: page

    property var items: []
    property int itemsAddedToIncubation: 0
    property int itemsCompletedIncubation: 0
    property int percentIncubationCompleted: itemsAddedToIncubation > 0
        ? Math.floor(100 * itemsCompletedIncubation / itemsAddedToIncubation) : 100

    color: "white"

    Component {
        id: view

        Item {
            id: item

            property color colour
            property string text

            Rectangle { anchors.fill: parent; color: item.colour }
            Text { anchors.fill: parent; text: item.text }
        }
    }

    // With `clocks`, views drawn as a clock's: a bordered face and two texts of the view's colour.
    property bool clocks: false

    Component {
        id: clockView

        Item {
            id: clock

            property color colour
            property string text

            Rectangle {
                anchors.fill: parent
                border.width: 1
                border.color: clock.colour

                Text {
                    width: parent.width
                    height: parent.height * 0.6
                    color: clock.colour
                    text: Qt.formatTime(new Date(), "hh:mm:ss")
                }

                Text {
                    y: parent.height * 0.6
                    width: parent.width
                    height: parent.height * 0.4
                    color: clock.colour
                    text: Qt.formatDate(new Date(), "dd.MM")
                }
            }
        }
    }

    Component {
        id: tab

        Item {}
    }

    // With `heavyCount`, `createContent` makes that many views on the heavy page's grid instead, all
    // on the page: the first 128 at once, the rest as the engine finds time, as the content page does.
    property int heavyCount: 0

    // A shown view completes now, the others as the engine finds time; each is counted once ready.
    function track(incubator, shown) {
        if (shown)
            incubator.forceCompletion();
        if (incubator.status === Component.Ready) {
            items.push(incubator.object);
            ++itemsCompletedIncubation;
            return;
        }
        incubator.onStatusChanged = function (status) {
            if (status === Component.Ready) {
                items.push(incubator.object);
                ++itemsCompletedIncubation;
            }
        };
    }

    function addOnGrid(index, shown) {
        var w = page.width;
        var h = page.height;
        var incubator = view.incubateObject(page, {
            x: index % 40 * 0.025 * w, y: Math.floor(index / 40) % 25 * 0.04 * h, width: 0.025 * w,
            height: 0.04 * h, colour: Qt.rgba((index % 7) / 7, (index % 5) / 5, (index % 3) / 3, 1),
            text: "Ch " + (index % 96 + 1)
        });
        track(incubator, shown);
    }

    function add(parentItem, index, shown) {
        var column = index % 20;
        var row = Math.floor(index / 20) % 10;
        var w = parentItem.width;
        var h = parentItem.height;
        var incubator = (clocks ? clockView : view).incubateObject(parentItem, {
            x: column * 0.05 * w, y: (0.5 + row * 0.05) * h, width: 0.045 * w, height: 0.045 * h,
            colour: Qt.rgba((index % 7) / 7, (index % 5) / 5, (index % 3) / 3, 1), text: "Channel " + index
        });
        track(incubator, shown);
    }

    function createContent() {
        destroyContent();
        itemsCompletedIncubation = 0;
        if (heavyCount > 0) {
            itemsAddedToIncubation = heavyCount;
            for (var v = 0; v < heavyCount; ++v)
                addOnGrid(v, v < 128);
            return;
        }
        itemsAddedToIncubation = 1000;
        // The container and its four tabs, the first shown.
        var container = tab.createObject(page, { width: page.width, height: page.height / 2 });
        items.push(container);
        ++itemsCompletedIncubation;
        var index = 0;
        for (var t = 0; t < 4; ++t) {
            var tabItem = tab.createObject(container, { width: container.width, height: container.height,
                                                        visible: t === 0 });
            for (var i = 0; i < 200; ++i)
                add(tabItem, index++, t === 0);
        }
        for (var j = 0; j < 199; ++j)
            add(page, index++, true);
    }

    function destroyContent() {
        for (var i = 0; i < items.length; ++i) {
            if (items[i])
                items[i].destroy();
        }
        items = [];
    }
}
)";

std::atomic<int> gWarnings { 0 };

/// The QML engine's garbage collections, as its statistics tell them on the GUI thread: when each
/// began and ended and how long its marking and sweeping took. The engine decides once, as it is
/// made, whether it keeps statistics, so they are on from the start (`Enable`) and only the lines
/// told while watched are taken. Keeping them costs a walk of the heap around each collection: a
/// collection holds the thread for its span (`Span`) here, and for its marking and sweeping
/// (`Pause`) without them. ZUNET_BENCH_GC=0 leaves them off.
struct sCollection {
    tClock::time_point mBegan;
    tClock::time_point mEnded;
    double mMarkMs = 0;
    double mSweepMs = 0;
    double mHeldBytes = 0; ///< what the engine's heap held after it, large items too
    double Pause() const { return mMarkMs + mSweepMs; }
    double Span() const { return std::chrono::duration<double, std::milli>(mEnded - mBegan).count(); }
};

class cCollections
{
public:
    static constexpr const char* kCategory = "qt.qml.gc.allocatorStats";

    /// Before the engine is made.
    static void Enable()
    {
        if (qgetenv("ZUNET_BENCH_GC") != "0")
            QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats.debug=true"));
    }

    /// Collections are taken from here on, until `Stop`.
    void Watch()
    {
        mDone.clear();
        mWatching = true;
    }
    void Stop() { mWatching = false; }

    /// One line of the statistics.
    void Take(const QString& line)
    {
        if (!mWatching)
            return;
        const tClock::time_point now = tClock::now();
        if (line.startsWith(QLatin1String("========== GC"))) {
            mCurrent = sCollection { now, now };
        } else if (line.startsWith(QLatin1String("Marked object in"))) {
            mCurrent.mMarkMs = Microseconds(line) / 1e3;
        } else if (line.startsWith(QLatin1String("Sweeped object in"))) {
            mCurrent.mSweepMs = Microseconds(line) / 1e3;
        } else if (line.startsWith(QLatin1String("Used memory after GC:"))
            || line.startsWith(QLatin1String("Large item memory after GC:"))) {
            mCurrent.mHeldBytes += line.section(QLatin1Char(':'), 1).trimmed().toDouble();
        } else if (line.startsWith(QLatin1String("======== End GC"))) {
            mCurrent.mEnded = now;
            mDone.push_back(mCurrent);
        }
    }

    /// Collections that ended after `since`.
    std::vector<sCollection> EndedSince(tClock::time_point since) const
    {
        std::vector<sCollection> found;
        std::copy_if(mDone.begin(), mDone.end(), std::back_inserter(found),
            [&](const sCollection& collection) { return collection.mEnded > since; });
        return found;
    }
    const std::vector<sCollection>& Done() const { return mDone; }

private:
    static double Microseconds(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return words.size() >= 4 ? words.at(3).toDouble() : 0;
    }

    bool mWatching = false;
    sCollection mCurrent;
    std::vector<sCollection> mDone;
};

cCollections gCollections;

/// Counts warnings and shows the first of each text: a round can give hundreds of the same.
void CountWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::strcmp(context.category, cCollections::kCategory) == 0) {
        gCollections.Take(message);
        return;
    }
    static QSet<QString> shown;
    if (type == QtWarningMsg || type == QtCriticalMsg)
        ++gWarnings;
    if (!shown.contains(message)) {
        shown.insert(message);
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

/// QObjects below `object`: its children and, for an item, its child items, each once.
int CountObjects(QObject* object, QSet<QObject*>& seen)
{
    if (!object || seen.contains(object))
        return 0;
    seen.insert(object);
    int count = 1;
    for (QObject* child : object->children())
        count += CountObjects(child, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            count += CountObjects(child, seen);
    }
    return count;
}

/// The runner's window with the real application object and image provider, as the program
/// entry makes them but without the network: the demo needs no unit.
struct sWorld {
    QTemporaryDir mHome;
    std::unique_ptr<cApplication> mApplication;
    std::unique_ptr<QQmlApplicationEngine> mEngine;
    QQuickWindow* mWindow = nullptr;
    QQuickItem* mPage = nullptr;
    cFirstFrameWatch mFrame;

    sWorld()
    {
        qputenv("XDG_CONFIG_HOME", mHome.path().toUtf8());
        Quendle::NameLocalTimeZone();
        mApplication = std::make_unique<cApplication>(cApplication::DesktopDevice, false, false, false);
        mEngine = std::make_unique<QQmlApplicationEngine>();
        mEngine->rootContext()->setContextProperty(QStringLiteral("_application"), mApplication.get());
        mEngine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(*mApplication));
        mEngine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        if (mEngine->rootObjects().isEmpty())
            return;
        mWindow = qobject_cast<QQuickWindow*>(mEngine->rootObjects().first());
        mWindow->resize(1024, 700);
        QObject* loginOpen = FindObject(mWindow, QStringLiteral("loginPageOpen"));
        QObject* contentOpen = FindObject(mWindow, QStringLiteral("contentPageOpen"));
        // The pages past the login page are made after the window's first frame.
        auto page = [this] { return qobject_cast<QQuickItem*>(FindObject(mWindow, QStringLiteral("contentPage"))); };
        if (!loginOpen || !contentOpen
            || !WaitFor([&] { return loginOpen->property("active").toBool() && page(); }, 10000)) {
            mWindow = nullptr;
            return;
        }
        mPage = page();
        // Into the demo as a user goes: the content page creates the demo layout on entry.
        QMetaObject::invokeMethod(FindObject(mWindow, QStringLiteral("loginPage")), "loginDemoClicked");
        if (!WaitFor([&] { return contentOpen->property("active").toBool() && Done(); }, 20000))
            mWindow = nullptr;
        mFrame.Watch(mWindow, mPage);
    }
    ~sWorld()
    {
        mEngine->removeImageProvider(QStringLiteral("imageProvider"));
        mEngine.reset();
        mApplication.reset();
    }

    static int Added(QQuickItem* page) { return page->property("itemsAddedToIncubation").toInt(); }
    /// Every view made and, on the content page, every group of views joined the scene.
    static bool Done(QQuickItem* page)
    {
        return Added(page) > 0 && page->property("itemsCompletedIncubation").toInt() == Added(page)
            && page->property("percentIncubationCompleted").toInt() == 100 && !page->property("revealing").toBool();
    }
    bool Done() const { return Done(mPage); }

    /// The current configuration's layouts read from `document` in place of the demo's.
    bool Read(const QByteArray& document)
    {
        QMetaObject::invokeMethod(mPage, "destroyContent");
        mApplication->currentConfig()->Reset(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QByteArray bytes = document;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return mApplication->currentConfig()->ReadXml(buffer);
    }

    /// The current configuration's layouts replaced by one read from a `Layout` element alone,
    /// without the configuration's bound on widgets: what pages past the bound would cost.
    bool ReadLayoutUnbounded(const QByteArray& element)
    {
        QMetaObject::invokeMethod(mPage, "destroyContent");
        cRunnerConfig* config = mApplication->currentConfig();
        config->Reset(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QXmlStreamReader reader(element);
        if (!reader.readNextStartElement())
            return false;
        QSet<int> ids;
        cRunnerLayout* layout = cRunnerLayout::CreateFromXml(reader, ids, config, nullptr);
        if (!layout)
            return false;
        config->layouts()->append(layout);
        return true;
    }

    /// The bare page beside the content page, at its size; null when it did not load.
    QQuickItem* Bare()
    {
        if (!mBare) {
            mBareComponent = std::make_unique<QQmlComponent>(mEngine.get());
            mBareComponent->setData(kBarePage, QUrl(QStringLiteral("qrc:/bench/BarePage.qml")));
            mBare = qobject_cast<QQuickItem*>(mBareComponent->create());
            if (!mBare)
                return nullptr;
            mBare->setParentItem(mPage->parentItem());
            mBare->setVisible(false);
        }
        mBare->setPosition(mPage->position());
        mBare->setSize(mPage->size());
        return mBare;
    }

    /// No content on `page`, and what it held given back.
    void Empty(QQuickItem* page)
    {
        QMetaObject::invokeMethod(page, "destroyContent");
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        mEngine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        malloc_trim(0);
    }

    struct sRound {
        double mSeconds = 0;
        double mHeap = 0;
        double mResident = 0;
        int mObjects = 0;
        int mWidgets = 0;
    };

    /// One `createContent` of `page` (shown alone) until its last view is made and a frame
    /// showing it reached the screen; an empty text or the failure.
    QString Round(QQuickItem* page, sRound& round)
    {
        for (QQuickItem* other : { mPage, mBare }) {
            if (other && other != page) {
                Empty(other);
                other->setVisible(false);
            }
        }
        Empty(page);
        page->setVisible(true);
        QSet<QObject*> seen;
        const int objectsBefore = CountObjects(page, seen);
        const std::size_t heapBefore = mallinfo2().uordblks;
        const long residentBefore = ResidentBytes();
        const tClock::time_point start = tClock::now();
        QMetaObject::invokeMethod(page, "createContent");
        if (!WaitFor([&] { return Done(page); }, 300000))
            return QStringLiteral("content not complete");
        mFrame.Reset();
        mWindow->update();
        if (!WaitFor([&] { return mFrame.Swapped(); }, 60000))
            return QStringLiteral("no frame");
        round.mSeconds += std::chrono::duration<double>(mFrame.SwappedAt() - start).count();
        round.mHeap += double(mallinfo2().uordblks) - double(heapBefore);
        round.mResident += double(ResidentBytes() - residentBefore);
        seen.clear();
        round.mObjects += CountObjects(page, seen) - objectsBefore;
        round.mWidgets = Added(page);
        return {};
    }

    QQuickItem* mBare = nullptr;
    std::unique_ptr<QQmlComponent> mBareComponent;
};

/// Rounds of `createContent` until the last view is made and shown, for the layout `document`
/// (empty: the built-in demo); with `bare`, each round is followed by one of the bare page, and
/// the two are set side by side.
void CreateContent(benchmark::State& state, const QByteArray& document, bool bare = false, bool bareClocks = false)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("the window did not reach the demo's content page");
        return;
    }
    // The demo stays as its road read it; the others replace it.
    if (!document.isEmpty() && !world.Read(document)) {
        state.SkipWithError("layout refused");
        return;
    }
    QQuickItem* barePage = bare ? world.Bare() : nullptr;
    if (bare && !barePage) {
        state.SkipWithError("bare page did not load");
        return;
    }
    if (barePage)
        barePage->setProperty("clocks", bareClocks);
    sWorld::sRound views;
    sWorld::sRound plain;
    const int warningsBefore = gWarnings.load();
    if (barePage) {
        // One untimed round of each first: the first round of a page compiles its bindings and
        // fills the glyph caches, which would be laid on whichever page came first.
        sWorld::sRound warmUp;
        QString failure = world.Round(world.mPage, warmUp);
        if (failure.isEmpty())
            failure = world.Round(barePage, warmUp);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
    }
    for (auto _ : state) {
        const double before = views.mSeconds;
        QString failure = world.Round(world.mPage, views);
        if (failure.isEmpty() && barePage)
            failure = world.Round(barePage, plain);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
        state.SetIterationTime(views.mSeconds - before);
    }
    if (barePage) {
        // The content page shown again, as the other benchmarks find it.
        world.Empty(barePage);
        barePage->setVisible(false);
        world.mPage->setVisible(true);
    }
    const double rounds = double(state.iterations());
    state.counters["widgets"] = views.mWidgets;
    if (rounds > 0 && views.mWidgets > 0) {
        state.counters["heap_bytes_per_widget"] = views.mHeap / rounds / views.mWidgets;
        state.counters["rss_bytes_per_widget"] = views.mResident / rounds / views.mWidgets;
        state.counters["qobjects_per_widget"] = views.mObjects / rounds / views.mWidgets;
    }
    if (barePage && rounds > 0 && plain.mWidgets > 0) {
        state.counters["bare_ms"] = plain.mSeconds / rounds * 1e3;
        state.counters["x_bare"] = views.mSeconds / plain.mSeconds;
        state.counters["bare_heap_bytes_per_widget"] = plain.mHeap / rounds / plain.mWidgets;
        state.counters["bare_qobjects_per_widget"] = plain.mObjects / rounds / plain.mWidgets;
    }
    state.counters["rss_MB"] = double(ResidentBytes()) / 1e6;
    // Made and destroyed, as each round destroys the one before.
    state.counters["warnings_per_round"] = rounds > 0 ? (gWarnings.load() - warningsBefore) / rounds : 0;
}

void BM_CreateDemoContent(benchmark::State& state)
{
    CreateContent(state, {});
}
BENCHMARK(BM_CreateDemoContent)->Iterations(Rounds(10))->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateContentOf1000Widgets(benchmark::State& state)
{
    CreateContent(state, GeneratedLayout(kGeneratedWidgets), true);
}
BENCHMARK(BM_CreateContentOf1000Widgets)->Iterations(Rounds(3))->UseManualTime()->Unit(benchmark::kMillisecond);

/// The same layout with all widgets of one type, beside the bare page: what each view costs.
void BM_CreateContentOf1000WidgetsOfOneType(benchmark::State& state)
{
    const sKind& kind = kKinds[state.range(0)];
    state.SetLabel(kind.mLabel);
    CreateContent(state, GeneratedLayout(kGeneratedWidgets, &kind), true, kind.mBareClocks);
}
/// Every kind; in short mode the first and the one beside bare clocks, which take the two roads.
void KindsToRun(benchmark::internal::Benchmark* benchmark)
{
    for (int kind = 0; kind < int(std::size(kKinds)); ++kind) {
        if (!BenchShort() || kind == 0 || kKinds[kind].mBareClocks)
            benchmark->Arg(kind);
    }
}
BENCHMARK(BM_CreateContentOf1000WidgetsOfOneType)
    ->Apply(KindsToRun)
    ->Iterations(Rounds(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BaselineContentOfOneWidget(benchmark::State& state)
{
    CreateContent(state, GeneratedLayout(1));
}
BENCHMARK(BM_BaselineContentOfOneWidget)->Iterations(Rounds(10))->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateContentAtTheBound(benchmark::State& state)
{
    CreateContent(state, GeneratedLayout(cRunnerConfig::kMaxWidgets));
}
BENCHMARK(BM_CreateContentAtTheBound)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A heavy page of the real mixer-bound classes, the three in turn, every widget on the page (no
/// tabs), read past the bound: `createContent` until the last view is made and a frame showing it
/// reached the screen, with the longest the GUI thread went without serving a 5 ms timer.
QByteArray HeavyLayout(int widgets)
{
    const char* const types[] = { "zunet_fader", "zunet_meter", "zunet_button" };
    QByteArray text = "<Layout name=\"Heavy\" allUsers=\"1\" desktop=\"1\" orientation=\"0\">\n";
    for (int index = 0; index < widgets; ++index)
        text += "<Widget id=\"" + QByteArray::number(index + 1) + "\" type=\"" + types[index % 3]
            + "\" unitId=\"1\" x=\"" + QByteArray::number(index % 40 * 0.025) + "\" y=\""
            + QByteArray::number(index / 40 % 25 * 0.04)
            + "\" width=\"0.025\" height=\"0.04\" channelType=\"ip\" channelNumber=\""
            + QByteArray::number(index % 96 + 1) + "\" function=\"mute\" text=\"Ch "
            + QByteArray::number(index % 96 + 1) + "\"/>\n";
    return text + "</Layout>\n";
}

/// Two frames at 60 Hz: a window held longer is seen to stall.
constexpr double kTwoFrames = 33.4;

/// The calling thread's processor time.
double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Rounds of `createContent` of `page` (one a benchmark's iteration) watched for stalls: the longest
/// the GUI thread went without serving a 5 ms timer, the stalls over two frames, and the QML
/// engine's garbage collections in them; then the time to take the page down.
void WatchedRounds(benchmark::State& state, sWorld& world, QQuickItem* page)
{
    sWorld::sRound views;
    double longestGap = 0;
    double longestGapCpu = 0; // the GUI thread's processor time in it: the rest went to other work
    double longestGapEnd = 0; // seconds into the round
    double longestGapCollecting = 0; // the collector's part of it
    double longestCollection = 0;
    int gapsOverTwoFrames = 0;
    int gapsOverTwoFramesByCollector = 0; // within two frames without the collections in them
    int collections = 0;
    double collecting = 0;
    double statisticsCost = 0;
    double collectionOfPage = 0;
    double heldByEngine = 0;
    // With ZUNET_BENCH_STALLS=1 every stall over two frames is told as it ends, with the collections
    // in it.
    const bool tellStalls = qgetenv("ZUNET_BENCH_STALLS") == "1";
    for (auto _ : state) {
        // What the layout read left to collect is given back before the watch starts: it belongs
        // to no page.
        world.Empty(page);
        gCollections.Watch();
        QElapsedTimer round;
        round.start();
        QElapsedTimer gap;
        gap.start();
        tClock::time_point gapBegan = tClock::now();
        double cpuAtTick = ThreadCpuMs();
        auto tick = [&] {
            const double ms = gap.nsecsElapsed() / 1e6;
            const double cpu = ThreadCpuMs() - cpuAtTick;
            double collected = 0;
            const std::vector<sCollection> in = gCollections.EndedSince(gapBegan);
            for (const sCollection& collection : in)
                collected += collection.Span();
            if (ms > kTwoFrames) {
                ++gapsOverTwoFrames;
                if (ms - collected <= kTwoFrames)
                    ++gapsOverTwoFramesByCollector;
                if (tellStalls) {
                    std::fprintf(stderr, "stall: %.1f ms (GUI thread %.1f ms) ended %.3f s into the round", ms, cpu,
                        round.nsecsElapsed() / 1e9);
                    for (const sCollection& collection : in)
                        std::fprintf(stderr, "; collection %.1f ms (mark %.1f, sweep %.1f)", collection.Span(),
                            collection.mMarkMs, collection.mSweepMs);
                    std::fprintf(stderr, "\n");
                }
            }
            if (ms > longestGap) {
                longestGap = ms;
                longestGapCpu = cpu;
                longestGapEnd = round.nsecsElapsed() / 1e9;
                longestGapCollecting = collected;
            }
            gap.restart();
            gapBegan = tClock::now();
            cpuAtTick += cpu;
        };
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, tick);
        ticks.start();
        const double before = views.mSeconds;
        const QString failure = world.Round(page, views);
        tick();
        for (const sCollection& collection : gCollections.Done()) {
            ++collections;
            collecting += collection.Span();
            statisticsCost += collection.Span() - collection.Pause();
            longestCollection = std::max(longestCollection, collection.Span());
        }
        // What one collection of the whole page costs once it is made, and what the engine's heap
        // holds for it: a collection's pause grows with what it marks.
        if (failure.isEmpty()) {
            const std::size_t before = gCollections.Done().size();
            world.mEngine->collectGarbage();
            if (gCollections.Done().size() > before) {
                collectionOfPage = std::max(collectionOfPage, gCollections.Done().back().Span());
                heldByEngine = gCollections.Done().back().mHeldBytes;
            }
        }
        gCollections.Stop();
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
        state.SetIterationTime(views.mSeconds - before);
    }
    const double rounds = double(state.iterations());
    state.counters["widgets"] = views.mWidgets;
    if (rounds > 0 && views.mWidgets > 0) {
        if (heldByEngine > 0)
            state.counters["gc_heap_bytes_per_widget"] = heldByEngine / views.mWidgets;
        state.counters["ms_per_1000_widgets"] = views.mSeconds / rounds / views.mWidgets * 1e6;
        state.counters["heap_bytes_per_widget"] = views.mHeap / rounds / views.mWidgets;
    }
    state.counters["rss_MB"] = double(ResidentBytes()) / 1e6;
    state.counters["longest_stall_ms"] = longestGap;
    state.counters["longest_stall_ended_s"] = longestGapEnd;
    state.counters["longest_stall_cpu_ms"] = longestGapCpu;
    state.counters["longest_stall_gc_ms"] = longestGapCollecting;
    state.counters["stalls_over_2_frames"] = gapsOverTwoFrames;
    state.counters["stalls_over_2_frames_by_gc"] = gapsOverTwoFramesByCollector;
    state.counters["gc_runs"] = collections;
    state.counters["gc_ms"] = collecting;
    state.counters["longest_gc_ms"] = longestCollection;
    // What watching them added to the collections: their heap walked for the statistics.
    state.counters["gc_statistics_ms"] = statisticsCost;
    state.counters["gc_of_page_ms"] = collectionOfPage;
    // Taking the page down, as a change of layout or signing out does.
    QElapsedTimer teardown;
    teardown.start();
    world.Empty(page);
    state.counters["teardown_ms"] = teardown.nsecsElapsed() / 1e6;
}

void BM_CreateHeavyContent(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    const int widgets = int(state.range(0));
    if (!world.mWindow) {
        state.SkipWithError("the window did not reach the demo's content page");
        return;
    }
    if (!world.ReadLayoutUnbounded(HeavyLayout(widgets))) {
        state.SkipWithError("layout not read");
        return;
    }
    WatchedRounds(state, world, world.mPage);
}
/// 1,000 to 20,000 widgets and the most the runner takes; in short mode 1,000 alone.
void HeavySizes(benchmark::internal::Benchmark* benchmark)
{
    std::vector<int> sizes = FullOrShort<std::vector<int>>({ 1000, 2000, 5000, 10000, 20000 }, { 1000 });
    if (sizes.size() > 1 && std::find(sizes.begin(), sizes.end(), cRunnerConfig::kMaxWidgets) == sizes.end()) {
        sizes.push_back(cRunnerConfig::kMaxWidgets);
        std::sort(sizes.begin(), sizes.end());
    }
    for (int widgets : sizes)
        benchmark->Arg(widgets);
}
BENCHMARK(BM_CreateHeavyContent)->Apply(HeavySizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Beside the heavy pages, as many bare views (a rectangle and a text) on the same grid, made as the
/// content page makes its views and watched the same way: what a page of as many views of any kind
/// holds the window for, the collector's pauses among it, as the engine's heap grows with the views.
void BM_BaselineBareContentOfHeavySize(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("the window did not reach the demo's content page");
        return;
    }
    QQuickItem* bare = world.Bare();
    if (!bare) {
        state.SkipWithError("bare page did not load");
        return;
    }
    // No layout left on the content page to hold the engine's heap.
    world.ReadLayoutUnbounded(HeavyLayout(0));
    bare->setProperty("heavyCount", int(state.range(0)));
    WatchedRounds(state, world, bare);
    bare->setProperty("heavyCount", 0);
    bare->setVisible(false);
    world.mPage->setVisible(true);
}
BENCHMARK(BM_BaselineBareContentOfHeavySize)
    ->Apply(HeavySizes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// Beside the heavy pages, what the renderer itself asks of one frame: `count` bare views shown at
/// once, each the least QML that draws what a fader with its scale draws (a panel, a track, a knob,
/// nine mark texts and a caption), on the heavy page's grid. The time from showing them until a
/// frame that drew them is swapped.
const char kBareFaderViews[] = R"(
import QtQuick 2.15
Item {
    property int count: 0
    width: 1024
    height: 700
    visible: false
    Repeater {
        model: count
        Item {
            x: index % 40 * 25.6
            y: Math.floor(index / 40) % 25 * 28
            width: 25.6
            height: 28
            Rectangle { anchors.fill: parent; color: "#333"; border.color: "#888"; radius: 2 }
            Rectangle { x: 11; y: 2; width: 3; height: 22; color: "#111" }
            Rectangle { x: 5; y: 10; width: 15; height: 5; color: "#ccc"; radius: 1 }
            Repeater {
                model: 9
                Text { x: 15; y: 2 + index * 2.5; text: String(index * 6 - 40); color: "white"; font.pixelSize: 6 }
            }
            Text { y: 22; text: "Ch " + index; color: "white"; font.pixelSize: 6 }
        }
    }
}
)";

void BM_BaselineFirstFrameOfBareViews(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("the window did not reach the demo's content page");
        return;
    }
    QQmlComponent component(world.mEngine.get());
    component.setData(kBareFaderViews, QUrl());
    double longest = 0;
    for (auto _ : state) {
        std::unique_ptr<QQuickItem> views(qobject_cast<QQuickItem*>(component.create()));
        if (!views) {
            state.SkipWithError("bare views not made");
            return;
        }
        views->setParentItem(world.mWindow->contentItem());
        views->setZ(1000);
        views->setProperty("count", int(state.range(0)));
        // Both are set on the render thread.
        std::atomic<bool> synchronised { false };
        std::atomic<bool> drawn { false };
        const QMetaObject::Connection sync = QObject::connect(
            world.mWindow, &QQuickWindow::afterSynchronizing, world.mWindow, [&] { synchronised = true; },
            Qt::DirectConnection);
        const QMetaObject::Connection swap = QObject::connect(
            world.mWindow, &QQuickWindow::frameSwapped, world.mWindow,
            [&] {
                if (synchronised)
                    drawn = true;
            },
            Qt::DirectConnection);
        QElapsedTimer shown;
        shown.start();
        views->setVisible(true);
        const bool done = WaitFor([&] { return drawn.load(); }, 60000);
        const double ms = shown.nsecsElapsed() / 1e6;
        QObject::disconnect(sync);
        QObject::disconnect(swap);
        if (!done) {
            state.SkipWithError("no frame drew the bare views");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        longest = std::max(longest, ms);
        views.reset();
        WaitFor([] { return false; }, 50);
    }
    state.counters["views"] = double(state.range(0));
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_BaselineFirstFrameOfBareViews)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(Rounds(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A document far past the bound is refused while it is read, before its widgets are built.
void BM_RefuseLayoutOf100000Widgets(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("the window did not reach the demo's content page");
        return;
    }
    const QByteArray document = GeneratedLayout(100000);
    world.Empty(world.mPage);
    const long residentBefore = ResidentBytes();
    double heap = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = mallinfo2().uordblks;
        const tClock::time_point start = tClock::now();
        const bool read = world.Read(document);
        state.SetIterationTime(std::chrono::duration<double>(tClock::now() - start).count());
        heap = std::max(heap, double(mallinfo2().uordblks) - double(heapBefore));
        if (read) {
            state.SkipWithError("layout past the bound taken");
            break;
        }
    }
    state.counters["document_MB"] = double(document.size()) / 1e6;
    state.counters["heap_MB_after_refusal"] = heap / 1e6;
    state.counters["rss_MB_growth"] = double(ResidentBytes() - residentBefore) / 1e6;
}
BENCHMARK(BM_RefuseLayoutOf100000Widgets)->Iterations(Rounds(3))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RunInTestNamespaceWithDisplay(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    qInstallMessageHandler(&CountWarnings);
    cCollections::Enable();
    PrintDisplayPlatform();
    return RunBenchmarksInWorld<sWorld, QGuiApplication>(argc, argv);
}
