// A rooms plan of 16 rooms (4 x 4 blocks of the grid, 24 dividers) and 200 LEDs of both families, each
// bound to a mute of its own, in the shown window, while the unit program (a separate process on the
// test network) either toggles every divider at 50 Hz, each toggle also changing which rooms are
// combined, or switches every LED's mute at 50 Hz: the GUI thread's share of a core (its CPU time
// over the wall time) and the frames swapped per second. Beside each, in the same rounds, the same
// window with no traffic. The divider changes, recolourings and LED changes the widgets were told
// per second say what the traffic was.

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/LEDWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/LEDWidgetVespril.h"
#include "Quendle/Widgets/Indicator/RoomsWidget.h"
#include "Quendle/Widgets/WidgetsQml.h"
#include "bench/BenchBoundWidgets.h"
#include "bench/BenchWidgetPair.h"
#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

namespace
{

using tClock = std::chrono::steady_clock;

constexpr int kWindowMs = 1500;
constexpr int kToggleMs = 20;
constexpr int kLeds = 200;
// The LEDs stand in 10 columns of 20 on the right of the plan.
constexpr int kLedColumns = 10;
constexpr double kPlanWidth = 0.6;

/// `_application` as the views use it: the configuration the images come from.
class cViewsApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* currentConfig MEMBER mConfig CONSTANT)
public:
    QObject* mConfig = nullptr;
};

const char* const kWindowQml = R"(
import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    property QtObject rooms: null
    property var leds: []
    width: 800
    height: 600
    visible: true
    color: "#101820"

    Item {
        id: page
        anchors.fill: parent
        Component.onCompleted: {
            Qt.createComponent("qrc:/Widgets/ZUNetRooms.qml").createObject(page,
                { "cppWidget": rooms, "runner": true, "objectName": "roomsView" });
            var led = Qt.createComponent("qrc:/Widgets/ZUNetLEDIndicator.qml");
            for (var i = 0; i < leds.length; ++i)
                led.createObject(page, { "cppWidget": leds[i], "runner": true });
        }
    }
}
)";

/// The unit with one venue: room (y / 4) * 4 + x / 4 in each cell, every divider in place.
QJsonObject Venue()
{
    QJsonObject description = cQuendleUnit::DefaultDescription();
    QJsonArray rows;
    for (int y = 0; y < 16; ++y) {
        QString row;
        for (int x = 0; x < 16; ++x)
            row += QString::number((y / 4) * 4 + x / 4, 16);
        rows.append(row);
    }
    QJsonArray names;
    for (int room = 1; room <= 16; ++room)
        names.append(QStringLiteral("Room %1").arg(room));
    description.insert(QStringLiteral("rooms"),
        QJsonArray { QJsonObject { { "name", "Venue" }, { "grid", rows }, { "names", names } } });
    // A mute per LED, off.
    QJsonObject keys = description.value(QStringLiteral("keys")).toObject();
    QJsonArray objects = description.value(QStringLiteral("objects")).toArray();
    for (int i = 0; i < kLeds; ++i) {
        const QString name = QStringLiteral("Mute %1").arg(i);
        keys.insert(QStringLiteral("mute/ip/%1").arg(i), cQuendleUnit::Key(name));
        objects.append(QJsonObject { { "name", name }, { "parameters", 1 }, { "size", 1 }, { "value", 0 } });
    }
    description.insert(QStringLiteral("keys"), keys);
    description.insert(QStringLiteral("objects"), objects);
    return description;
}

double ThreadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct sFigures {
    double mCoreShare = 0;
    double mFramesPerSecond = 0;
    double mDividerChangesPerSecond = 0;
    double mRecolouringsPerSecond = 0;
    double mLedChangesPerSecond = 0;

    void Add(const sFigures& other)
    {
        mCoreShare += other.mCoreShare;
        mFramesPerSecond += other.mFramesPerSecond;
        mDividerChangesPerSecond += other.mDividerChangesPerSecond;
        mRecolouringsPerSecond += other.mRecolouringsPerSecond;
        mLedChangesPerSecond += other.mLedChangesPerSecond;
    }
};

