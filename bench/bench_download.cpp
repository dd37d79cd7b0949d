// Download of a 20 MB runner configuration over loopback: the runner's configuration client in this
// process, the unit side (quendle_test_unit) in another; beside a raw TCP transfer of the same
// bytes from the same unit process (its plain file port), in the same run. The configuration is
// laid out so that the unit's filter passes every byte, so both transfers carry the same bytes.
// A second baseline also writes the raw transfer to a temporary file, as the client stores a
// download, and a third only stores the bytes, from memory, as the client does (a temporary file
// written a megabyte at a time): no download that keeps its bytes there can be faster. A fourth,
// beside each download, does only the copies no download can do without: the unit program reads
// the stored file again, half a megabyte at a time, and writes it to a plain socket; this process stores
// what it reads a megabyte at a time in a new temporary file. A third pair runs while another
// runner has asked for forty downloads and reads nothing: the download keeps its pace and the unit its memory. The
// benchmark runs itself inside the private test network namespace.

#include "Quendle/AppCommon/PasswordHashing.h"
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Runner/ApplicationMain.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/QT/NetworkStack.h"
#include "bench/BenchSupport.h"
#include "bench/BenchUnitProcess.h"
#include "tests/support/quendle/NonReadingRunner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr quint16 kRawPort = 51401;
const char* const kUnitAddress = "127.0.0.2";
constexpr int kConfigBytes = 20 * 1000 * 1000;

cRunnerQuendleConfigClient* gClient = nullptr;
qint64 gUnitPid = 0;
std::atomic<int> gDownloads { 0 };
std::atomic<int> gFailures { 0 };
// When the current download's first and last chunks were stored (steady clock, ns), 0 before.
std::atomic<long long> gFirstChunk { 0 };
std::atomic<long long> gLastChunk { 0 };
QByteArray gConfig;

QByteArray MakeConfig()
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuendleConfig version=\"1.3.1\">\n"
                            "    <Layouts>\n"
                            "        <Layout name=\"Big\" allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
                            "            <Widget id=\"1\" type=\"image\" imageResourceId=\"1\"/>\n"
                            "            <Widget id=\"2\" type=\"image\" imageResourceId=\"2\"/>\n"
                            "        </Layout>\n"
                            "    </Layouts>\n"
                            "    <Resources>\n";
    const QByteArray tail = "    </Resources>\n</QuendleConfig>";
    const int perImage = (kConfigBytes - head.size() - tail.size()) / 2 - 64;
    QByteArray image(perImage * 3 / 4, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 2654435761u) >> 13);
    QByteArray config = head;
    for (int id = 1; id <= 2; ++id)
        config += "        <Resource id=\"" + QByteArray::number(id) + "\" type=\"png\" data=\"" + image.toBase64()
            + "\"/>\n";
    return config + tail;
}

/// Sleeps in the event loop until `done` holds; the client's signals wake it. (processEvents with
/// a time limit never sleeps: it would keep a core busy and slow the download it measures.)
bool WaitAsleep(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// One plain TCP transfer of the stored file; with `toFile` each block is also written to a
/// temporary file, the storage the runner's client uses. From `port` + 1 the unit program reads
/// the file again for the transfer.
bool RawTransfer(std::vector<char>& buffer, bool toFile, quint16 port = kRawPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, kUnitAddress, &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return false;
    }
    std::unique_ptr<QTemporaryFile> file;
    if (toFile) {
        file = std::make_unique<QTemporaryFile>();
        file->open();
    }
    qint64 received = 0;
    // Stored as the client stores: each block written once it is full, or at the end.
    std::size_t filled = 0;
    ssize_t count;
    while ((count = ::read(fd, buffer.data() + filled, buffer.size() - filled)) > 0) {
        received += count;
        filled += std::size_t(count);
        if (file && filled == buffer.size()) {
            file->write(buffer.data(), qint64(filled));
            filled = 0;
        }
        if (!file)
            filled = 0;
    }
    if (file && filled > 0)
        file->write(buffer.data(), qint64(filled));
    ::close(fd);
    return received == gConfig.size() && (!file || file->flush());
}

