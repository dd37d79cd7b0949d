// Control latency from and to the controls' QML views, with the unit program (a process of its own on
// the test network) between them, beside the object round trip of the network benchmark (a message
// to the "Echo" object of zunet_test_unit, another process on the same network, and back) measured
// turn by turn in the same run:
// - a button: a mouse press and release posted to the window over the view of a large-family mute
//   button, until the view of a second-family button bound to the same mute shows the unit's change;
// - a fader: a mouse drag step over the view of a large-family fader, until the unit's gain change
//   reaches a plain object of this process linked to the same gain ("drag to unit"); and a gain the
//   unit takes (sent to it by that object) until the knob of a second-family fader's view moves
//   there ("unit to knob"). Both ways are one object round trip plus what the widgets and views add.
//   Then the same while 200 more faders, each with its view, are moved by the unit at 50 Hz, and
//   while 200 meters of both families, each with its view, are sent a level by the unit at 50 Hz.
// Medians and 99th percentiles over 1,000 presses or moves; each change is timed where it lands (on
// the network thread or in the view's property notification), not when the benchmark next looks.
// Goal: a press or move costs at most one round trip plus 1 ms. Beside each, the GUI thread's share
// of the wall time from a frame's animations to the end of its synchronisation (mostly waiting for
// the render thread to take the sync) and its longest such wait. ZUNET_BENCH_PACING=off, levels or
// window chooses what the window's cFramePacer holds while a frame is drawn ("pacing" counter 0,
// 1, 2), for before and after in the same binary.

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/Control/ButtonWidgetTarvo.h"
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"
#include "Quendle/Widgets/Control/FaderWidgetTarvo.h"
#include "Quendle/Widgets/Control/FaderWidgetVespril.h"
#include "Quendle/Widgets/Control/LevelLaw.h"
#include "Quendle/Widgets/Indicator/FramePacer.h"
#include "Quendle/Widgets/WidgetsQml.h"
#include "ZUNet/Core/NetObject.h"
#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/Core/ZUNetMethods.h"
#include "bench/BenchBoundWidgets.h"
#include "bench/BenchUnitProcess.h"
#include "bench/BenchViews.h"
#include "bench/BenchWidgetPair.h"
#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using tClock = std::chrono::steady_clock;

const char* const kEchoAddress = "127.0.0.3";
constexpr int kLoadFaders = 200;
constexpr int kPulseMs = 20;
// The two fader positions the unit's pulse gives every gain; the measured changes use others.
constexpr int kPulseLow = 100;
constexpr int kPulseHigh = 150;

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(tClock::now().time_since_epoch()).count();
}

double MicrosecondsSince(std::int64_t start, std::int64_t end)
{
    return double(end - start) / 1000.0;
}

/// This process's end of the object round trip: notes when each reply arrives (network thread).
class cEchoSink : public cNetObject
{
public:
    cEchoSink()
        : cNetObject("bench echo sink", 1)
    {
    }
    ~cEchoSink() override { Unregister(); }
    void EntrypointMessage(cZUNetMessage& message) override
    {
        if (message.mMethod == M_REPLY_OK && message.mLength >= 2)
            mFound = message.GetDataBufferUWORD(0);
        else if (message.mMethod < PARAMETER_BASE) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        mArrivedAt = Now();
        ++mReplies;
    }
    std::atomic<long> mReplies { 0 };
    std::atomic<std::int64_t> mArrivedAt { 0 };
    std::atomic<UWORD> mFound { ZUNET_NO_HANDLE };
};

/// A plain object of this process linked both ways to a gain of the unit: notes when each gain
/// arrives (network thread), and makes the unit take a gain.
class cGainProbe : public cNetObject
{
public:
    cGainProbe()
        : cNetObject("bench gain probe", 1)
        , mArrivedAt(0x10000)
    {
    }
    ~cGainProbe() override { Unregister(); }
    void EntrypointMessage(cZUNetMessage& message) override
    {
        if (message.mMethod != PARAMETER_BASE) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        if (message.mLength < 2)
            return;
        const UWORD code = message.GetDataBufferUWORD(0);
        mArrivedAt[code] = Now();
        mLast = code;
    }
    /// When `code` last arrived.
    std::int64_t ArrivedAt(UWORD code) const { return mArrivedAt[code]; }
    /// Sends the gain to the unit's object, as a driver does.
    void Send(UWORD code)
    {
        cZUNetMessage change(2);
        change.SetDataBufferUWORD(code, 0);
        change.SetAddress(ZUNET_LOCAL_CONNECTION, mHandle, mHandle, PARAMETER_BASE);
        SyscallMessagesPollLock();
        mLast = code;
        InformOtherObjects(change);
        SyscallMessagesPollUnLock();
    }
    /// The gain the unit last held, as far as this object knows: the last sent either way.
    std::atomic<UWORD> mLast { cZUNetUWORDDriver::NO_VALUE };

private:
    std::vector<std::atomic<std::int64_t>> mArrivedAt;
};