struct sWorld {
    std::unique_ptr<cNetworkStack> mStack;
    QTemporaryDir mDir;
    std::unique_ptr<cQuendleUnit> mUnit;
    std::unique_ptr<cBenchApplication> mApplication;
    cConnectionUnit* mPrimary = nullptr;
    std::unique_ptr<cRunnerConfig> mConfig;
    cZUNetRoomsWidget* mRooms = nullptr;
    std::vector<cZUNetControlWidgetBase*> mLeds;
    cViewsApplication mViewsApplication;
    std::unique_ptr<QQmlApplicationEngine> mEngine;
    QQuickWindow* mWindow = nullptr;
    std::atomic<long> mFrames { 0 };
    long mDividerChanges = 0;
    long mRecolourings = 0;
    long mLedChanges = 0;

    sWorld()
    {
        mStack = std::make_unique<cNetworkStack>(cNetworkStack::SystemBuilder | cNetworkStack::SyscallThread);
        mStack->Start();
        mApplication = std::make_unique<cBenchApplication>();
        mUnit = std::make_unique<cQuendleUnit>();
        if (!mUnit->Start(kUnitAddress, mDir.filePath(QStringLiteral("none.xml")), {}, Venue()))
            return;
        mPrimary = new cConnectionUnit(mApplication.get(), kUnitAddress, QStringLiteral("corvo64"), nullptr);
        mApplication->mPrimary = mPrimary;
        mPrimary->ConnectToUnit(nullptr);
        if (!WaitFor([&] { return mPrimary->connected(); }, 15000))
            return;
        mPrimary->ConfigClient()->Authenticate(Quendle::GetHashedString("Alice"), Quendle::GetHashedPassword("wonder"));
        if (!WaitFor([&] { return mPrimary->authenticated(); }, 10000))
            return;

        mConfig = std::make_unique<cRunnerConfig>(nullptr, mApplication.get(), mApplication.get());
        mApplication->mImages = mConfig.get();
        QByteArray document = "<QuendleConfig version=\"1.3.1\"><Units><Unit id=\"1\" nameOrIpAddress=\""
            + kUnitAddress.toUtf8() + "\" type=\"corvo64\" primaryUnit=\"1\"/></Units><Layouts/></QuendleConfig>";
        QBuffer buffer(&document);
        buffer.open(QIODevice::ReadOnly);
        if (!mConfig->ReadXml(buffer))
            return;
        auto* layout = new cRunnerLayout(mConfig.get());
        mConfig->layouts()->append(layout);
        mRooms = new cZUNetRoomsWidget(1, layout, *mConfig);
        mRooms->Init();
        QXmlStreamReader reader(QStringLiteral("<Widget id=\"1\" type=\"vsp_zunet_rooms\" x=\"0\" y=\"0\" width=\"%1\" "
                                               "height=\"1\" unitId=\"1\"/>")
                                    .arg(kPlanWidth));
        reader.readNextStartElement();
        mRooms->LoadAttributes(reader);
        layout->AddWidget(mRooms);
        AddLeds(*layout);
        mConfig->setOnline();
        // The plan, its names and every divider bound and in place, every LED bound.
        if (!WaitFor([&] {
                return DividersInPlace() == 24 && mRooms->RoomName(15) == QStringLiteral("Room 16")
                    && LedsBound() == kLeds;
            }))
            return;

        Quendle::RegisterWidgetsQmlTypes();
        mEngine = std::make_unique<QQmlApplicationEngine>();
        mViewsApplication.mConfig = mConfig.get();
        mEngine->rootContext()->setContextProperty(QStringLiteral("_application"), &mViewsApplication);
        mEngine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(*mApplication));
        QVariantList leds;
        for (cZUNetControlWidgetBase* led : mLeds)
            leds.append(QVariant::fromValue<QObject*>(led));
        mEngine->setInitialProperties(
            { { "rooms", QVariant::fromValue<QObject*>(mRooms) }, { "leds", QVariant(leds) } });
        mEngine->loadData(kWindowQml);
        if (mEngine->rootObjects().isEmpty())
            return;
        auto* window = qobject_cast<QQuickWindow*>(mEngine->rootObjects().first());
        if (!window || LedViews(window->contentItem()) != kLeds) {
            std::fprintf(stderr, "LED views missing\n");
            return;
        }
        cFirstFrameWatch frame;
        frame.Watch(window, nullptr);
        if (!WaitFor([&] { return frame.Swapped(); }, 20000))
            return;
        mWindow = window;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { ++mFrames; }, Qt::DirectConnection);
        QObject::connect(mRooms->LowestCombinedDriver(), &cZUNetVectorUBYTEDriver::ValueChanged, mRooms,
            [this] { ++mRecolourings; });
        for (cRoomLink* link : mRooms->Dividers()->toList())
            QObject::connect(link, &cRoomLink::valueChanged, mRooms, [this] { ++mDividerChanges; });
        for (cZUNetControlWidgetBase* led : mLeds)
            QObject::connect(led, &cZUNetControlWidgetBase::valueChanged, led, [this] { ++mLedChanges; });
        // The LEDs' images are drawn again at their size up to a second after showing.
        Settle();
    }
    ~sWorld()
    {
        Toggle(0);
        Flash(0);
        mEngine.reset();
        mConfig.reset();
        if (mPrimary)
            mPrimary->disconnectFromUnit();
        mApplication->mPrimary = nullptr;
        mUnit.reset();
        mStack->Stop();
        mApplication.reset();
        mStack.reset();
    }

    int DividersInPlace() const
    {
        int count = 0;
        for (const cRoomLink* link : mRooms->Dividers()->toList())
            count += link->NamesAndParameters().empty() || !link->value() ? 0 : 1;
        return count;
    }

    /// The LEDs of both families in turn, each on a mute of its own, in a grid right of the plan.
    void AddLeds(cRunnerLayout& layout)
    {
        const double cellWidth = (1.0 - kPlanWidth) / kLedColumns;
        const double cellHeight = 1.0 / (kLeds / kLedColumns);
        for (int i = 0; i < kLeds; ++i) {
            const int id = i + 2;
            cZUNetControlWidgetBase* led = nullptr;
            if (i % 2 == 0)
                led = new cZUNetLEDWidgetTarvo(id, &layout, *mConfig);
            else
                led = new cZUNetLEDWidgetVespril(id, &layout, *mConfig);
            const QString element = QStringLiteral("<Widget id=\"%1\" type=\"led\" x=\"%2\" y=\"%3\" width=\"%4\" "
                                                   "height=\"%5\" unitId=\"1\" function=\"mute\" channelType=\"ip\" "
                                                   "channelNumber=\"%6\"/>")
                                        .arg(id)
                                        .arg(kPlanWidth + (i % kLedColumns + 0.15) * cellWidth)
                                        .arg((i / kLedColumns + 0.15) * cellHeight)
                                        .arg(0.7 * cellWidth)
                                        .arg(0.7 * cellHeight)
                                        .arg(i + 1);
            AddLoaded(layout, { led }, element);
            mLeds.push_back(led);
        }
    }

    /// Until no frame was swapped for 300 ms, at most 5 s.
    void Settle()
    {
        const tClock::time_point end = tClock::now() + std::chrono::seconds(5);
        long frames = mFrames.load();
        while (tClock::now() < end) {
            WaitFor([] { return false; }, 300);
            if (mFrames.load() == frames)
                return;
            frames = mFrames.load();
        }
    }

    static int LedViews(QQuickItem* item)
    {
        int count = item->objectName() == QLatin1String("zuNetLed") ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count += LedViews(child);
        return count;
    }

    int LedsBound() const
    {
        int count = 0;
        for (const cZUNetControlWidgetBase* led : mLeds)
            count += led->Links().empty() ? 0 : 1;
        return count;
    }

    bool Toggle(int periodMs) { return mUnit && mUnit->Command(QStringLiteral("rooms Venue toggle %1").arg(periodMs)); }
    /// Every mute on and off in turn, each `periodMs` (0: no more).
    bool Flash(int periodMs) { return mUnit && mUnit->Command(QStringLiteral("pulse %1 1 0").arg(periodMs)); }

    sFigures Measure()
    {
        QEventLoop loop;
        QTimer::singleShot(kWindowMs, &loop, &QEventLoop::quit);
        const long framesBefore = mFrames.load();
        const long dividersBefore = mDividerChanges;
        const long recolouringsBefore = mRecolourings;
        const long ledsBefore = mLedChanges;
        const double cpuBefore = ThreadSeconds();
        const tClock::time_point start = tClock::now();
        loop.exec();
        const double wall = std::chrono::duration<double>(tClock::now() - start).count();
        sFigures figures;
        figures.mCoreShare = (ThreadSeconds() - cpuBefore) / wall;
        figures.mFramesPerSecond = double(mFrames.load() - framesBefore) / wall;
        figures.mDividerChangesPerSecond = double(mDividerChanges - dividersBefore) / wall;
        figures.mRecolouringsPerSecond = double(mRecolourings - recolouringsBefore) / wall;
        figures.mLedChangesPerSecond = double(mLedChanges - ledsBefore) / wall;
        return figures;
    }
};

