// Start of the runner to the first frame of its login page: each round starts the real program
// entry with the real main.qml as a fresh process and times it from the start of the process until
// the first frame that shows the login page was swapped to the screen. Beside it, in the same
// rounds, a bare window (a minimal Window {}) started the same way through the same entry in the
// same program, until its first frame. Goal: at most 1.5x the bare window, and under one second.
// A third start in each round shows the login page alone in a window of the same kind, without
// menus, other pages or page machine: what the first frame cannot do without; a fourth an empty
// window of the controls' kind (ApplicationWindow, which loads Qt Quick Controls and its style):
// what the login page costs beyond the module its fields and boxes come from; a fifth a bare window
// of the runner's size, which the display and the rasteriser pay for by its pixels alone; a sixth a
// plain window of that size drawing one of each kind of thing the login page draws (a gradient, a
// rounded rectangle, an image, a text: the same shader programs) without Qt Quick Controls: what
// the first frame of any such page costs, whatever it is made of.
// Every round starts each kind once, the first kind moving on by one each round, so that no kind
// always follows the same other; each start waits for the display to settle from the last. A
// start reports its phases: the program loaded, the application object made, the QML loaded, the
// window shown and exposed, the scene graph's context made, the first frame synchronised, rendered
// and swapped; the run prints each kind's phases as medians with their spread, so that a difference
// is located, and the counters give the medians and the spread of the per-round factors.
// BENCH_START_BEFORE names another build of this benchmark: its runner and login page alone are
// then started in the same rounds, for a before and after measured side by side.
// Settings and caches are fresh for the run; a round before the timed ones warms them, as a
// second start of the program finds them.

#include "Quendle/Runner/ApplicationMain.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

using tClock = std::chrono::steady_clock;

const char* const kRootVariable = "BENCH_START_ROOT";
const char* const kItemVariable = "BENCH_START_ITEM";
const char* const kBeforeVariable = "BENCH_START_BEFORE";
const char* const kReportStart = "first frame at ";

/// When the program's own code first ran (static initialisation, after the dynamic linker).
const tClock::time_point gProgramLoaded = tClock::now();

/// The moments a start reports, in the order they happen.
enum ePhase {
    kLoaded, // the program loaded
    kApplication, // the application object made
    kShown, // the window shown (as its QML is completed)
    kQml, // the QML loaded: the engine's load returned
    kExposed, // the window exposed by the display
    kContext, // the scene graph's context made
    kSyncBegun, // the first frame's synchronisation begun (the GUI thread waits from here)
    kSynced, // ... ended
    kRendered, // the first frame rendered
    kSwapped, // ... and swapped to the screen
    kPhaseCount
};
const std::array<const char*, kPhaseCount> kPhaseNames { "loaded", "application", "shown", "qml", "exposed", "context",
    "sync", "synced", "rendered", "swapped" };

long long Ticks(tClock::time_point at)
{
    return static_cast<long long>(at.time_since_epoch().count());
}