long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Where a download's time went, in ms: until its first chunk was stored, from there to its last,
/// and from there until the download was processed.
struct sDownloadPhases {
    std::vector<double> mToFirstChunk;
    std::vector<double> mChunks;
    std::vector<double> mAfterLastChunk;
};

bool ZUNetDownload(sDownloadPhases& phases)
{
    const long long asked = Now();
    gFirstChunk.store(0);
    const int before = gDownloads.load() + gFailures.load();
    gClient->DownloadRunnerConfig(Quendle::Desktop, {});
    if (!WaitAsleep([&] { return gDownloads.load() + gFailures.load() > before; }) || gFailures.load() > 0)
        return false;
    std::unique_lock<std::mutex> locker(gClient->StorageMutex());
    const bool whole = gClient->ConfigDataTempFile()->size() == gConfig.size();
    locker.unlock();
    gClient->SetDownloadHasBeenProcessed();
    const long long processed = Now();
    phases.mToFirstChunk.push_back(double(gFirstChunk.load() - asked) / 1e6);
    phases.mChunks.push_back(double(gLastChunk.load() - gFirstChunk.load()) / 1e6);
    phases.mAfterLastChunk.push_back(double(processed - gLastChunk.load()) / 1e6);
    return whole;
}

/// The bytes stored as the runner's client stores a download: a new temporary file, written a
/// megabyte at a time and flushed, then removed.
bool StoreOnly()
{
    QTemporaryFile file;
    if (!file.open())
        return false;
    constexpr int kBlock = 1 << 20; // the client's write block
    for (int at = 0; at < gConfig.size(); at += kBlock) {
        const int length = std::min(kBlock, gConfig.size() - at);
        if (file.write(gConfig.constData() + at, length) != length)
            return false;
    }
    return file.flush();
}