/// Each round measures a while without traffic and a while with what `start` sets going (stopped
/// with `stop`), so both see the same machine load; the time reported is the traffic's GUI time per
/// second of wall time. `idle` and `traffic` take the sums of the rounds' figures.
template <class tStart, class tStop>
void MeasureRounds(benchmark::State& state, sWorld& world, tStart start, tStop stop, sFigures& idle, sFigures& traffic)
{
    for (auto _ : state) {
        const sFigures quiet = world.Measure();
        if (!start()) {
            state.SkipWithError("unit did not start the traffic");
            break;
        }
        WaitFor([] { return false; }, 200);
        const sFigures busy = world.Measure();
        if (!stop()) {
            state.SkipWithError("unit did not stop the traffic");
            break;
        }
        WaitFor([] { return false; }, 200);
        state.SetIterationTime(busy.mCoreShare);
        idle.Add(quiet);
        traffic.Add(busy);
    }
    const double rounds = std::max(1.0, double(state.iterations()));
    state.counters["traffic_gui_core_share"] = traffic.mCoreShare / rounds;
    state.counters["traffic_frames_per_s"] = traffic.mFramesPerSecond / rounds;
    state.counters["idle_gui_core_share"] = idle.mCoreShare / rounds;
    state.counters["idle_frames_per_s"] = idle.mFramesPerSecond / rounds;
}