/// Processor time of the whole process, all its threads, in nanoseconds: the work a start did,
/// which a busy machine stretches less than the time it took.
long long ProcessCpuNs()
{
    timespec used {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

/// In the started program: notes each phase of its start up to the first frame that shows the
/// item named in the environment, reports them, then ends the program. With OpenGL it also counts
/// the shader programs linked by then: each is a material the software rasteriser compiled.
class cStartWatch : public QObject
{
public:
    cStartWatch()
    {
        for (auto& moment : mMoments)
            moment = 0;
        mMoments[kLoaded] = Ticks(gProgramLoaded);
        mMoments[kApplication] = Ticks(tClock::now());
        mPoll.setInterval(2);
        connect(&mPoll, &QTimer::timeout, this, [this] {
            if (mMoments[kSwapped].load() == 0)
                return;
            mPoll.stop();
            std::printf("%s%lld phases", kReportStart, mMoments[kSwapped].load());
            for (const auto& moment : mMoments)
                std::printf(" %lld", moment.load());
            std::printf(" programs %d cpu %lld\n", mPrograms.load(), mCpuAtFrame.load());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window)
            return false;
        if (event->type() == QEvent::Expose && window == mWindow && window->isExposed() && mMoments[kExposed] == 0)
            mMoments[kExposed] = Ticks(tClock::now());
        if (event->type() == QEvent::Show && !mWindow)
            Watch(window);
        return false;
    }

private:
    void Watch(QQuickWindow* window)
    {
        mWindow = window;
        const long long now = Ticks(tClock::now());
        mMoments[kShown] = now;
        // The window shows as its QML is completed, inside the engine's load; the load ends with
        // the root object's creation told.
        if (auto* engine = qobject_cast<QQmlApplicationEngine*>(qmlEngine(window))) {
            connect(engine, &QQmlApplicationEngine::objectCreated, this, [this] {
                if (mMoments[kQml].load() == 0)
                    mMoments[kQml] = Ticks(tClock::now());
            });
        }
        const QString name = qEnvironmentVariable(kItemVariable);
        auto* item = name.isEmpty() ? nullptr : qobject_cast<QQuickItem*>(FindObject(window, name));
        if (!name.isEmpty() && !item)
            std::fprintf(stderr, "no item %s\n", qPrintable(name));
        if (!item || item->isVisible())
            mItemShown = true;
        if (item) {
            connect(item, &QQuickItem::visibleChanged, this, [this, item] {
                if (item->isVisible())
                    mItemShown = true;
            });
        }
        // All on the render thread (or this one with the software loop); the GUI thread waits
        // during the synchronisation, so the item's visibility holds still through it.
        auto note = [this](ePhase phase, ePhase after) {
            if (mMoments[phase].load() == 0 && (after == kPhaseCount || mMoments[after].load() != 0))
                mMoments[phase] = Ticks(tClock::now());
        };
        connect(
            window, &QQuickWindow::sceneGraphInitialized, this, [note] { note(kContext, kPhaseCount); },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this, note] {
                if (mItemShown)
                    note(kSyncBegun, kPhaseCount);
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::afterSynchronizing, this, [note] { note(kSynced, kSyncBegun); },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::afterRendering, this,
            [this, note] {
                if (mMoments[kRendered].load() == 0 && mMoments[kSynced].load() != 0)
                    mPrograms = CountPrograms();
                note(kRendered, kSynced);
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this, note] {
                if (mMoments[kSwapped].load() == 0 && mMoments[kRendered].load() != 0)
                    mCpuAtFrame = ProcessCpuNs();
                note(kSwapped, kRendered);
            },
            Qt::DirectConnection);
        mPoll.start();
    }

    /// Shader programs alive in the current context; names are handed out from one, so the first
    /// few hundred hold them all at the start.
    static int CountPrograms()
    {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (!context)
            return 0;
        QOpenGLFunctions* gl = context->functions();
        int programs = 0;
        for (GLuint name = 1; name < 512; ++name)
            programs += gl->glIsProgram(name) ? 1 : 0;
        return programs;
    }

    std::array<std::atomic<long long>, kPhaseCount> mMoments;
    std::atomic<bool> mItemShown { false };
    std::atomic<int> mPrograms { 0 };
    std::atomic<long long> mCpuAtFrame { 0 };
    QQuickWindow* mWindow = nullptr;
    QTimer mPoll;
};

void WatchStart()
{
    if (qEnvironmentVariableIsEmpty(kRootVariable))
        return;
    QCoreApplication::instance()->installEventFilter(new cStartWatch);
}
Q_COREAPP_STARTUP_FUNCTION(WatchStart)

QTemporaryDir* gHome = nullptr;

/// One start: seconds from the start of the process to each phase; none when it failed.
struct sStart {
    std::array<double, kPhaseCount> mAt {};
    int mPrograms = 0;
    double mCpu = 0;
    bool mOk = false;
    double Frame() const { return mAt[kSwapped]; }
};

/// Processor time the X server has used, in clock ticks; -1 without one found.
long long DisplayServerTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; user and system time are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

/// The virtual display's server, found by the display number it serves; 0 without one.
qint64 FindDisplayServer()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = commandLine.readAll().split('\0');
        if (!words.isEmpty() && words.first().endsWith("Xvfb") && words.contains(display))
            return pid;
    }
    return 0;
}

/// Waits until the display has settled from the last start: at least 200 ms, then until its
/// server used no processor time for 100 ms (at most 2 s in all). A start that follows the end of
/// another process at once paid for that process's teardown in the X server (about 35 ms more in
/// making the GUI application), which no real start does.
void SettleDisplay()
{
    static const qint64 server = FindDisplayServer();
    QThread::msleep(200);
    const tClock::time_point latest = tClock::now() + std::chrono::seconds(2);
    long long ticks = DisplayServerTicks(server);
    while (ticks >= 0 && tClock::now() < latest) {
        QThread::msleep(100);
        const long long now = DisplayServerTicks(server);
        if (now == ticks)
            break;
        ticks = now;
    }
}

/// One start of `program` with `root`, until the first frame that shows `item`.
sStart Start(const QString& program, const QString& root, const QString& item)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRootVariable), root);
    environment.insert(QString::fromLatin1(kItemVariable), item);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), gHome->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), gHome->filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), gHome->path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    SettleDisplay();
    const tClock::time_point start = tClock::now();
    process.start(program, QStringList());
    // Its traces share standard output with the report.
    QByteArray output;
    int at = -1;
    while ((at = output.indexOf(kReportStart)) < 0 || output.indexOf('\n', at) < 0) {
        if (!process.waitForReadyRead(20000))
            break;
        output += process.readAllStandardOutput();
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (at < 0 || process.exitCode() != 0)
        return {};
    const QList<QByteArray> words = output.mid(at, output.indexOf('\n', at) - at).split(' ');
    auto since = [&](const QByteArray& word) {
        const tClock::time_point moment(tClock::duration(word.toLongLong()));
        return std::chrono::duration<double>(moment - start).count();
    };
    sStart result;
    // "first frame at T phases <moments> programs N cpu C"; an older build of this benchmark
    // reports "first frame at T after <application> <shown> <item shown>".
    if (words.size() == 9 + kPhaseCount && words[4] == "phases") {
        for (int phase = 0; phase < kPhaseCount; ++phase)
            result.mAt[std::size_t(phase)] = words[5 + phase].toLongLong() > 0 ? since(words[5 + phase]) : 0;
        result.mPrograms = words[6 + kPhaseCount].toInt();
        result.mCpu = words[8 + kPhaseCount].toDouble() / 1e9;
    } else if (words.size() == 8 && words[4] == "after") {
        result.mAt[kApplication] = since(words[5]);
        result.mAt[kShown] = since(words[6]);
        result.mAt[kSwapped] = since(words[3]);
    } else {
        return {};
    }
    result.mOk = result.Frame() > 0;
    return result;
}

double Quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[std::size_t(std::lround(q * double(samples.size() - 1)))];
}

double Median(const std::vector<double>& samples)
{
    return Quantile(samples, 0.5);
}

/// One kind of start: its program, its root and the item its first frame must show.
struct sKind {
    const char* mName;
    QString mProgram;
    QString mRoot;
    QString mItem;
    std::vector<sStart> mStarts;

    std::vector<double> Phase(int phase) const
    {
        std::vector<double> samples;
        for (const sStart& start : mStarts)
            samples.push_back(start.mAt[std::size_t(phase)]);
        return samples;
    }
    /// Median seconds of the first frame.
    double Frame() const { return Median(Phase(kSwapped)); }
};

std::vector<sKind> gKinds;

/// Each kind's phases, in milliseconds: the median time from the moment before, with the least and
/// most in brackets; then the first frame's median moment since the start of the process, with its
/// spread, the processor time the whole process had used by then, and the shader programs linked.
void PrintPhases()
{
    auto cell = [](const std::vector<double>& samples) {
        char text[32];
        std::snprintf(text, sizeof text, "%4.0f [%4.0f-%4.0f]", 1000 * Median(samples), 1000 * Quantile(samples, 0),
            1000 * Quantile(samples, 1));
        return std::string(text);
    };
    std::printf("\n%-12s", "ms");
    for (const sKind& kind : gKinds)
        std::printf(" | %-18.18s", kind.mName);
    std::printf("\n");
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        std::printf("%-12s", kPhaseNames[std::size_t(phase)]);
        for (const sKind& kind : gKinds) {
            // From the last moment before it that the start reported (an older build reports fewer).
            std::vector<double> steps;
            for (const sStart& start : kind.mStarts) {
                double from = 0;
                for (int earlier = 0; earlier < phase; ++earlier)
                    from = start.mAt[std::size_t(earlier)] > 0 ? start.mAt[std::size_t(earlier)] : from;
                const double to = start.mAt[std::size_t(phase)];
                if (to > 0)
                    steps.push_back(to - from);
            }
            std::printf(" | %-18s", steps.empty() ? "-" : cell(steps).c_str());
        }
        std::printf("\n");
    }
    std::printf("%-12s", "first frame");
    for (const sKind& kind : gKinds)
        std::printf(" | %-18s", cell(kind.Phase(kSwapped)).c_str());
    std::printf("\n%-12s", "cpu");
    for (const sKind& kind : gKinds) {
        std::vector<double> cpu;
        for (const sStart& start : kind.mStarts)
            cpu.push_back(start.mCpu);
        std::printf(" | %-18s", cell(cpu).c_str());
    }
    std::printf("\n%-12s", "programs");
    for (const sKind& kind : gKinds) {
        std::vector<double> programs;
        for (const sStart& start : kind.mStarts)
            programs.push_back(start.mPrograms);
        std::printf(" | %-18.0f", Median(programs));
    }
    std::printf("\n");
    std::fflush(stdout);
}

