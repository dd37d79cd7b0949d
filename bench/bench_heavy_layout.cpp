// Heavy layouts: one page of 1,000, 5,000, 10,000 and 20,000 widgets of the real classes (faders,
// meters, buttons, and the three in turn) read through the layout and the widget factory, then put
// on line with their unit connected and signed in, as the configuration does at sign-in. The read
// is timed beside a bare QXmlStreamReader pass over the same bytes in the same run; per widget the
// time, the heap held once read and the resident memory are reported, and for going on line the
// time per widget and the longest the GUI thread was held at once (a slice); one loop does both,
// each round reading the layout it then puts on line. Names are not asked
// for here (the unit has no configuration client), so going on line is the widgets' own part: the
// request key, the driver, the pass over the layout. The layouts are read without the
// configuration's bound on widgets, to see the cost past it.

#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/AppCommon/ConnectionUnit.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/RunnerLayout.h"
#include "bench/BenchReader.h"
#include "tests/Quendle/Runner/RunnerTestApplication.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

/// The kinds of widget a page is made of; the mix takes the three in turn.
const char* const kKinds[] = { "zunet_fader", "zunet_meter", "zunet_button" };
constexpr int kMix = 3;

QByteArray WidgetElement(int id, int index, int kind)
{
    const char* type = kKinds[kind == kMix ? index % kMix : kind];
    // 40 columns by 25 rows a screenful, each screenful over the last: every widget on the page.
    const int column = index % 40;
    const int row = (index / 40) % 25;
    return "<Widget id=\"" + QByteArray::number(id) + "\" type=\"" + type + "\" unitId=\"1\" x=\""
        + QByteArray::number(column * 0.025) + "\" y=\"" + QByteArray::number(row * 0.04)
        + "\" width=\"0.025\" height=\"0.04\" channelType=\"ip\" channelNumber=\"" + QByteArray::number(index % 96 + 1)
        + "\" function=\"mute\" levelType=\"mainlevel\" text=\"Ch " + QByteArray::number(index % 96 + 1) + "\"/>\n";
}

QByteArray LayoutDocument(int widgets, int kind)
{
    QByteArray text = "<Layout name=\"Heavy\" allUsers=\"1\" desktop=\"1\" orientation=\"0\">\n";
    for (int index = 0; index < widgets; ++index)
        text += WidgetElement(index + 1, index, kind);
    return text + "</Layout>\n";
}

struct sWorld {
    cRunnerTestApplication mApplication;
    cRunnerConfig mConfig { nullptr, &mApplication, &mApplication };
    std::unique_ptr<cConnectionUnit> mPrimary;
    cConfigUnit* mUnit = nullptr;

    sWorld()
    {
        mApplication.mImages = &mConfig;
        QByteArray units = "<QuendleConfig version=\"1.3.1\"><Units>"
                           "<Unit id=\"1\" nameOrIpAddress=\"127.0.0.2\" type=\"tarvo\" primaryUnit=\"0\"/>"
                           "</Units></QuendleConfig>";
        QBuffer buffer(&units);
        buffer.open(QIODevice::ReadOnly);
        if (!mConfig.ReadXml(buffer))
            return;
        mUnit = qobject_cast<cConfigUnit*>(mConfig.GetUnit(1));
        if (!mUnit)
            return;
        mUnit->SetConnected(true);
        mUnit->SetAuthenticated(true);
        mPrimary = std::make_unique<cConnectionUnit>(
            nullptr, QStringLiteral("127.0.0.9"), QStringLiteral("tarvo"), &mConfig);
        mApplication.mPrimary = mPrimary.get();
    }
    ~sWorld() { mApplication.mPrimary = nullptr; }
};

sWorld& World()
{
    static sWorld* world = new sWorld;
    return *world;
}

cRunnerLayout* Read(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return nullptr;
    QSet<int> ids;
    return cRunnerLayout::CreateFromXml(reader, ids, &World().mConfig, nullptr);
}

void Drop(cRunnerLayout* layout)
{
    delete layout;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// Microseconds of the timed loop per widget.
benchmark::Counter PerWidget(int widgets)
{
    return benchmark::Counter(
        widgets * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Each round reads the layout and puts it on line, the two timed apart: the read as the
/// configuration reads it, then going on line in slices as sign-in does, with the longest the
/// GUI thread was held at once. The heap and resident memory are those of a layout read before.
void BM_ReadAndGoOnline(benchmark::State& state)
{
    const int widgets = int(state.range(0));
    const int kind = int(state.range(1));
    const QByteArray document = LayoutDocument(widgets, kind);
    if (!World().mUnit) {
        state.SkipWithError("no unit");
        return;
    }
    // One read untimed first, which also finds what a read layout holds.
    malloc_trim(0);
    const size_t heapBefore = mallinfo2().uordblks;
    cRunnerLayout* first = Read(document);
    const double heapPerWidget = double(mallinfo2().uordblks - heapBefore) / widgets;
    const double resident = double(ResidentBytes());
    const int read = first ? first->getTotalNumWidgets() : 0;
    Drop(first);
    if (read != widgets) {
        state.SkipWithError("widgets missing");
        return;
    }
    qint64 readNs = 0;
    qint64 onlineNs = 0;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        cRunnerLayout* layout = Read(document);
        readNs += timer.nsecsElapsed();
        timer.restart();
        QElapsedTimer held;
        held.start();
        layout->SetOnline();
        longest = std::max(longest, held.nsecsElapsed() / 1e6);
        while (layout->GoingOnline()) {
            held.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, held.nsecsElapsed() / 1e6);
        }
        onlineNs += timer.nsecsElapsed();
        state.PauseTiming();
        Drop(layout);
        state.ResumeTiming();
    }
    const double perWidget = 1e3 * double(state.iterations()) * widgets;
    state.counters["widgets"] = widgets;
    state.counters["us_per_widget"] = PerWidget(widgets);
    state.counters["read_us_per_widget"] = readNs / perWidget;
    state.counters["online_us_per_widget"] = onlineNs / perWidget;
    state.counters["longest_stall_ms"] = longest;
    state.counters["heap_bytes_per_widget"] = heapPerWidget;
    state.counters["resident_mb"] = resident / 1048576.0;
}

void BM_BareXmlPass(benchmark::State& state)
{
    BareXmlPass<true>(state, LayoutDocument(int(state.range(0)), int(state.range(1))));
    state.counters["us_per_widget"] = PerWidget(int(state.range(0)));
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    const std::vector<int> counts = FullOrShort<std::vector<int>>({ 1000, 5000, 10000, 20000 }, { 1000 });
    for (int kind = 0; kind <= kMix; ++kind)
        for (int widgets : counts)
            benchmark->Args({ widgets, kind });
    benchmark->ArgNames({ "widgets", "kind" })->Unit(benchmark::kMillisecond)->Iterations(Rounds(3));
}

BENCHMARK(BM_ReadAndGoOnline)->Apply(Sizes);
BENCHMARK(BM_BareXmlPass)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    // Mixer-bound widgets make their drivers in the local registry.
    return RunReaderBenchmarks(
        argc, argv, true, [] { std::printf("kinds: 0 faders, 1 meters, 2 buttons, 3 the three in turn\n"); });
}
