// A rooms plan of 16 rooms (4 x 4 blocks of the grid, 24 dividers) in the shown window while the
// unit program (a separate process on the test network) toggles every divider at 50 Hz, each toggle
// also changing which rooms are combined: the GUI thread's share of a core (its CPU time over the
// wall time) and the frames swapped per second. Beside it, in the same rounds, the same window with
// no traffic. The divider changes and recolourings the widget was told per second say what the
// traffic was.

#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/RoomsWidget.h"
#include "Quendle/Widgets/WidgetsQml.h"
#include "bench/BenchBoundWidgets.h"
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

namespace
{

using tClock = std::chrono::steady_clock;

constexpr int kWindowMs = 1500;
constexpr int kToggleMs = 20;

const char* const kWindowQml = R"(
import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    property QtObject rooms: null
    width: 800
    height: 600
    visible: true
    color: "#101820"

    Item {
        id: page
        anchors.fill: parent
        Component.onCompleted: Qt.createComponent("qrc:/Widgets/ZUNetRooms.qml").createObject(page,
            { "cppWidget": rooms, "runner": true, "objectName": "roomsView" })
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
};

struct sWorld {
    std::unique_ptr<cNetworkStack> mStack;
    QTemporaryDir mDir;
    std::unique_ptr<cQuendleUnit> mUnit;
    std::unique_ptr<cBenchApplication> mApplication;
    cConnectionUnit* mPrimary = nullptr;
    std::unique_ptr<cRunnerConfig> mConfig;
    cZUNetRoomsWidget* mRooms = nullptr;
    std::unique_ptr<QQmlApplicationEngine> mEngine;
    QQuickWindow* mWindow = nullptr;
    std::atomic<long> mFrames { 0 };
    long mDividerChanges = 0;
    long mRecolourings = 0;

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
        QXmlStreamReader reader(QStringLiteral("<Widget id=\"1\" type=\"vsp_zunet_rooms\" x=\"0\" y=\"0\" width=\"1\" "
                                               "height=\"1\" unitId=\"1\"/>"));
        reader.readNextStartElement();
        mRooms->LoadAttributes(reader);
        layout->AddWidget(mRooms);
        mConfig->setOnline();
        // The plan, its names and every divider bound and in place.
        if (!WaitFor([&] { return DividersInPlace() == 24 && mRooms->RoomName(15) == QStringLiteral("Room 16"); }))
            return;

        Quendle::RegisterWidgetsQmlTypes();
        mEngine = std::make_unique<QQmlApplicationEngine>();
        mEngine->setInitialProperties({ { "rooms", QVariant::fromValue<QObject*>(mRooms) } });
        mEngine->loadData(kWindowQml);
        if (mEngine->rootObjects().isEmpty())
            return;
        auto* window = qobject_cast<QQuickWindow*>(mEngine->rootObjects().first());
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
    }
    ~sWorld()
    {
        Toggle(0);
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

    bool Toggle(int periodMs) { return mUnit && mUnit->Command(QStringLiteral("rooms Venue toggle %1").arg(periodMs)); }

    sFigures Measure()
    {
        QEventLoop loop;
        QTimer::singleShot(kWindowMs, &loop, &QEventLoop::quit);
        const long framesBefore = mFrames.load();
        const long dividersBefore = mDividerChanges;
        const long recolouringsBefore = mRecolourings;
        const double cpuBefore = ThreadSeconds();
        const tClock::time_point start = tClock::now();
        loop.exec();
        const double wall = std::chrono::duration<double>(tClock::now() - start).count();
        sFigures figures;
        figures.mCoreShare = (ThreadSeconds() - cpuBefore) / wall;
        figures.mFramesPerSecond = double(mFrames.load() - framesBefore) / wall;
        figures.mDividerChangesPerSecond = double(mDividerChanges - dividersBefore) / wall;
        figures.mRecolouringsPerSecond = double(mRecolourings - recolouringsBefore) / wall;
        return figures;
    }
};

/// Each round measures a while without traffic and a while with it, so both see the same machine
/// load; the time reported is the traffic's GUI time per second of wall time.
void BM_RoomsUnderDividerTraffic(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    if (!world.mWindow) {
        state.SkipWithError("rooms not on line or window not shown");
        return;
    }
    sFigures idle;
    sFigures traffic;
    for (auto _ : state) {
        const sFigures quiet = world.Measure();
        if (!world.Toggle(kToggleMs)) {
            state.SkipWithError("unit did not start toggling");
            break;
        }
        WaitFor([] { return false; }, 200);
        const sFigures busy = world.Measure();
        if (!world.Toggle(0)) {
            state.SkipWithError("unit did not stop toggling");
            break;
        }
        WaitFor([] { return false; }, 200);
        state.SetIterationTime(busy.mCoreShare);
        for (auto [sum, one] : { std::pair<sFigures*, const sFigures*> { &idle, &quiet }, { &traffic, &busy } }) {
            sum->mCoreShare += one->mCoreShare;
            sum->mFramesPerSecond += one->mFramesPerSecond;
            sum->mDividerChangesPerSecond += one->mDividerChangesPerSecond;
            sum->mRecolouringsPerSecond += one->mRecolouringsPerSecond;
        }
    }
    const double rounds = std::max(1.0, double(state.iterations()));
    state.counters["traffic_gui_core_share"] = traffic.mCoreShare / rounds;
    state.counters["traffic_frames_per_s"] = traffic.mFramesPerSecond / rounds;
    state.counters["traffic_divider_changes_per_s"] = traffic.mDividerChangesPerSecond / rounds;
    state.counters["traffic_recolourings_per_s"] = traffic.mRecolouringsPerSecond / rounds;
    state.counters["idle_gui_core_share"] = idle.mCoreShare / rounds;
    state.counters["idle_frames_per_s"] = idle.mFramesPerSecond / rounds;
}
BENCHMARK(BM_RoomsUnderDividerTraffic)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RunInTestNamespaceWithDisplay(argc, argv);
    std::printf("platform: %s\n",
        qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen, software scene graph"
                                               : "xcb on Xvfb, OpenGL through Mesa");
    return RunBenchmarksInWorld<sWorld, QGuiApplication>(argc, argv);
}