/// Notes when a view's property first holds the value waited for, from its change notification.
class cPropertyWatch : public QObject
{
    Q_OBJECT
public:
    cPropertyWatch(QObject* item, const char* property)
        : mProperty(item, QString::fromLatin1(property))
    {
        mProperty.connectNotifySignal(this, SLOT(Changed()));
    }
    void Await(const QVariant& value)
    {
        mAwaited = value;
        mSeenAt = 0;
        Changed();
    }
    std::int64_t mSeenAt = 0;

private Q_SLOTS:
    void Changed()
    {
        if (mSeenAt == 0 && mAwaited.isValid() && mProperty.read() == mAwaited)
            mSeenAt = Now();
    }

private:
    QQmlProperty mProperty;
    QVariant mAwaited;
};

/// The GUI thread's time from each frame's animations to the end of its synchronisation, while it
/// lives.
class cSyncWatch
{
public:
    explicit cSyncWatch(QQuickWindow* window)
        : mStart(Now())
    {
        mConnections << QObject::connect(
            window, &QQuickWindow::afterAnimating, window,
            [this] {
                mAnimated = Now();
                ++mStarted;
            },
            Qt::DirectConnection);
        // On the render thread, while the GUI thread waits.
        mConnections << QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window,
            [this] {
                ++mEnded;
                const std::int64_t animated = mAnimated.exchange(0);
                if (animated == 0)
                    return;
                const std::int64_t spent = Now() - animated;
                mSpent += spent;
                if (spent > mLongest)
                    mLongest = spent;
            },
            Qt::DirectConnection);
    }
    ~cSyncWatch()
    {
        for (const QMetaObject::Connection& connection : qAsConst(mConnections))
            QObject::disconnect(connection);
    }
    double Share() const { return double(mSpent.load()) / double(std::max<std::int64_t>(1, Now() - mStart)); }
    double LongestUs() const { return double(mLongest.load()) / 1000.0; }
    /// Synchronisations begun and ended so far: a wait from one mark to another overlapped a
    /// synchronisation when the two differ.
    std::pair<long, long> Mark() const { return { mStarted.load(), mEnded.load() }; }

private:
    const std::int64_t mStart;
    QList<QMetaObject::Connection> mConnections;
    std::atomic<std::int64_t> mAnimated { 0 };
    std::atomic<std::int64_t> mSpent { 0 };
    std::atomic<std::int64_t> mLongest { 0 };
    std::atomic<long> mStarted { 0 };
    std::atomic<long> mEnded { 0 };
};

/// The unit program and the runner signed in to it (as for the other control benchmarks), the
/// network benchmark's unit program beside it, and a window with an engine for the views.
struct sWorld : sSignedInWorld, sViewWindow {
    QProcess mEchoUnit;
    std::unique_ptr<cEchoSink> mSink;
    UWORD mEchoConnection = ZUNET_NO_CONNECTION;
    UWORD mEcho = ZUNET_NO_HANDLE;

    sWorld()
    {
        if (!StartUnitProcess(mEchoUnit, QStringLiteral(ZUNET_TEST_UNIT),
                { QStringLiteral("--listen"), QString::fromLatin1(kEchoAddress) }))
            return;
        mSink = std::make_unique<cEchoSink>();
        mEchoConnection = NetworkFindConnection(kEchoAddress);
        if (mEchoConnection == ZUNET_NO_CONNECTION)
            return;
        const char name[] = "Echo";
        cZUNetMessage find(UWORD(sizeof(name)));
        find.SetDataBufferString(name, 0);
        find.SetAddress(mEchoConnection, ZUNET_REGISTRY_HANDLE, mSink->GetHandle(), M_REG_FIND_OBJECT);
        SyscallSendMessage(find);
        if (!WaitFor([&] { return mSink->mFound.load() != ZUNET_NO_HANDLE; }, 10000))
            return;
        mEcho = mSink->mFound;
        MakeWindow(*mApplication);
    }
    ~sWorld()
    {
        delete mWindow;
        mWindow = nullptr;
        mEngine.reset();
        mSink.reset();
        if (mEchoUnit.state() != QProcess::NotRunning) {
            mEchoUnit.closeWriteChannel();
            if (!mEchoUnit.waitForFinished(10000))
                mEchoUnit.kill();
        }
    }

