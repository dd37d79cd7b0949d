// 200 meters on a page shown in a window (bar meters of both families, with a few chromatic and
// gain-reduction meters of both), each sent a level every 20 ms by the unit program (a separate
// process on the test network) whose meter objects send by themselves, half by stream, half by
// datagram. Beside it, in the same run, the same window with no traffic:
// - the GUI thread's share of a core (its CPU time over the wall time; goal: at most 25%), the
//   frames swapped per second against the display's rate, and the delay of a button press (a mouse
//   press posted to the window from another thread, at any moment of the GUI thread's frame cycle as
//   input comes, until the button's handler runs; goal: within one frame);
// - resident and heap memory sampled every second over a while (20 s, or ZUNET_BENCH_METERS_SECONDS),
//   which must stay flat;
// - the GUI thread stalled for 2 s while the levels keep coming: memory must stay bounded (levels
//   arriving faster than frames replace each other, they do not queue), and the first frame after
//   the stall must show the last levels the unit sent.
// ZUNET_BENCH_PACING=off, levels or window chooses what the window's cFramePacer holds while a
// frame is drawn ("pacing" counter 0, 1, 2), for before and after in the same binary.

#include "Quendle/Widgets/Indicator/FramePacer.h"
#include "Quendle/Widgets/Indicator/MeterClipItem.h"
#include "bench/BenchBoundWidgets.h"
#include "bench/BenchViews.h"
#include "bench/BenchWindow.h"
#include "tests/support/quendle/UnitMeterObjects.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace
{

using tClock = std::chrono::steady_clock;

constexpr int kWindowMs = 1500;
constexpr int kLevelMs = 20;
constexpr int kStallMs = 2000;
// The run the stall takes ends well inside it, so its last levels are known at the stall's end.
constexpr int kStallRounds = 80;

double ThreadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Turns the event loop for `ms` ms, sleeping while it has nothing to do (a spin would count as the
/// GUI thread's work).
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Processor seconds so far of this process's threads whose name starts with `name`.
double ThreadsSeconds(const QByteArray& name)
{
    double seconds = 0;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith(name))
            continue;
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            seconds += schedstat.readAll().split(' ').first().toDouble() / 1e9;
    }
    return seconds;
}

/// Resident and heap bytes in use now, in KiB; any thread.
struct sMemory {
    double mResidentKib = 0;
    double mHeapKib = 0;

    static sMemory Now()
    {
        sMemory memory;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            if (fields.size() > 1)
                memory.mResidentKib = fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
        }
        const struct mallinfo2 heap = ::mallinfo2();
        memory.mHeapKib = double(heap.uordblks + heap.hblkhd) / 1024.0;
        return memory;
    }
};