/// Both processes' work so far: the benchmark's (with its threads that have ended) and the
/// unit's.
sProcessWork WorkOfBoth()
{
    timespec cpu {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const sProcessWork own { double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9, long(usage.ru_nvcsw),
        long(usage.ru_minflt + usage.ru_majflt) };
    const sProcessWork unit = WorkOfProcess(gUnitPid);
    return { own.mCpuSeconds + unit.mCpuSeconds, own.mSleeps + unit.mSleeps, own.mPageFaults };
}

void Add(sProcessWork& sum, const sProcessWork& from, const sProcessWork& to)
{
    sum.mCpuSeconds += to.mCpuSeconds - from.mCpuSeconds;
    sum.mSleeps += to.mSleeps - from.mSleeps;
    sum.mPageFaults += to.mPageFaults - from.mPageFaults;
}

double Median(std::vector<double>& samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

/// Each iteration is one download, one raw transfer of the same bytes, their storing alone and a
/// raw transfer read from the file and stored, so all see the same machine load; the time reported
/// is the four. The counters are the medians of each.
void DownloadsBesideRawTcp(benchmark::State& state)
{
    std::vector<char> buffer(1 << 16);
    std::vector<char> block(1 << 20); // the client's write block
    std::vector<double> zunet;
    std::vector<double> raw;
    std::vector<double> store;
    std::vector<double> stored;
    sProcessWork zunetWork;
    sProcessWork rawWork;
    sProcessWork storedWork;
    sDownloadPhases phases;
    for (auto _ : state) {
        const sProcessWork before = WorkOfBoth();
        auto start = std::chrono::steady_clock::now();
        if (!ZUNetDownload(phases)) {
            state.SkipWithError("download failed or not byte-exact");
            return;
        }
        zunet.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const sProcessWork between = WorkOfBoth();
        start = std::chrono::steady_clock::now();
        if (!RawTransfer(buffer, false)) {
            state.SkipWithError("raw transfer failed");
            return;
        }
        raw.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const sProcessWork after = WorkOfBoth();
        Add(zunetWork, before, between);
        Add(rawWork, between, after);
        start = std::chrono::steady_clock::now();
        if (!StoreOnly()) {
            state.SkipWithError("storing failed");
            return;
        }
        store.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const sProcessWork beforeStored = WorkOfBoth();
        start = std::chrono::steady_clock::now();
        if (!RawTransfer(block, true, kRawPort + 1)) {
            state.SkipWithError("raw transfer read from the file and stored failed");
            return;
        }
        stored.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Add(storedWork, beforeStored, WorkOfBoth());
    }
    const double megabytes = double(gConfig.size()) / 1e6;
    const double zunetRate = megabytes / Median(zunet);
    const double rawRate = megabytes / Median(raw);
    const double storeRate = megabytes / Median(store);
    state.counters["zunet_MB_per_s"] = zunetRate;
    state.counters["raw_MB_per_s"] = rawRate;
    state.counters["store_MB_per_s"] = storeRate;
    // Goal: at least 0.6.
    state.counters["throughput_ratio"] = zunetRate / rawRate;
    // The most any download stored as the runner stores it can reach.
    state.counters["store_ratio"] = storeRate / rawRate;
    // Beside a plain transfer with only the copies a download cannot do without: the file read at
    // the unit and stored at the runner.
    const double storedRate = megabytes / Median(stored);
    state.counters["raw_stored_MB_per_s"] = storedRate;
    state.counters["stored_throughput_ratio"] = zunetRate / storedRate;
    // Where the time goes, whatever the load: processor time of both processes, and how often
    // their threads went to sleep, per transfer.
    const double count = double(state.iterations());
    state.counters["zunet_cpu_ms"] = 1000 * zunetWork.mCpuSeconds / count;
    state.counters["raw_cpu_ms"] = 1000 * rawWork.mCpuSeconds / count;
    state.counters["zunet_wakeups"] = double(zunetWork.mSleeps) / count;
    state.counters["raw_wakeups"] = double(rawWork.mSleeps) / count;
    state.counters["raw_stored_cpu_ms"] = 1000 * storedWork.mCpuSeconds / count;
    state.counters["raw_stored_wakeups"] = double(storedWork.mSleeps) / count;
    // Pages this process touched for the first time (the runner's side only), per transfer.
    state.counters["zunet_page_faults"] = double(zunetWork.mPageFaults) / count;
    state.counters["raw_stored_page_faults"] = double(storedWork.mPageFaults) / count;
    // Where a download's time goes (medians): the request until its first chunk is stored, the
    // chunks, and the end of storing until the download is processed (its file removed).
    state.counters["zunet_to_first_chunk_ms"] = Median(phases.mToFirstChunk);
    state.counters["zunet_chunks_ms"] = Median(phases.mChunks);
    state.counters["zunet_after_last_chunk_ms"] = Median(phases.mAfterLastChunk);
}

void BM_DownloadBesideRawTcp(benchmark::State& state)
{
    DownloadsBesideRawTcp(state);
}

/// The same pairs while a second runner, signed in, has asked for forty downloads and reads
/// nothing: its link fills and stays full. Besides the pace, the unit's resident memory before
/// that runner came and after the downloads.
void BM_DownloadWhileARunnerStopsReading(benchmark::State& state)
{
    const long before = MemoryOfProcess(gUnitPid);
    cNonReadingRunner stalled;
    if (!stalled.Connect(QString::fromLatin1(kUnitAddress)) || !stalled.SignIn("Alice", "wonder")
        || !stalled.RequestDownloads(40)) {
        state.SkipWithError("the stalled runner could not sign in");
        return;
    }
    WaitAsleep([] { return false; }, 300); // its link fills
    DownloadsBesideRawTcp(state);
    state.counters["unit_rss_before_kB"] = double(before);
    state.counters["unit_rss_after_kB"] = double(MemoryOfProcess(gUnitPid));
}

void BM_RawTcpTransferToTempFile(benchmark::State& state)
{
    std::vector<char> buffer(32000);
    for (auto _ : state) {
        if (!RawTransfer(buffer, true)) {
            state.SkipWithError("raw transfer failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * qint64(gConfig.size()));
}

BENCHMARK(BM_DownloadBesideRawTcp)->Unit(benchmark::kMillisecond)->Iterations(Rounds(60, 3))->UseRealTime();
// Well within the lost-comms time, after which the unit drops the stalled runner.
BENCHMARK(BM_DownloadWhileARunnerStopsReading)->Unit(benchmark::kMillisecond)->Iterations(Rounds(40, 2))->UseRealTime();
BENCHMARK(BM_RawTcpTransferToTempFile)->Unit(benchmark::kMillisecond)->MinTime(MinSeconds(2.0))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    RunInTestNamespace(argc, argv);
    // The heap as the runner keeps it (ZUNET_BENCH_SLIDING_MALLOC=1: the C library's own thresholds).
    if (qgetenv("ZUNET_BENCH_SLIDING_MALLOC") != "1")
        Quendle::KeepLargeBlocksInHeap();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gConfig = MakeConfig();
    const QString configPath = dir.filePath(QStringLiteral("config.xml"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(gConfig) != gConfig.size())
        return 2;
    config.close();
    const QString descriptionPath = dir.filePath(QStringLiteral("unit.json"));
    QFile description(descriptionPath);
    description.open(QIODevice::WriteOnly);
    description.write(R"({"users": [{"name": "Alice", "password": "wonder"}]})");
    description.close();

    QProcess unit;
    if (!StartUnitProcess(unit, QStringLiteral(QUENDLE_TEST_UNIT),
            { "--listen", kUnitAddress, "--config", configPath, "--description", descriptionPath, "--raw-port",
                QString::number(kRawPort) }))
        return 3;
    gUnitPid = unit.processId();

    auto stack = std::make_unique<cNetworkStack>(cNetworkStack::SystemBuilder | cNetworkStack::SyscallThread);
    stack->Start();

    gClient = new cRunnerQuendleConfigClient("QuendleConfigClient_0", { 1, 3, 1 });
    std::atomic<int> found { 0 };
    std::atomic<int> signedIn { 0 };
    QObject::connect(gClient, &cQuendleConfigClient::SeekSuccessful, [&] { ++found; });
    QObject::connect(gClient, &cQuendleConfigClient::Authenticated, [&] { ++signedIn; });
    // Counted on the syscall thread; the queued wake-up ends the main thread's wait.
    QObject wake;
    QObject::connect(gClient, &cQuendleConfigClient::DownloadConfigSuccessful, [&wake] {
        ++gDownloads;
        QMetaObject::invokeMethod(
            &wake, [] {}, Qt::QueuedConnection);
    });
    QObject::connect(gClient, &cQuendleConfigClient::DownloadConfigFailed, [&wake] {
        ++gFailures;
        QMetaObject::invokeMethod(
            &wake, [] {}, Qt::QueuedConnection);
    });
    // Emitted on the syscall thread once each chunk is stored.
    QObject::connect(gClient, &cQuendleConfigClient::DownloadProgress, [](float) {
        const long long now = Now();
        long long none = 0;
        gFirstChunk.compare_exchange_strong(none, now);
        gLastChunk.store(now);
    });
    SyscallMessagesPollLock();
    gClient->SeekObject((QByteArray(kUnitAddress) + "/" + Quendle::kConfigManagerName).constData());
    SyscallMessagesPollUnLock();
    if (!WaitAsleep([&] { return found.load() > 0; }, 10000))
        return 4;
    gClient->Authenticate(Quendle::GetHashedString("Alice"), Quendle::GetHashedPassword("wonder"));
    if (!WaitAsleep([&] { return signedIn.load() > 0; }, 10000))
        return 5;

    InitializeBenchmarks(&argc, argv);
    const int result = RunCheckedBenchmarks();

    stack->Stop();
    delete gClient;
    stack.reset();
    unit.closeWriteChannel();
    unit.waitForFinished(10000);
    return result;
}