    bool Ready() const { return mWindow && mEcho != ZUNET_NO_HANDLE; }

    /// One object round trip to the echo object and back, in microseconds; negative when lost.
    double EchoRoundTrip()
    {
        cZUNetMessage message(16);
        message.SetAddress(mEchoConnection, mEcho, mSink->GetHandle(), PARAMETER_BASE);
        const long replies = mSink->mReplies;
        const std::int64_t start = Now();
        SyscallSendMessage(message);
        if (!Spin([&] { return mSink->mReplies > replies; }))
            return -1;
        return MicrosecondsSince(start, mSink->mArrivedAt);
    }
};

/// A new layout of `config` holding a widget of each class loaded from its own element.
template <class tFirst, class tSecond>
std::pair<tFirst*, tSecond*> AddTwo(cRunnerConfig& config, const QString& first, const QString& second)
{
    cRunnerLayout* layout = PrimaryUnitLayout(config);
    if (!layout)
        return { nullptr, nullptr };
    auto* a = new tFirst(1, layout, config);
    auto* b = new tSecond(2, layout, config);
    AddLoaded(*layout, { a }, first);
    AddLoaded(*layout, { b }, second);
    return { a, b };
}

void SetFigures(
    benchmark::State& state, const std::string& change, std::vector<double>& changes, std::vector<double>& trips)
{
    SetOverRoundTrip(state, change, changes, trips);
    // Named for what they are beside: the network benchmark's object round trip.
    state.counters["echo_round_trip_p50_us"] = state.counters["round_trip_p50_us"];
    state.counters["echo_round_trip_p99_us"] = state.counters["round_trip_p99_us"];
    state.counters.erase("round_trip_p50_us");
    state.counters.erase("round_trip_p99_us");
}