/// Memory sampled every 20 ms on a thread of its own while it lives: the GUI thread may be stalled.
class cMemorySamples
{
public:
    cMemorySamples()
        : mStart(tClock::now())
        , mThread([this] {
            std::unique_lock<std::mutex> locker(mMutex);
            while (!mDone) {
                mSamples.emplace_back(tClock::now() - mStart, sMemory::Now());
                mWake.wait_for(locker, std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~cMemorySamples() { Stop(); }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> locker(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }
    /// After Stop: the highest of each.
    sMemory Peak() const
    {
        sMemory peak;
        for (const auto& [at, memory] : mSamples) {
            peak.mResidentKib = std::max(peak.mResidentKib, memory.mResidentKib);
            peak.mHeapKib = std::max(peak.mHeapKib, memory.mHeapKib);
        }
        return peak;
    }
    /// After Stop: the first sample taken `ms` or more after the start, or the last.
    sMemory At(int ms) const
    {
        for (const auto& [at, memory] : mSamples) {
            if (at >= std::chrono::milliseconds(ms))
                return memory;
        }
        return mSamples.empty() ? sMemory() : mSamples.back().second;
    }
    sMemory Last() const { return mSamples.empty() ? sMemory() : mSamples.back().second; }

private:
    const tClock::time_point mStart;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::vector<std::pair<tClock::duration, sMemory>> mSamples;
    std::thread mThread;
};

/// Notes how long each press took from being posted to the button's handler.
class cProbe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void pressed()
    {
        const tClock::rep posted = mPosted.exchange(0);
        if (posted == 0)
            return;
        mDelays.push_back(
            std::chrono::duration<double, std::milli>(tClock::now() - tClock::time_point(tClock::duration(posted)))
                .count());
    }
    /// When the press on its way was posted; 0 when none is.
    std::atomic<tClock::rep> mPosted { 0 };
    /// GUI thread.
    std::vector<double> mDelays;
};

/// Posts a press (after a release) to the button every 50 to 60 ms from a thread of its own, as
/// input arrives whatever the GUI thread is doing, unless the last press is still on its way.
class cPresser
{
public:
    cPresser(QQuickWindow* window, cProbe& probe)
        : mThread([this, window, &probe] {
            const QPointF button(50, 675);
            const QPoint global = window->mapToGlobal(button.toPoint());
            std::unique_lock<std::mutex> locker(mMutex);
            for (int turn = 0; !mDone; ++turn) {
                mWake.wait_for(locker, std::chrono::milliseconds(50 + (turn * 7) % 11));
                if (mDone || probe.mPosted.load() != 0)
                    continue;
                QCoreApplication::postEvent(window,
                    new QMouseEvent(QEvent::MouseButtonRelease, button, button, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier));
                probe.mPosted = tClock::now().time_since_epoch().count();
                QCoreApplication::postEvent(window,
                    new QMouseEvent(QEvent::MouseButtonPress, button, button, global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier));
            }
            QCoreApplication::postEvent(window,
                new QMouseEvent(
                    QEvent::MouseButtonRelease, button, button, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        })
    {
    }
    ~cPresser()
    {
        {
            std::lock_guard<std::mutex> locker(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};

const char* const kButtonQml = R"(
import QtQuick 2.15

Rectangle {
    property QtObject probe: null
    x: 0
    y: 650
    width: 100
    height: 50
    color: "#3a7ca5"
    MouseArea {
        anchors.fill: parent
        onPressed: probe.pressed()
    }
}
)";

struct sFigures {
    double mCoreShare = 0;
    /// The scene graph's render thread, and Mesa's rasterising threads it hands frames to.
    double mRenderShare = 0;
    double mRasterShare = 0;
    double mPressMedianMs = 0;
    double mPressMaxMs = 0;
    double mFramesPerSecond = 0;
    double mLevelsPerSecond = 0;
    /// Wall time the GUI thread spent from its frame's animations to the end of the frame's
    /// synchronisation, mostly waiting for the render thread to take the sync.
    double mSyncShare = 0;
};

/// What the first frames after a stall showed.
struct sAfterStall {
    /// Frames synchronised after the stall until one showed every meter's last level; 0 when none
    /// did within a second.
    int mFramesUntilLatest = 0;
    double mFirstSyncMs = 0;
    double mFirstFrameMs = 0;
    double mLatestShownMs = 0;
    /// Views behind their widget's level in the first frame after the stall.
    int mViewsBehindAtFirstFrame = 0;
    /// Widgets whose level was not the unit's last at the first frame: levels the network lost or
    /// the unit had not sent yet.
    int mWidgetsNotAtLast = 0;
    sMemory mBefore;
    /// The highest during the stall, and from its end until the last levels were shown.
    sMemory mPeak;
    sMemory mPeakAfter;
    sMemory mAfter;
    /// Half a second into the stall (a frame in flight at its start has been drawn) and at its
    /// end: a queue of levels would grow in between.
    sMemory mAtHalfSecond;
    sMemory mAtEnd;
};

struct sWorld : sSignedInWorld, sViewWindow {
    std::unique_ptr<cRunnerConfig> mConfig;
    std::vector<sBenchMeter> mMeters;
    /// The level item of each meter's view that shows one (a chromatic meter's has none).
    std::vector<std::pair<const sBenchMeter*, QObject*>> mLevelItems;
    std::vector<std::unique_ptr<QQuickItem>> mViews;
    std::unique_ptr<QQuickItem> mButton;
    cProbe mProbe;
    std::atomic<long> mFrames { 0 };
    long mLevels = 0;
    double mDisplayHz = 0;
    bool mReady = false;

    // The stall's watch, on the render thread while the GUI thread waits.
    std::atomic<tClock::rep> mStallEnd { 0 };
    std::atomic<bool> mSyncAfterStall { false };
    std::atomic<int> mSyncsAfterStall { 0 };
    std::atomic<int> mLatestAtSync { 0 };
    std::atomic<int> mBehindAtFirstSync { -1 };
    std::atomic<int> mWidgetsNotAtLast { -1 };
    // The GUI thread's frame preparation: from its animations to the end of the synchronisation.
    std::atomic<tClock::rep> mAnimated { 0 };
    std::atomic<tClock::rep> mSyncTime { 0 };
    std::atomic<tClock::rep> mFirstSync { 0 };
    std::atomic<tClock::rep> mFirstSwap { 0 };
    std::atomic<tClock::rep> mLatestSwap { 0 };
    long mExpectedRound = -1;

    sWorld()
    {
        mConfig = std::make_unique<cRunnerConfig>(nullptr, mApplication.get(), mApplication.get());
        mApplication->mImages = mConfig.get();
        mViewsApplication.mConfig = mConfig.get();
        cRunnerLayout* layout = PrimaryUnitLayout(*mConfig);
        if (!layout)
            return;
        mMeters = AddMeters(*layout, *mConfig, kUnitMeters, 1, 0.0, 0.9);
        mConfig->setOnline();
        if (!WaitFor([&] { return MetersLinked(mMeters); }, 20000)) {
            std::fprintf(stderr, "meters not linked\n");
            return;
        }
        if (!MakeWindow(*mApplication))
            return;
        for (const sBenchMeter& meter : mMeters) {
            mViews.emplace_back(View(meter.mWidget, meter.mView));
            if (!mViews.back())
                return;
            if (meter.mHasLevel) {
                const bool reduction = qobject_cast<cZUNetGRMeterWidget*>(meter.mWidget) != nullptr;
                QObject* level = FindObject(
                    mViews.back().get(), reduction ? QStringLiteral("cover") : QStringLiteral("meterClip"));
                if (!level)
                    return;
                mLevelItems.emplace_back(&meter, level);
            }
            if (auto* bar = qobject_cast<cZUNetMeterBase*>(meter.mWidget))
                QObject::connect(bar, &cZUNetMeterBase::valueChanged, mWindow, [this] { ++mLevels; });
            else if (auto* reduction = qobject_cast<cZUNetGRMeterWidget*>(meter.mWidget))
                QObject::connect(reduction, &cZUNetGRMeterWidget::valueChanged, mWindow, [this] { ++mLevels; });
        }
        QQmlComponent button(mEngine.get());
        button.setData(kButtonQml, QUrl());
        mButton.reset(qobject_cast<QQuickItem*>(button.createWithInitialProperties(
            { { QStringLiteral("probe"), QVariant::fromValue<QObject*>(&mProbe) } })));
        if (!mButton)
            return;
        mButton->setParentItem(mWindow->contentItem());
        cFirstFrameWatch frame;
        frame.Watch(mWindow, nullptr);
        if (!WaitFor([&] { return frame.Swapped(); }, 20000))
            return;
        mDisplayHz = mWindow->screen() ? mWindow->screen()->refreshRate() : 0;
        QObject::connect(
            mWindow, &QQuickWindow::frameSwapped, mWindow, [this] { FrameSwapped(); }, Qt::DirectConnection);
        QObject::connect(
            mWindow, &QQuickWindow::beforeSynchronizing, mWindow,
            [this] {
                const tClock::rep end = mStallEnd.load();
                const tClock::rep now = tClock::now().time_since_epoch().count();
                mSyncAfterStall = end != 0 && now > end;
                if (mSyncAfterStall.load() && mFirstSync.load() == 0)
                    mFirstSync = now;
            },
            Qt::DirectConnection);
        QObject::connect(
            mWindow, &QQuickWindow::afterAnimating, mWindow,
            [this] { mAnimated = tClock::now().time_since_epoch().count(); }, Qt::DirectConnection);
        QObject::connect(
            mWindow, &QQuickWindow::afterSynchronizing, mWindow,
            [this] {
                const tClock::rep animated = mAnimated.exchange(0);
                if (animated != 0)
                    mSyncTime += tClock::now().time_since_epoch().count() - animated;
                Synchronized();
            },
            Qt::DirectConnection);
        mReady = true;
    }
    ~sWorld()
    {
        if (mUnit)
            mUnit->Command(QStringLiteral("meterrun 0"));
        mButton.reset();
        mViews.clear();
        delete mWindow;
        mWindow = nullptr;
        mEngine.reset();
        mConfig.reset();
        mApplication->mImages = nullptr;
    }

    bool Run(int periodMs, int rounds = 0)
    {
        mRunStarted = tClock::now();
        return mUnit->Command(QStringLiteral("meterrun %1 %2").arg(periodMs).arg(rounds));
    }
    /// Stops the unit's meters: the levels they sent per second since the run started, or -1.
    double StopRun()
    {
        const int rounds = mUnit->Ask(QStringLiteral("meterrun 0"), QStringLiteral("unit: meterrun rounds "));
        const double wall = std::chrono::duration<double>(tClock::now() - mRunStarted).count();
        return rounds < 0 ? -1 : double(rounds) * kUnitMeters / wall;
    }
    tClock::time_point mRunStarted;

    /// Render thread (or this one), while this thread waits: whether the views synchronised now
    /// show every meter's last level.
    void Synchronized()
    {
        if (!mSyncAfterStall.load() || mLatestAtSync.load() != 0)
            return;
        const int sync = ++mSyncsAfterStall;
        int behind = 0;
        int notAtLast = 0;
        for (const auto& [meter, item] : mLevelItems) {
            const double scale = item->property("levelScale").toDouble();
            const double shown = item->property("currentDb").toDouble();
            const double held = meter->mWidget->property("value").toDouble();
            // A level whose repaint waits for the frame being drawn is not in this one.
            auto* clip = qobject_cast<cMeterClipItem*>(item);
            behind += std::lround(held * scale) != std::lround(shown) || (clip && clip->LevelHeld()) ? 1 : 0;
            if (mExpectedRound >= 0)
                notAtLast += held != UnitMeterLevel(meter->mObject, mExpectedRound) ? 1 : 0;
        }
        if (sync == 1) {
            mBehindAtFirstSync = behind;
            mWidgetsNotAtLast = notAtLast;
        }
        if (behind == 0 && notAtLast == 0)
            mLatestAtSync = sync;
    }

    void FrameSwapped()
    {
        ++mFrames;
        if (!mSyncAfterStall.load())
            return;
        const tClock::rep now = tClock::now().time_since_epoch().count();
        if (mFirstSwap.load() == 0)
            mFirstSwap = now;
        if (mLatestAtSync.load() != 0 && mLatestSwap.load() == 0)
            mLatestSwap = now;
    }

    /// Runs the event loop for a while, pressing the button now and then.
    sFigures Measure(int windowMs = kWindowMs)
    {
        mProbe.mDelays.clear();
        mProbe.mPosted = 0;
        QEventLoop loop;
        QTimer::singleShot(windowMs, &loop, &QEventLoop::quit);
        const long framesBefore = mFrames.load();
        const long levelsBefore = mLevels;
        const tClock::rep syncBefore = mSyncTime.load();
        const double cpuBefore = ThreadSeconds();
        const double renderBefore = ThreadsSeconds("QSGRenderThread");
        const double rasterBefore = ThreadsSeconds("llvmpipe");
        const tClock::time_point start = tClock::now();
        auto presser = std::make_unique<cPresser>(mWindow, mProbe);
        loop.exec();
        presser.reset();
        const double wall = std::chrono::duration<double>(tClock::now() - start).count();
        sFigures figures;
        figures.mCoreShare = (ThreadSeconds() - cpuBefore) / wall;
        figures.mRenderShare = (ThreadsSeconds("QSGRenderThread") - renderBefore) / wall;
        figures.mRasterShare = (ThreadsSeconds("llvmpipe") - rasterBefore) / wall;
        figures.mFramesPerSecond = double(mFrames.load() - framesBefore) / wall;
        figures.mLevelsPerSecond = double(mLevels - levelsBefore) / wall;
        figures.mSyncShare
            = std::chrono::duration<double>(tClock::duration(mSyncTime.load() - syncBefore)).count() / wall;
        std::vector<double>& delays = mProbe.mDelays;
        std::sort(delays.begin(), delays.end());
        if (!delays.empty()) {
            figures.mPressMedianMs = delays[delays.size() / 2];
            figures.mPressMaxMs = delays.back();
        }
        return figures;
    }

    /// Stalls this thread for 2 s; with `traffic`, while the unit's meters send their last
    /// `kStallRounds` rounds (on top of a steady run before), then turns the event loop until a
    /// frame shows every meter's last level (a second at most).
    sAfterStall Stall(bool traffic)
    {
        sAfterStall after;
        if (traffic) {
            Run(kLevelMs);
            Idle(1000);
        }
        after.mBefore = sMemory::Now();
        mExpectedRound = traffic ? kStallRounds - 1 : -1;
        mSyncAfterStall = false;
        mSyncsAfterStall = 0;
        mLatestAtSync = 0;
        mBehindAtFirstSync = -1;
        mWidgetsNotAtLast = -1;
        mFirstSync = 0;
        mFirstSwap = 0;
        mLatestSwap = 0;
        {
            auto samples = std::make_unique<cMemorySamples>();
            if (traffic)
                Run(kLevelMs, kStallRounds);
            // The stall itself: this thread does nothing while the levels arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(kStallMs));
            const tClock::time_point end = tClock::now();
            mStallEnd = end.time_since_epoch().count();
            samples->Stop();
            after.mPeak = samples->Peak();
            after.mAtHalfSecond = samples->At(500);
            after.mAtEnd = samples->Last();
            samples = std::make_unique<cMemorySamples>();
            mWindow->update();
            WaitFor([&] { return mLatestSwap.load() != 0; }, 1000);
            samples->Stop();
            after.mPeakAfter = samples->Peak();
            after.mAfter = sMemory::Now();
            const auto since = [&](tClock::rep at) {
                return at == 0
                    ? -1.0
                    : std::chrono::duration<double, std::milli>(tClock::time_point(tClock::duration(at)) - end).count();
            };
            after.mFirstSyncMs = since(mFirstSync.load());
            after.mFirstFrameMs = since(mFirstSwap.load());
            after.mLatestShownMs = since(mLatestSwap.load());
        }
        mStallEnd = 0;
        after.mFramesUntilLatest = mLatestAtSync.load();
        after.mViewsBehindAtFirstFrame = mBehindAtFirstSync.load();
        after.mWidgetsNotAtLast = mWidgetsNotAtLast.load();
        if (traffic)
            Run(0);
        return after;
    }
};

sWorld* ReadyWorld(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    if (!world.mReady) {
        state.SkipWithError("meters not on line or window not shown");
        return nullptr;
    }
    return &world;
}

/// Each round measures a while without traffic and a while with it, so both see the same machine
/// load; the time reported is the traffic's GUI time per second of wall time.
void BM_200MetersAt50Hz(benchmark::State& state)
{
    sWorld* world = ReadyWorld(state);
    if (!world)
        return;
    sFigures idle;
    sFigures traffic;
    double levelsSent = 0;
    for (auto _ : state) {
        const sFigures quiet = world->Measure();
        if (!world->Run(kLevelMs)) {
            state.SkipWithError("unit's meters did not start");
            break;
        }
        // The first levels make their way through before the measuring starts.
        Idle(200);
        const sFigures busy = world->Measure();
        const double sent = world->StopRun();
        if (sent < 0) {
            state.SkipWithError("unit's meters did not stop");
            break;
        }
        levelsSent += sent;
        Idle(200);
        state.SetIterationTime(busy.mCoreShare);
        for (auto [sum, one] : { std::pair<sFigures*, const sFigures*> { &idle, &quiet }, { &traffic, &busy } }) {
            sum->mCoreShare += one->mCoreShare;
            sum->mRenderShare += one->mRenderShare;
            sum->mRasterShare += one->mRasterShare;
            sum->mSyncShare += one->mSyncShare;
            sum->mPressMedianMs += one->mPressMedianMs;
            sum->mPressMaxMs = std::max(sum->mPressMaxMs, one->mPressMaxMs);
            sum->mFramesPerSecond += one->mFramesPerSecond;
            sum->mLevelsPerSecond += one->mLevelsPerSecond;
        }
    }
    const double rounds = std::max(1.0, double(state.iterations()));
    state.counters["display_hz"] = world->mDisplayHz;
    state.counters["pacing"] = double(cFramePacer::Pacing());
    state.counters["traffic_gui_core_share"] = traffic.mCoreShare / rounds;
    state.counters["traffic_render_thread_core_share"] = traffic.mRenderShare / rounds;
    state.counters["traffic_gui_in_frame_sync_share"] = traffic.mSyncShare / rounds;
    state.counters["idle_gui_in_frame_sync_share"] = idle.mSyncShare / rounds;
    state.counters["traffic_raster_threads_core_share"] = traffic.mRasterShare / rounds;
    state.counters["traffic_frames_per_s"] = traffic.mFramesPerSecond / rounds;
    state.counters["traffic_press_ms"] = traffic.mPressMedianMs / rounds;
    state.counters["traffic_press_max_ms"] = traffic.mPressMaxMs;
    state.counters["traffic_levels_shown_per_s"] = traffic.mLevelsPerSecond / rounds;
    state.counters["traffic_levels_sent_per_s"] = levelsSent / rounds;
    state.counters["idle_gui_core_share"] = idle.mCoreShare / rounds;
    state.counters["idle_render_thread_core_share"] = idle.mRenderShare / rounds;
    state.counters["idle_frames_per_s"] = idle.mFramesPerSecond / rounds;
    state.counters["idle_press_ms"] = idle.mPressMedianMs / rounds;
    state.counters["idle_press_max_ms"] = idle.mPressMaxMs;
}
BENCHMARK(BM_200MetersAt50Hz)->Iterations(Rounds(3))->UseManualTime()->Unit(benchmark::kMillisecond);

/// Memory sampled every second over the while without traffic (a fifth of the traffic's, at least
/// 5 s) and over the while with it, after a warm-up second: the means of each while's first and last
/// tenth and its highest sample, and the traffic's GUI share over the whole while.
void BM_200MetersMemoryOverTime(benchmark::State& state)
{
    sWorld* world = ReadyWorld(state);
    if (!world)
        return;
    const int seconds = std::max(2,
        qEnvironmentVariableIntValue("ZUNET_BENCH_METERS_SECONDS") > 0
            ? qEnvironmentVariableIntValue("ZUNET_BENCH_METERS_SECONDS")
            : FullOrShort(20, 2));
    struct sSeries {
        /// Means of the first and the last tenth of the samples: single samples catch the
        /// renderer's passing buffers.
        sMemory mStart;
        sMemory mEnd;
        sMemory mMax;
        double mCoreShare = 0;
        double mLevelsPerSecond = 0;
    };
    auto sample = [&](int span) {
        sSeries series;
        Idle(1000);
        std::vector<sMemory> samples { sMemory::Now() };
        const long levelsBefore = world->mLevels;
        const double cpuBefore = ThreadSeconds();
        const tClock::time_point start = tClock::now();
        for (int second = 1; second < span; ++second) {
            Idle(1000);
            samples.push_back(sMemory::Now());
        }
        const double wall = std::chrono::duration<double>(tClock::now() - start).count();
        series.mCoreShare = (ThreadSeconds() - cpuBefore) / wall;
        series.mLevelsPerSecond = double(world->mLevels - levelsBefore) / wall;
        const std::size_t tenth = std::max<std::size_t>(1, samples.size() / 10);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            series.mMax.mResidentKib = std::max(series.mMax.mResidentKib, samples[i].mResidentKib);
            series.mMax.mHeapKib = std::max(series.mMax.mHeapKib, samples[i].mHeapKib);
            for (auto [sum, in] : { std::pair<sMemory*, bool> { &series.mStart, i < tenth },
                     { &series.mEnd, i >= samples.size() - tenth } }) {
                if (in) {
                    sum->mResidentKib += samples[i].mResidentKib / double(tenth);
                    sum->mHeapKib += samples[i].mHeapKib / double(tenth);
                }
            }
        }
        return series;
    };
    sSeries idle;
    sSeries traffic;
    double levelsSent = 0;
    for (auto _ : state) {
        idle = sample(std::max(FullOrShort(5, 2), seconds / 5));
        if (!world->Run(kLevelMs)) {
            state.SkipWithError("unit's meters did not start");
            break;
        }
        traffic = sample(seconds);
        levelsSent = world->StopRun();
        state.SetIterationTime(traffic.mCoreShare);
    }
    state.counters["seconds"] = seconds;
    state.counters["traffic_gui_core_share"] = traffic.mCoreShare;
    state.counters["traffic_levels_shown_per_s"] = traffic.mLevelsPerSecond;
    state.counters["traffic_levels_sent_per_s"] = levelsSent;
    state.counters["traffic_rss_start_kib"] = traffic.mStart.mResidentKib;
    state.counters["traffic_rss_end_kib"] = traffic.mEnd.mResidentKib;
    state.counters["traffic_rss_max_kib"] = traffic.mMax.mResidentKib;
    state.counters["traffic_heap_start_kib"] = traffic.mStart.mHeapKib;
    state.counters["traffic_heap_end_kib"] = traffic.mEnd.mHeapKib;
    state.counters["traffic_heap_max_kib"] = traffic.mMax.mHeapKib;
    state.counters["traffic_rss_growth_kib"] = traffic.mEnd.mResidentKib - traffic.mStart.mResidentKib;
    state.counters["traffic_heap_growth_kib"] = traffic.mEnd.mHeapKib - traffic.mStart.mHeapKib;
    state.counters["idle_rss_growth_kib"] = idle.mEnd.mResidentKib - idle.mStart.mResidentKib;
    state.counters["idle_heap_growth_kib"] = idle.mEnd.mHeapKib - idle.mStart.mHeapKib;
    state.counters["idle_heap_max_over_start_kib"] = idle.mMax.mHeapKib - idle.mStart.mHeapKib;
}
BENCHMARK(BM_200MetersMemoryOverTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The GUI thread stalled for 2 s without traffic, then again while the levels keep coming: how far
/// memory rose during each stall over its level before it, and how soon after the traffic's stall a
/// frame showed every meter's last level. The time reported is that delay.
void BM_200MetersAcrossA2sGuiStall(benchmark::State& state)
{
    sWorld* world = ReadyWorld(state);
    if (!world)
        return;
    sAfterStall quiet;
    sAfterStall busy;
    for (auto _ : state) {
        quiet = world->Stall(false);
        busy = world->Stall(true);
        if (busy.mFramesUntilLatest == 0) {
            state.SkipWithError("no frame showed the last levels within a second of the stall");
            break;
        }
        state.SetIterationTime(busy.mLatestShownMs / 1000);
    }
    state.counters["display_frame_ms"] = world->mDisplayHz > 0 ? 1000 / world->mDisplayHz : 0;
    state.counters["stall_levels_sent"] = double(kStallRounds) * kUnitMeters;
    state.counters["stall_heap_growth_kib"] = busy.mAtEnd.mHeapKib - busy.mAtHalfSecond.mHeapKib;
    state.counters["stall_rss_growth_kib"] = busy.mAtEnd.mResidentKib - busy.mAtHalfSecond.mResidentKib;
    state.counters["idle_stall_heap_growth_kib"] = quiet.mAtEnd.mHeapKib - quiet.mAtHalfSecond.mHeapKib;
    state.counters["stall_rss_rise_kib"] = busy.mPeak.mResidentKib - busy.mBefore.mResidentKib;
    state.counters["stall_heap_rise_kib"] = busy.mPeak.mHeapKib - busy.mBefore.mHeapKib;
    state.counters["stall_end_heap_rise_kib"] = busy.mPeakAfter.mHeapKib - busy.mBefore.mHeapKib;
    state.counters["stall_heap_after_kib"] = busy.mAfter.mHeapKib - busy.mBefore.mHeapKib;
    state.counters["idle_stall_rss_rise_kib"] = quiet.mPeak.mResidentKib - quiet.mBefore.mResidentKib;
    state.counters["idle_stall_heap_rise_kib"] = quiet.mPeak.mHeapKib - quiet.mBefore.mHeapKib;
    state.counters["idle_stall_end_heap_rise_kib"] = quiet.mPeakAfter.mHeapKib - quiet.mBefore.mHeapKib;
    state.counters["idle_first_sync_after_stall_ms"] = quiet.mFirstSyncMs;
    state.counters["idle_first_frame_after_stall_ms"] = quiet.mFirstFrameMs;
    state.counters["first_sync_after_stall_ms"] = busy.mFirstSyncMs;
    state.counters["first_frame_after_stall_ms"] = busy.mFirstFrameMs;
    state.counters["last_levels_shown_after_stall_ms"] = busy.mLatestShownMs;
    state.counters["frames_until_last_levels"] = busy.mFramesUntilLatest;
    state.counters["views_behind_at_first_frame"] = busy.mViewsBehindAtFirstFrame;
    state.counters["widgets_not_at_last_level"] = busy.mWidgetsNotAtLast;
}
BENCHMARK(BM_200MetersAcrossA2sGuiStall)->Iterations(Rounds(2))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RunInTestNamespaceWithDisplay(argc, argv);
    PrintDisplayPlatform();
    if (qEnvironmentVariableIsSet("ZUNET_BENCH_PACING")
        && !cFramePacer::SetPacingNamed(qgetenv("ZUNET_BENCH_PACING"))) {
        std::fprintf(stderr, "ZUNET_BENCH_PACING is off, levels or window\n");
        return 1;
    }
    return RunBenchmarksInWorld<sWorld, QGuiApplication>(argc, argv);
}

#include "bench_meters.moc"