/// The rounds with the unit's traffic started by `start(kToggleMs)` and stopped by `start(0)`; the
/// traffic's figures averaged over the rounds.
template <typename tStart> std::optional<sFigures> TrafficRounds(benchmark::State& state, tStart start)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("rooms or LEDs not on line or window not shown");
        return std::nullopt;
    }
    sFigures idle;
    sFigures traffic;
    MeasureRounds(
        state, world, [&] { return start(world, kToggleMs); }, [&] { return start(world, 0); }, idle, traffic);
    const double rounds = std::max(1.0, double(state.iterations()));
    traffic.mDividerChangesPerSecond /= rounds;
    traffic.mRecolouringsPerSecond /= rounds;
    traffic.mLedChangesPerSecond /= rounds;
    return traffic;
}

void BM_RoomsUnderDividerTraffic(benchmark::State& state)
{
    const std::optional<sFigures> traffic
        = TrafficRounds(state, [](sWorld& world, int ms) { return world.Toggle(ms); });
    if (!traffic)
        return;
    state.counters["traffic_divider_changes_per_s"] = traffic->mDividerChangesPerSecond;
    state.counters["traffic_recolourings_per_s"] = traffic->mRecolouringsPerSecond;
}
BENCHMARK(BM_RoomsUnderDividerTraffic)->Iterations(Rounds(3))->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LedsFlashing(benchmark::State& state)
{
    const std::optional<sFigures> traffic = TrafficRounds(state, [](sWorld& world, int ms) { return world.Flash(ms); });
    if (traffic)
        state.counters["traffic_led_changes_per_s"] = traffic->mLedChangesPerSecond;
}
BENCHMARK(BM_LedsFlashing)->Iterations(Rounds(3))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RunInTestNamespaceWithDisplay(argc, argv);
    PrintDisplayPlatform();
    return RunBenchmarksInWorld<sWorld, QGuiApplication>(argc, argv);
}

#include "bench_rooms.moc"