void BM_ViewPressBesideRoundTrip(benchmark::State& state)
{
    sWorld& world = World<sWorld>();
    if (!world.Ready()) {
        state.SkipWithError("world not ready");
        return;
    }
    cRunnerConfig config(nullptr, world.mApplication.get(), world.mApplication.get());
    world.mApplication->mImages = &config;
    world.mViewsApplication.mConfig = &config;
    const auto pair = AddTwo<cZUNetButtonWidgetTarvo, cZUNetButtonWidgetVespril>(config,
        QStringLiteral("<Widget id=\"1\" type=\"b\" x=\"0\" y=\"0\" width=\"0.2\" height=\"0.2\" unitId=\"1\" "
                       "function=\"mute\" channelType=\"ip\"/>"),
        QStringLiteral("<Widget id=\"2\" type=\"b\" x=\"0.5\" y=\"0\" width=\"0.2\" height=\"0.2\" unitId=\"1\" "
                       "function=\"mute\" channelType=\"ip\"/>"));
    if (!pair.first) {
        state.SkipWithError("configuration refused");
        return;
    }
    auto* press = pair.first;
    auto* shown = pair.second;
    config.setOnline();
    if (!Spin([&] { return press->Links().size() == 1 && shown->Links().size() == 1 && !gSystemBuilder->IsBusy(); })) {
        state.SkipWithError("buttons not linked");
        return;
    }
    std::unique_ptr<QQuickItem> pressView(world.View(press, "ZUNetButton.qml"));
    std::unique_ptr<QQuickItem> shownView(world.View(shown, "ZUNetButton.qml"));
    if (!pressView || !shownView || !Spin([&] { return pressView->width() > 0 && !press->disabled(); })) {
        state.SkipWithError("views not made");
        return;
    }
    cPropertyWatch watch(shownView.get(), "value");
    const QPointF centre = pressView->mapToScene(QPointF(pressView->width() / 2, pressView->height() / 2));
    auto click = [&] {
        world.SendMouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
        world.SendMouse(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    };
    // The first change through both links tells them apart from the linking.
    click();
    if (!Spin([&] { return shownView->property("value").toBool() == press->value(); })) {
        state.SkipWithError("press not passed on by the unit");
        return;
    }

    std::vector<double> presses;
    std::vector<double> trips;
    for (auto _ : state) {
        watch.Await(!press->value());
        const std::int64_t start = Now();
        click();
        const bool seen = Spin([&] { return watch.mSeenAt != 0; });
        presses.push_back(MicrosecondsSince(start, watch.mSeenAt));
        const double trip = world.EchoRoundTrip();
        trips.push_back(trip);
        if (!seen || trip < 0) {
            state.SkipWithError("a change was lost");
            break;
        }
    }
    SetFigures(state, "press", presses, trips);
    pressView.reset();
    shownView.reset();
    config.SetOffline();
    world.mApplication->mImages = nullptr;
}
BENCHMARK(BM_ViewPressBesideRoundTrip)->Iterations(Rounds(1000, 50))->Unit(benchmark::kMicrosecond)->UseRealTime();

/// What else the page shows while the faders are timed.
enum class eLoad {
    None,
    /// 200 more faders with views, moved by the unit at 50 Hz.
    Faders,
    /// 200 meters of both families with views, each sent a level by the unit at 50 Hz.
    Meters,
};

/// Fader views both ways, beside the round trip, with the page's `load`.
void FaderViews(benchmark::State& state, eLoad load)
{
    sWorld& world = World<sWorld>();
    if (!world.Ready()) {
        state.SkipWithError("world not ready");
        return;
    }
    cRunnerConfig config(nullptr, world.mApplication.get(), world.mApplication.get());
    world.mApplication->mImages = &config;
    world.mViewsApplication.mConfig = &config;
    const auto pair = AddTwo<cZUNetFaderWidgetTarvo, cZUNetFaderWidgetVespril>(config,
        QStringLiteral("<Widget id=\"1\" type=\"f\" x=\"0\" y=\"0\" width=\"0.05\" height=\"0.8\" unitId=\"1\" "
                       "levelType=\"mainlevel\" channelType=\"ip\" showFaderScale=\"off\"/>"),
        QStringLiteral("<Widget id=\"2\" type=\"f\" x=\"0.06\" y=\"0\" width=\"0.05\" height=\"0.8\" unitId=\"1\" "
                       "levelType=\"mainlevel\" channelType=\"ip\" showFaderScale=\"off\"/>"));
    if (!pair.first) {
        state.SkipWithError("configuration refused");
        return;
    }
    auto* moved = pair.first;
    auto* shown = pair.second;
    // The load: more faders on the same page, bound to gains 1 to 200, each in a small view.
    std::vector<cWidget*> loadFaders;
    std::vector<sBenchMeter> meters;
    if (load == eLoad::Meters)
        meters = AddMeters(*qobject_cast<cRunnerLayout*>(moved->parent()), config, kUnitMeters, 10, 0.85, 0.15);
    if (load == eLoad::Faders) {
        auto* layout = qobject_cast<cRunnerLayout*>(moved->parent());
        for (int i = 0; i < kLoadFaders; ++i) {
            auto* fader = new cZUNetFaderWidgetTarvo(10 + i, layout, config);
            AddLoaded(*layout, { fader },
                QStringLiteral("<Widget id=\"%1\" type=\"f\" x=\"%2\" y=\"%3\" width=\"0.0075\" height=\"0.1\" "
                               "unitId=\"1\" levelType=\"mainlevel\" channelType=\"ip\" channelNumber=\"%4\" "
                               "showFaderScale=\"off\"/>")
                    .arg(10 + i)
                    .arg(0.12 + 0.0085 * (i % 100))
                    .arg(0.1 + 0.12 * (i / 100))
                    .arg(i + 2));
            loadFaders.push_back(fader);
        }
    }
    config.setOnline();
    auto linked = [&] {
        if (moved->Links().size() != 1 || shown->Links().size() != 1 || gSystemBuilder->IsBusy())
            return false;
        for (cWidget* fader : loadFaders) {
            if (static_cast<cZUNetFaderWidget*>(fader)->Links().size() != 1)
                return false;
        }
        return MetersLinked(meters);
    };
    if (!Spin(linked) || shown->NamesAndParameters().empty()) {
        state.SkipWithError("faders not linked");
        return;
    }
    cGainProbe probe;
    {
        const auto& gain = shown->NamesAndParameters().front();
        const cWidgetBatch::cLock locker;
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand::Make(gain.first.c_str(), gain.second, probe.GetName(), PARAMETER_BASE, true),
            true);
    }
    if (!Spin([&] { return probe.mLast.load() != cZUNetUWORDDriver::NO_VALUE && !gSystemBuilder->IsBusy(); })) {
        state.SkipWithError("probe not linked");
        return;
    }
    std::unique_ptr<QQuickItem> movedView(world.View(moved, "ZUNetFader.qml"));
    std::unique_ptr<QQuickItem> shownView(world.View(shown, "ZUNetFader.qml"));
    std::vector<std::unique_ptr<QQuickItem>> loadViews;
    for (cWidget* fader : loadFaders)
        loadViews.emplace_back(world.View(fader, "ZUNetFader.qml"));
    for (const sBenchMeter& meter : meters)
        loadViews.emplace_back(world.View(meter.mWidget, meter.mView));
    auto* area = movedView ? movedView->findChild<QQuickItem*>(QStringLiteral("touchArea")) : nullptr;
    if (!area || !shownView || !Spin([&] { return area->height() > 100 && !moved->disabled(); })) {
        state.SkipWithError("views not made");
        return;
    }
    if (load == eLoad::Faders
        && !world.mUnit->Command(QStringLiteral("pulse %1 %2 %3")
                                     .arg(kPulseMs)
                                     .arg(cFaderLookup::kFaderLawTable[kPulseLow])
                                     .arg(cFaderLookup::kFaderLawTable[kPulseHigh]))) {
        state.SkipWithError("unit did not pulse");
        return;
    }
    if (load == eLoad::Meters && !world.mUnit->Command(QStringLiteral("meterrun %1").arg(kPulseMs))) {
        state.SkipWithError("unit's meters did not start");
        return;
    }

    cPropertyWatch knob(shownView.get(), "value");
    auto syncs = std::make_unique<cSyncWatch>(world.mWindow);
    const QPointF grip = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    world.SendMouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    std::vector<double> drags;
    std::vector<double> knobs;
    // The same, apart by whether the GUI thread was in a frame's synchronisation during the wait.
    std::vector<double> knobsBesideSync;
    std::vector<double> knobsClearOfSync;
    std::vector<double> trips;
    int step = 0;
    QStringList history;
    int unchanged = 0;
    int crossed = 0;
    // The gain the unit took in the step before: its passing on to the dragged fader can cross the
    // drag on the wire and land in the driver just after the drag wrote its own.
    UWORD unitsLast = 0;
    int overtaken = 0;
    for (auto _ : state) {
        // A drag step of 12 px up or down the track from the grip.
        const UWORD before = moved->LevelDriver()->Value();
        const std::int64_t start = Now();
        world.SendMouse(QEvent::MouseMove, grip + QPointF(0, (step % 2) ? 12 : -12), Qt::LeftButton);
        const UWORD code = moved->LevelDriver()->Value();
        const UWORD lastAtDrag = probe.mLast;
        bool seen = true;
        // A gain the unit holds already is not passed on: such a step is counted apart.
        if (code == unitsLast && code != before && code != lastAtDrag) {
            ++crossed;
        } else if (code != before && code != lastAtDrag) {
            // Only this code, arriving after the step, counts: the pulse passes on its own two.
            seen = Spin([&] { return probe.ArrivedAt(code) > start; });
            drags.push_back(MicrosecondsSince(start, probe.ArrivedAt(code)));
        } else {
            ++unchanged;
        }

        // A gain the unit takes, neither the one it holds nor the one the knob shows, until the
        // other view's knob shows it.
        UWORD unitCode = 0;
        for (int index = 60; index <= 62; ++index) {
            unitCode = cFaderLookup::kFaderLawTable[index];
            if (unitCode != probe.mLast
                && sLevelLaw::Of(*shown).PositionOf(unitCode) != shownView->property("value").toDouble())
                break;
        }
        unitsLast = unitCode;
        knob.Await(sLevelLaw::Of(*shown).PositionOf(unitCode));
        const auto markAtSend = syncs->Mark();
        const bool inSyncAtSend = markAtSend.first != markAtSend.second;
        const std::int64_t sent = Now();
        probe.Send(unitCode);
        // Under the pulse the unit may take its next gain before the view has shown this one; the
        // view then shows the later one only, as it should, and the sample is counted apart.
        bool shownThere = true;
        if (load == eLoad::Faders) {
            QElapsedTimer waited;
            waited.start();
            while (knob.mSeenAt == 0 && waited.elapsed() < 2 * kPulseMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (knob.mSeenAt == 0)
                ++overtaken;
        } else {
            shownThere = Spin([&] { return knob.mSeenAt != 0; });
        }
        if (knob.mSeenAt >= sent) {
            knobs.push_back(MicrosecondsSince(sent, knob.mSeenAt));
            const bool besideSync = inSyncAtSend || syncs->Mark() != markAtSend;
            (besideSync ? knobsBesideSync : knobsClearOfSync).push_back(knobs.back());
        }

        const double trip = world.EchoRoundTrip();
        trips.push_back(trip);
        ++step;
        // What the last steps did, for a lost one's report.
        history.push_back(QStringLiteral("step %1: before %2 code %3 unit's last %4, unit took %5, moved fader %6, "
                                         "unit's last %7")
                              .arg(step)
                              .arg(before)
                              .arg(code)
                              .arg(lastAtDrag)
                              .arg(unitCode)
                              .arg(moved->LevelDriver()->Value())
                              .arg(probe.mLast.load()));
        if (history.size() > 4)
            history.removeFirst();
        if (!seen || !shownThere || trip < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(history.join(QLatin1Char('\n'))));
            std::fprintf(stderr,
                "step %d: drag's gain %s (before %u, code %u, the unit's last %u, last arrived %.0f us after the "
                "step), unit's gain %u %s (view %g, moved fader %u), round trip %s\n",
                step, seen ? "passed on" : "lost", unsigned(before), unsigned(code), unsigned(lastAtDrag),
                MicrosecondsSince(start, probe.ArrivedAt(code)), unsigned(unitCode), shownThere ? "shown" : "not shown",
                shownView->property("value").toDouble(), unsigned(moved->LevelDriver()->Value()),
                trip < 0 ? "lost" : "made");
            state.SkipWithError("a change was lost");
            break;
        }
    }
    world.SendMouse(QEvent::MouseButtonRelease, grip, Qt::NoButton);
    state.counters["gui_in_frame_sync_share"] = syncs->Share();
    state.counters["unit_to_knob_beside_sync_count"] = double(knobsBesideSync.size());
    state.counters["unit_to_knob_beside_sync_p99_us"] = Percentile(knobsBesideSync, 99);
    state.counters["unit_to_knob_clear_of_sync_p99_us"] = Percentile(knobsClearOfSync, 99);
    state.counters["gui_in_frame_sync_max_us"] = syncs->LongestUs();
    state.counters["pacing"] = double(cFramePacer::Pacing());
    syncs.reset();
    if (load == eLoad::Faders)
        world.mUnit->Command(QStringLiteral("pulse 0 0 0"));
    if (load == eLoad::Meters)
        world.mUnit->Command(QStringLiteral("meterrun 0"));
    std::vector<double> tripsCopy = trips;
    SetFigures(state, "drag_to_unit", drags, trips);
    const double knobMedian = Percentile(knobs, 50);
    const double knobP99 = Percentile(knobs, 99);
    state.counters["unit_to_knob_p50_us"] = knobMedian;
    state.counters["unit_to_knob_p99_us"] = knobP99;
    state.counters["unit_to_knob_p50_over_round_trip_us"] = knobMedian - Percentile(tripsCopy, 50);
    state.counters["unit_to_knob_p99_over_round_trip_us"] = knobP99 - Percentile(tripsCopy, 99);
    state.counters["drag_steps_without_new_gain"] = unchanged;
    state.counters["drag_steps_crossed_by_the_units_gain"] = crossed;
    state.counters["unit_gains_overtaken_before_shown"] = overtaken;
    {
        const auto& gain = shown->NamesAndParameters().front();
        const cWidgetBatch::cLock locker;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand::Make(gain.first.c_str(), gain.second,
                                                 probe.GetName(), PARAMETER_BASE, true, true),
            true);
    }
    Spin([&] { return !gSystemBuilder->IsBusy() && gSystemBuilder->GetQueued() == 0; });
    loadViews.clear();
    movedView.reset();
    shownView.reset();
    config.SetOffline();
    world.mApplication->mImages = nullptr;
}

void BM_FaderViewsBesideRoundTrip(benchmark::State& state)
{
    FaderViews(state, eLoad::None);
}
BENCHMARK(BM_FaderViewsBesideRoundTrip)->Iterations(Rounds(1000, 50))->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FaderViewsWhile200FadersMoveAt50Hz(benchmark::State& state)
{
    FaderViews(state, eLoad::Faders);
}
BENCHMARK(BM_FaderViewsWhile200FadersMoveAt50Hz)
    ->Iterations(Rounds(1000, 50))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_FaderViewsWhile200MetersUpdateAt50Hz(benchmark::State& state)
{
    FaderViews(state, eLoad::Meters);
}
BENCHMARK(BM_FaderViewsWhile200MetersUpdateAt50Hz)
    ->Iterations(Rounds(1000, 50))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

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

#include "bench_control_views.moc"
