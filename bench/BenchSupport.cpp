/*
 * Provides the machinery several benchmarks share. It counts live QObjects through Qt's
 * constructor and destructor hooks, chaining to any hooks already set. It runs the plain
 * queued-signal baseline: a message posted to the syscall thread makes an emitter send signals,
 * and the calling thread runs events until the last one arrives. It also adds the short-mode time
 * flag and checks every run in a reporter that wraps the display before the display sees the run.
 * RunBenchmarksMain initialises, refuses unknown arguments, runs and checks the benchmarks, then
 * shuts down.
 */
#include "bench/BenchSupport.h"

#include "ZUNet/Core/RegistryRouter.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

// Qt's object hooks: slot 0 the version of the table, 1 its size, 3 and 4 called by every
// QObject's constructor and destructor.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace
{
// Relaxed ordering is enough because the hooks may fire on any thread and only the count itself is
// read, with no other data ordered by it.
std::atomic<long> gLiveQObjects { 0 };
// These hold the hooks found at install time, so that the hooks already in place keep being called
// after ours.
quintptr gPreviousAdd = 0;
quintptr gPreviousRemove = 0;

void AddQObject(QObject* object)
{
    gLiveQObjects.fetch_add(1, std::memory_order_relaxed);
    if (gPreviousAdd)
        reinterpret_cast<void (*)(QObject*)>(gPreviousAdd)(object);
}

void RemoveQObject(QObject* object)
{
    gLiveQObjects.fetch_sub(1, std::memory_order_relaxed);
    if (gPreviousRemove)
        reinterpret_cast<void (*)(QObject*)>(gPreviousRemove)(object);
}
} // namespace

bool QObjectCensus::Install()
{
    constexpr int kAdd = 3;
    constexpr int kRemove = 4;
    // Slot 1 holds the table's size; index 4 must lie inside it, so a size of 4 or less means the
    // hooks are absent.
    if (qtHookData[1] <= quintptr(kRemove))
        return false;
    // Without this check, a second Install would save our own functions as the previous hooks, and
    // each hook would then call itself without end.
    if (qtHookData[kAdd] != reinterpret_cast<quintptr>(&AddQObject)) {
        gPreviousAdd = qtHookData[kAdd];
        gPreviousRemove = qtHookData[kRemove];
        qtHookData[kAdd] = reinterpret_cast<quintptr>(&AddQObject);
        qtHookData[kRemove] = reinterpret_cast<quintptr>(&RemoveQObject);
    }
    return true;
}

long QObjectCensus::Live()
{
    return gLiveQObjects.load(std::memory_order_relaxed);
}

cPlainEmitter::cPlainEmitter(cPlainSender* sender, int changes)
    : cNetObject("plain emitter", 1)
    , mSender(sender)
    , mChanges(changes)
{
}

void cPlainEmitter::EntrypointMessage(cZUNetMessage& message)
{
    if (message.mMethod != PARAMETER_BASE) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // Each round sends a distinct range of values. For example, a value of 2 with 10 changes gives
    // a base of 20, so the signals carry 20 to 29.
    const int base = message.GetDataBufferUWORD(0) * mChanges;
    for (int i = 0; i < mChanges; ++i)
        Q_EMIT mSender->Changed(base + i);
}

sPlainQueuedSignals::sPlainQueuedSignals(int changes)
    : mChanges(changes)
    , mEmitter(std::make_unique<cPlainEmitter>(&mSender, changes))
{
    QObject::connect(&mSender, &cPlainSender::Changed, &mReceiver, &cPlainReceiver::Changed);
}