/// The first frame's factor to the bare window's in each round: median, and least and most.
struct sFactor {
    double mMedian = 0;
    double mLeast = 0;
    double mMost = 0;
};

sFactor RoundFactors(const sKind& kind, const sKind& bare)
{
    std::vector<double> factors;
    for (std::size_t round = 0; round < kind.mStarts.size() && round < bare.mStarts.size(); ++round)
        factors.push_back(kind.mStarts[round].Frame() / bare.mStarts[round].Frame());
    return { Median(factors), Quantile(factors, 0), Quantile(factors, 1) };
}

double LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return 0;
    return load.readAll().split(' ').value(0).toDouble();
}

/// Each round starts every kind once, so all see the same machine load; the time reported is the
/// runner's; the counters give each kind's median first frame, its factor to the bare window's
/// (of the medians, and the median, least and most of the per-round factors), and the runner's
/// and the bare window's medians at the window shown.
void BM_StartToLoginPageFrame(benchmark::State& state)
{
    for (sKind& kind : gKinds) {
        if (!Start(kind.mProgram, kind.mRoot, kind.mItem).mOk) {
            state.SkipWithError("the program did not show its first frame");
            return;
        }
        kind.mStarts.clear();
    }
    const double loadBefore = LoadAverage();
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < gKinds.size(); ++k) {
            sKind& kind = gKinds[(round + k) % gKinds.size()];
            kind.mStarts.push_back(Start(kind.mProgram, kind.mRoot, kind.mItem));
            if (!kind.mStarts.back().mOk) {
                state.SkipWithError("the program did not show its first frame");
                return;
            }
        }
        ++round;
        state.SetIterationTime(gKinds[1].mStarts.back().Frame());
    }
    PrintPhases();
    const sKind& bare = gKinds[0];
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
    state.counters["bare_ms"] = 1000 * bare.Frame();
    state.counters["bare_shown_ms"] = 1000 * Median(bare.Phase(kShown));
    state.counters["runner_shown_ms"] = 1000 * Median(gKinds[1].Phase(kShown));
    const char* const prefixes[] = { "bare", "runner", "login_only", "controls_window", "sized_window",
        "materials_window", "before_runner", "before_login_only" };
    for (std::size_t k = 1; k < gKinds.size(); ++k) {
        const std::string prefix = prefixes[k];
        const sFactor factor = RoundFactors(gKinds[k], bare);
        state.counters[prefix + "_ms"] = 1000 * gKinds[k].Frame();
        // The runner's goal: at most 1.5.
        state.counters[prefix + "_factor"] = gKinds[k].Frame() / bare.Frame();
        state.counters[prefix + "_factor_round_median"] = factor.mMedian;
        state.counters[prefix + "_factor_round_least"] = factor.mLeast;
        state.counters[prefix + "_factor_round_most"] = factor.mMost;
    }
}
/// Rounds: 25, or BENCH_START_ROUNDS.
int StartRounds()
{
    const int given = qEnvironmentVariableIntValue("BENCH_START_ROUNDS");
    return given > 0 ? Rounds(given) : Rounds(25);
}
BENCHMARK(BM_StartToLoginPageFrame)->Iterations(StartRounds())->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty(kRootVariable))
        return Quendle::RunApplication(argc, argv, QUrl(qEnvironmentVariable(kRootVariable)));

    RunInTestNamespaceWithDisplay(argc, argv);
    QCoreApplication application(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    gHome = &home;
    auto write = [&home](const char* name, const char* text) {
        QFile file(home.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
            return QString();
        return QUrl::fromLocalFile(file.fileName()).toString();
    };
    const QString bareRoot = write("BareWindow.qml",
        "import QtQuick 2.15\nimport QtQuick.Window 2.15\n\n"
        "Window {\n    visible: true\n}\n");
    const QString loginOnlyRoot = write("LoginOnly.qml",
        "import QtQuick 2.15\nimport QtQuick.Controls 2.15\nimport \"qrc:/\"\n\n"
        "ApplicationWindow {\n    visible: true\n    width: 1024\n    height: 768\n"
        "    LoginPage {\n        objectName: \"loginPage\"\n        anchors.fill: parent\n    }\n}\n");
    const QString controlsRoot = write("ControlsWindow.qml",
        "import QtQuick 2.15\nimport QtQuick.Controls 2.15\n\n"
        "ApplicationWindow {\n    visible: true\n    width: 1024\n    height: 768\n}\n");
    const QString sizedRoot = write("SizedWindow.qml",
        "import QtQuick 2.15\nimport QtQuick.Window 2.15\n\n"
        "Window {\n    visible: true\n    width: 1024\n    height: 768\n}\n");
    const QString materialsRoot = write("MaterialsWindow.qml",
        "import QtQuick 2.15\nimport QtQuick.Window 2.15\n\n"
        "Window {\n    visible: true\n    width: 1024\n    height: 768\n"
        "    Rectangle {\n        anchors.fill: parent\n        gradient: Gradient {\n"
        "            GradientStop { position: 0; color: \"black\" }\n"
        "            GradientStop { position: 1; color: \"steelblue\" }\n        }\n    }\n"
        "    Rectangle {\n        x: 100; y: 100; width: 200; height: 100; radius: 5\n"
        "        color: Qt.rgba(1, 1, 1, 0.08)\n    }\n"
        "    Image {\n        x: 400; y: 100; width: 40; height: 40\n"
        "        source: \"qrc:/Images/ShowPassword.svg\"\n    }\n"
        "    Text {\n        x: 100; y: 300\n        text: \"Connect\"\n        color: \"white\"\n    }\n}\n");
    if (bareRoot.isEmpty() || loginOnlyRoot.isEmpty() || controlsRoot.isEmpty() || sizedRoot.isEmpty()
        || materialsRoot.isEmpty())
        return 2;
    const QString login = QStringLiteral("loginPage");
    gKinds.push_back({ "bare window", program, bareRoot, {}, {} });
    gKinds.push_back({ "runner", program, QStringLiteral("qrc:/main.qml"), login, {} });
    gKinds.push_back({ "login page alone", program, loginOnlyRoot, login, {} });
    gKinds.push_back({ "empty controls window", program, controlsRoot, {}, {} });
    gKinds.push_back({ "bare window 1024x768", program, sizedRoot, {}, {} });
    gKinds.push_back({ "plain materials window", program, materialsRoot, {}, {} });
    const QString before = qEnvironmentVariable(kBeforeVariable);
    if (!before.isEmpty()) {
        gKinds.push_back({ "runner before", before, QStringLiteral("qrc:/main.qml"), login, {} });
        gKinds.push_back({ "login alone before", before, loginOnlyRoot, login, {} });
    }

    PrintDisplayPlatform();
    return RunBenchmarksMain(argc, argv);
}