void sPlainQueuedSignals::Run(benchmark::State& state)
{
    cZUNetMessage message(2);
    message.mConnectionId = ZUNET_LOCAL_CONNECTION;
    message.mMethod = PARAMETER_BASE;
    message.mDestination = mEmitter->GetHandle();
    UWORD round = 0;
    for (auto _ : state) {
        ++round;
        mReceiver.mCount = 0;
        // This matches the value set below. For example, in round 8 with 10 changes, 8 % 6 = 2, so
        // the last value is 2*10 + 10 - 1 = 29.
        const int last = round % 6 * mChanges + mChanges - 1;
        const auto start = std::chrono::steady_clock::now();
        message.SetDataBufferUWORD(UWORD(round % 6), 0);
        gRegistryRouter->PostLocalMessage(message);
        // Both conditions are needed. The reset count shows that this round's signals arrived, and
        // the value shows that the last one emitted was delivered.
        while (mReceiver.mCount < mChanges || mReceiver.mValue != last)
            QCoreApplication::processEvents();
        // The time measured runs from just before the post until the last delivery.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * mChanges);
}

bool BenchShort()
{
    // The environment is read once per process, and every later call returns the same answer.
    static const bool brief = qEnvironmentVariableIntValue("ZUNET_BENCH_SHORT") > 0;
    return brief;
}

void InitializeBenchmarks(int* argc, char** argv)
{
    static char shortTime[] = "--benchmark_min_time=0.05";
    std::vector<char*> arguments(argv, argv + *argc);
    if (BenchShort())
        arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), shortTime);
    int count = int(arguments.size());
    // The null is added to the vector but left out of the count, so the copy loop (i <= count)
    // puts it back as the caller's terminator.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    // What Initialize left, its own flags taken out, back into the caller's arguments.
    for (int i = 0; i <= count; ++i)
        argv[i] = arguments[std::size_t(i)];
    *argc = count;
}

namespace
{
bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that does not scan the whole string.
    return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// Figures that must be above zero: a ratio, or the time or rate of the baseline it is set beside.
bool MustBePositive(const std::string& name)
{
    // For example, "x_speedup" or "gain_ratio" returns true, "bare_trip_us" returns true, and
    // "trip_us" returns false.
    if (name.find("ratio") != std::string::npos || name.find("factor") != std::string::npos || StartsWith(name, "x_"))
        return true;
    const bool baseline = StartsWith(name, "bare_") || StartsWith(name, "raw_") || StartsWith(name, "baseline");
    return baseline && (EndsWith(name, "_ms") || EndsWith(name, "_us") || EndsWith(name, "_per_s"));
}

/// Shows the runs through another reporter and checks each.
class cCheckingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit cCheckingReporter(benchmark::BenchmarkReporter* display)
        : mDisplay(display)
    {
    }
    bool ReportContext(const Context& context) override { return mDisplay->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            Check(run);
        mDisplay->ReportRuns(runs);
    }
    void Finalize() override { mDisplay->Finalize(); }

    int mRuns = 0;
    int mFaults = 0;

private:
    void Fault(const Run& run, const std::string& what)
    {
        ++mFaults;
        std::fprintf(stderr, "benchmark fault: %s: %s\n", run.benchmark_name().c_str(), what.c_str());
    }

    void Check(const Run& run)
    {
        ++mRuns;
        if (run.error_occurred) {
            Fault(run, "did not run: " + run.error_message);
            return;
        }
        // Aggregates such as a standard deviation can rightly be zero, so they are checked only
        // for finiteness.
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        const double time = run.GetAdjustedRealTime();
        if (!std::isfinite(time) || (!aggregate && (time <= 0 || run.iterations <= 0)))
            Fault(run, "time " + std::to_string(time) + " over " + std::to_string(run.iterations) + " iterations");
        for (const auto& [name, counter] : run.counters) {
            const double value = counter.value;
            if (!std::isfinite(value))
                Fault(run, name + " is not a number (" + std::to_string(value) + ")");
            else if (!aggregate && value <= 0 && MustBePositive(name))
                Fault(run, name + " is " + std::to_string(value) + ", not above zero");
        }
    }

    benchmark::BenchmarkReporter* mDisplay;
};
} // namespace

int RunCheckedBenchmarks(benchmark::BenchmarkReporter* display)
{
    // Coloured only on a terminal, as the library's own console.
    benchmark::ConsoleReporter console(
        isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
    cCheckingReporter checking(display ? display : &console);
    benchmark::RunSpecifiedBenchmarks(&checking);
    // A run with no benchmarks at all, such as a filter that matches nothing, fails like a faulty
    // one.
    if (checking.mRuns == 0) {
        std::fprintf(stderr, "benchmark fault: no benchmark ran\n");
        return 1;
    }
    return checking.mFaults > 0 ? 1 : 0;
}

int RunBenchmarksMain(int argc, char** argv, benchmark::BenchmarkReporter* display)
{
    InitializeBenchmarks(&argc, argv);
    // This is true when arguments are left after Initialize has taken out its own flags.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int result = RunCheckedBenchmarks(display);
    benchmark::Shutdown();
    return result;
}

long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    // The second field of statm is the resident size in pages. When the file is missing or cannot
    // be parsed, resident stays 0 and the result is 0.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // Multiplying pages by the system page size gives bytes.
    return resident * ::sysconf(_SC_PAGESIZE);
}
