#include "Quendle/Runner/RunnerConfig.h"

#include "Common/Qt/RunOnPool.h"
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/AppCommon/Resource.h"
#include "Quendle/Runner/AttributeBoundDevice.h"
#include "Quendle/Runner/PanelLEDControlHelper.h"
#include "Quendle/Runner/ParsedLayout.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "ZUNet/Core/Trace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QIODevice>
#include <QSet>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <atomic>
#include <deque>
#include <memory>

namespace
{
const QString kInvalidData = QStringLiteral("Config data is invalid");
const QString kNoVersion = QStringLiteral("Failed to read version");
const QString kInvalidVersion = QStringLiteral("Config data file contains an invalid version");
const QString kTooManyWidgets
    = QStringLiteral("Config data has more than %1 widgets, more than this app shows").arg(cRunnerConfig::kMaxWidgets);
const QString kTooManyAttributes
    = QStringLiteral("Config data has an element with more than %1 attributes").arg(cRunnerConfig::kMaxAttributes);

/// How long the GUI thread makes widgets before it serves events again: half a frame.
constexpr int kApplySliceMs = 8;

/// Copies the element the reader stands on, with all it holds, as a document of its own; up to
/// where the document goes bad, with the last start tag closed, so that what was read before is
/// read again the same way. For the units, a handful of elements.
QByteArray CopyElement(QXmlStreamReader& reader, const std::atomic<bool>& cancelled)
{
    QByteArray copy;
    QXmlStreamWriter writer(&copy);
    writer.writeCurrentToken(reader);
    for (int depth = 1; depth > 0 && !cancelled.load(std::memory_order_relaxed);) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
        // An entity's text stands in for it: the copy declares none.
        if (token == QXmlStreamReader::EntityReference)
            writer.writeCharacters(reader.text().toString());
        else
            writer.writeCurrentToken(reader);
    }
    writer.writeCharacters(QString());
    return copy;
}
} // namespace

/// One read: what was prepared from the document, part by part, then how far the GUI thread has
/// made it.
struct cRunnerConfig::sRead {
    enum class eRoot { Fine, NotAConfiguration, NoVersion, TooManyAttributes };
    /// A top-level part of the document, in document order.
    struct sPart {
        enum class eKind { Units, Layout, Resources } mKind;
        /// The units element itself, read again on the GUI thread.
        QByteArray mXml;
        sResourceList mResources;
        /// A layout as parsed; the GUI thread makes its widgets from it.
        cParsedLayout mLayout;
    };
    /// Where the parsing stands between two parts.
    struct sParser {
        sParser(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget, const std::atomic<bool>& cancelled)
            : mBounded(file, kMaxAttributes)
            , mReader(&mBounded)
            , mBytesLeft(decodeBudget)
            , mHow { &decodePool, &mBytesLeft, &cancelled, nullptr, true }
        {
        }
        cAttributeBoundDevice mBounded;
        QXmlStreamReader mReader;
        /// The decoding counts its bytes here until every bitmap is in.
        std::atomic<qint64> mBytesLeft;
        const sResourceReading mHow;
        bool mInLayouts = false;
    };

    /// Reads the root; what the rest holds is read by `ReadPart`. The configuration is not touched.
    void Begin(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget);
    /// Reads the next part: a copy of a `Units` element, a `Layout` element parsed, or the
    /// resources, whose bitmaps it starts decoding. False once the document has ended (or was
    /// found bad, or the read cancelled); every bitmap is in by then and the file no longer read.
    bool ReadPart();
    /// The whole document, on the reading thread: the GUI thread then never waits for a bitmap.
    void Prepare(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget);
    /// The part at `index`, read first when the parts are read as they are made (`mInTurns`);
    /// null when the document ended before it. Resources wait for the document's end, whose
    /// bitmaps are then in.
    sPart* PartAt(std::size_t index);

    std::atomic<bool> mCancelled { false };
    std::function<void(bool)> mDone;
    /// Read part by part as the widgets are made, on one thread, each layout's elements made and
    /// read while they are still in the processor's cache: `ReadXml`.
    bool mInTurns = false;

    eRoot mRoot = eRoot::Fine;
    QString mRootName;
    bool mValidated = false;
    QString mVersion;
    /// A deque: a part stays where it is while more are added.
    std::deque<sPart> mParts;
    std::unique_ptr<sParser> mParser;
    /// The document has been read to its end, or as far as it goes.
    bool mPrepared = false;
    /// The document goes bad somewhere.
    bool mBroken = false;
    /// Where it goes bad, an element has more attributes than allowed.
    bool mTooManyAttributes = false;

    QList<cResource*> mResourcesBefore;
    /// Made so far, shown when the read succeeds.
    QList<cRunnerLayout*> mLayouts;
    bool mRootApplied = false;
    /// The layout whose widgets are being made, already among `mLayouts`; null between layouts.
    cRunnerLayout* mLayoutAt = nullptr;
    /// Its widgets' ids: unique within one layout only.
    QSet<int> mIds;
    std::size_t mNextPart = 0;
    std::size_t mNextImage = 0;
    int mWidgetsLeft = kMaxWidgets;
};

void cRunnerConfig::sRead::Begin(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget)
{
    mParser = std::make_unique<sParser>(file, decodePool, decodeBudget, mCancelled);
    QXmlStreamReader& reader = mParser->mReader;
    const auto refuse = [this](eRoot root) {
        mRoot = root;
        mParser.reset();
        mPrepared = true;
    };
    if (!reader.readNextStartElement()
        || (reader.name() != QLatin1String("QuendleConfig") && reader.name() != QLatin1String("TembrelConfig"))) {
        refuse(mParser->mBounded.Exceeded() ? eRoot::TooManyAttributes : eRoot::NotAConfiguration);
        return;
    }
    mRootName = reader.name().toString();
    mValidated = reader.name() == QLatin1String("QuendleConfig");

    QString version;
    QString appVersion;
    bool versionSeen = false;
    bool appVersionSeen = false;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        if (attribute.name() == QLatin1String("version")) {
            version = attribute.value().toString();
            versionSeen = true;
        } else if (attribute.name() == QLatin1String("appVersion")) {
            appVersion = attribute.value().toString();
            appVersionSeen = true;
        }
    }
    if (!versionSeen) {
        refuse(eRoot::NoVersion);
        return;
    }
    mVersion = appVersionSeen ? appVersion : version;
}

bool cRunnerConfig::sRead::ReadPart()
{
    if (mPrepared)
        return false;
    QXmlStreamReader& reader = mParser->mReader;
    while (!mCancelled.load(std::memory_order_relaxed)) {
        if (mParser->mInLayouts) {
            if (!reader.readNextStartElement()) {
                mParser->mInLayouts = false;
                continue;
            }
            if (reader.name() != QLatin1String("Layout")) {
                reader.skipCurrentElement();
                continue;
            }
            mParts.push_back({ sPart::eKind::Layout, QByteArray(), {}, {} });
            mParts.back().mLayout.Parse(reader, mCancelled);
            return true;
        }
        if (!reader.readNextStartElement())
            break;
        const QStringRef name = reader.name();
        if (name == QLatin1String("Units")) {
            mParts.push_back({ sPart::eKind::Units, CopyElement(reader, mCancelled), {}, {} });
            return true;
        }
        if (name == QLatin1String("Layouts")) {
            mParser->mInLayouts = true;
        } else if (name == QLatin1String("Resources")) {
            mParts.push_back({ sPart::eKind::Resources, QByteArray(), {}, {} });
            ReadResourceList(reader, mParser->mHow, mParts.back().mResources);
            return true;
        } else {
            reader.skipCurrentElement(); // UIOptions and anything unknown
        }
    }
    // A document that breaks off or goes bad anywhere, even after its root, is not a configuration:
    // a partial one would show a page with widgets missing and no word of why.
    while (!reader.atEnd() && !reader.hasError() && !mCancelled.load(std::memory_order_relaxed))
        reader.readNext();
    mBroken = reader.hasError();
    mTooManyAttributes = mParser->mBounded.Exceeded();
    for (sPart& part : mParts) {
        for (sPendingImage& image : part.mResources.mImages)
            WaitForPool(image.mDecoded);
    }
    mParser.reset();
    mPrepared = true;
    return false;
}

void cRunnerConfig::sRead::Prepare(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget)
{
    Begin(file, decodePool, decodeBudget);
    while (ReadPart()) { }
}

cRunnerConfig::sRead::sPart* cRunnerConfig::sRead::PartAt(std::size_t index)
{
    while (mInTurns && !mPrepared && (index >= mParts.size() || mParts[index].mKind == sPart::eKind::Resources))
        ReadPart();
    return index < mParts.size() ? &mParts[index] : nullptr;
}

cRunnerConfig::cRunnerConfig(
    QObject* parent, cApplicationInterface* application, cConnectionInterfaceApplication* connections)
    : cConfigBase(parent, application)
    , mConnections(connections)
    , mConnectionInterface(new cConfigConnectionInterface(this, connections))
    , mLayouts(new QQmlObjectListModel<cRunnerLayout>(this, QByteArray(), QByteArray()))
{
    connect(mConnectionInterface, &cConfigConnectionInterface::allUnitsConnectedAndAuthenticatedChanged, this,
        &cRunnerConfig::UnitsUpChanged);
    connect(mConnectionInterface, &cConfigConnectionInterface::someUnitsConnectedAndAuthenticatedChanged, this,
        &cRunnerConfig::UnitsUpChanged);
    // The summary signals say nothing when the last unit up goes down: without this its widgets
    // would stay on line with no unit behind them.
    connect(mConnectionInterface, &cConfigConnectionInterface::UnitUpChanged, this, &cRunnerConfig::UnitsUpChanged);
    mReadPool.setMaxThreadCount(1);
}

cRunnerConfig::~cRunnerConfig()
{
    Reset(true);
    // The reading thread uses the decoding pool, which goes with the base.
    mReadPool.waitForDone();
}

void cRunnerConfig::Reset(bool resetResources)
{
    CancelRead();
    mErrorText = QLatin1String("");
    // QML sees the list emptied while the layouts still exist; they go afterwards.
    const QList<cRunnerLayout*> layouts = mLayouts->toList();
    mLayouts->clear();
    qDeleteAll(layouts);
    mLayoutsPassed = false;
    cPanelLEDControlHelper::CreateSingleton(false, 0.0)->DisableLED();
    SetOffline();
    mConnectionInterface->Reset();
    cConfigBase::Reset(resetResources);
}

void cRunnerConfig::CancelRead()
{
    if (!mRead)
        return;
    mRead->mCancelled = true;
    qDeleteAll(mRead->mLayouts);
    mRead->mLayouts.clear();
    mRead = nullptr;
}

std::shared_ptr<cRunnerConfig::sRead> cRunnerConfig::BeginRead(std::function<void(bool)> done)
{
    Reset(false);
    mRead = std::make_shared<sRead>();
    mRead->mDone = std::move(done);
    mRead->mResourcesBefore = resources()->toList();
    return mRead;
}

bool cRunnerConfig::ReadXml(QIODevice& file)
{
    bool read = false;
    const std::shared_ptr<sRead> reading = BeginRead([&read](bool ok) { read = ok; });
    reading->mInTurns = true;
    reading->Begin(file, DecodePool(), kMaxDecodedImageBytes - DecodedImageBytes());
    Apply(*reading, -1);
    // A refusal, or a reset by whoever was told, ends the read before the document does: the
    // decoding still under way ends, and the caller's file is no longer read.
    reading->mCancelled = true;
    while (reading->ReadPart()) { }
    return read;
}

void cRunnerConfig::StartReadXml(const QString& fileName, std::function<void(bool)> done)
{
    const std::shared_ptr<sRead> reading = BeginRead(std::move(done));
    QThreadPool* decodePool = &DecodePool();
    const qint64 decodeBudget = kMaxDecodedImageBytes - DecodedImageBytes();
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, reading] {
        HandOverAcquire(reading.get());
        watcher->deleteLater();
        if (reading == mRead && !Apply(*reading, kApplySliceMs))
            ApplyLater(reading);
    });
    watcher->setFuture(RunOnPool(mReadPool, [reading, decodePool, decodeBudget, fileName] {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            reading->Prepare(file, *decodePool, decodeBudget);
        else
            reading->mRoot = sRead::eRoot::NotAConfiguration;
        // Read on this object's thread once the watcher reports the end, through Qt's queue.
        HandOverRelease(reading.get());
    }));
}

void cRunnerConfig::ApplyLater(const std::shared_ptr<sRead>& read)
{
    // A timer, not a posted call: input and repaints queued meanwhile go first.
    QTimer::singleShot(0, this, [this, read] {
        if (read == mRead && !Apply(*read, kApplySliceMs))
            ApplyLater(read);
    });
}

bool cRunnerConfig::Apply(sRead& read, int budgetMs)
{
    const std::function<void(bool)> done = read.mDone;
    // Ends the read; `read` may go with it.
    const auto finish = [this, &read, &done](const QString& errorText) {
        const QList<cRunnerLayout*> layouts = read.mLayouts;
        const QList<cResource*> resourcesBefore = read.mResourcesBefore;
        read.mLayouts.clear();
        mRead = nullptr;
        if (!errorText.isEmpty()) {
            qDeleteAll(layouts);
            Refuse(errorText, resourcesBefore);
        } else {
            for (cRunnerLayout* layout : layouts)
                mLayouts->append(layout);
            mLayoutsPassed = false;
        }
        if (done)
            done(errorText.isEmpty());
        return true;
    };
    const auto bodyError = [&read] {
        if (read.mWidgetsLeft < 0)
            return kTooManyWidgets;
        // Read in turns, the part that went bad may be made before the document's end is reached.
        const bool tooManyAttributes = read.mTooManyAttributes || (read.mParser && read.mParser->mBounded.Exceeded());
        return tooManyAttributes ? kTooManyAttributes : kInvalidData;
    };

    if (!read.mRootApplied) {
        read.mRootApplied = true;
        if (read.mRoot == sRead::eRoot::NotAConfiguration || read.mRoot == sRead::eRoot::TooManyAttributes) {
            ZU_DIAG("Error");
            return finish(read.mRoot == sRead::eRoot::TooManyAttributes ? kTooManyAttributes : kInvalidData);
        }
        ZU_DIAG("%s", qPrintable(read.mRootName));
        if (read.mRoot == sRead::eRoot::NoVersion) {
            ZU_ERR("Error reading version");
            return finish(kNoVersion);
        }
        SetVersionString(read.mVersion);
        if (read.mValidated && !ValidateVersionStringSetIsNewer(version()))
            return finish(kInvalidVersion);
        // Whoever was told may have reset the configuration, which ended this read.
        if (read.mCancelled)
            return true;
    }

    QElapsedTimer clock;
    clock.start();
    // Widgets are counted as they are made: every widget is built at once, and past the bound the
    // memory and the time to show them grow beyond what a person waits for.
    while (sRead::sPart* next = read.PartAt(read.mNextPart)) {
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs)
            return false;
        sRead::sPart& part = *next;
        if (part.mKind == sRead::sPart::eKind::Resources) {
            constexpr std::size_t kImagesAtOnce = 64;
            AddResources(part.mResources, true, read.mNextImage, kImagesAtOnce);
            read.mNextImage += kImagesAtOnce;
            if (read.mNextImage < part.mResources.mImages.size())
                continue;
        } else if (part.mKind == sRead::sPart::eKind::Units) {
            QXmlStreamReader reader(part.mXml);
            reader.readNextStartElement();
            ReadUnitsFromXml(reader);
            part.mXml = QByteArray();
            if (reader.hasError() && !read.mCancelled)
                return finish(bodyError());
        } else {
            cParsedLayout& parsed = part.mLayout;
            if (!read.mLayoutAt) {
                // The page itself first, then its widgets in turns: a large layout takes many frames.
                parsed.Rewind();
                read.mIds.clear();
                read.mLayoutAt = cRunnerLayout::CreateHeaderFromXml(parsed, this);
                read.mLayouts.append(read.mLayoutAt);
            }
            const bool ended = read.mLayoutAt->ReadWidgets(parsed, read.mIds, &read.mWidgetsLeft,
                [&] { return read.mCancelled || (budgetMs >= 0 && clock.elapsed() >= budgetMs); });
            if (read.mCancelled)
                return true;
            if (!ended)
                return false;
            read.mLayoutAt = nullptr;
            const bool broken = parsed.hasError();
            parsed.Clear();
            if (broken && !read.mCancelled)
                return finish(bodyError());
        }
        if (read.mCancelled)
            return true;
        read.mNextImage = 0;
        ++read.mNextPart;
    }
    return finish(read.mBroken ? bodyError() : QString());
}

void cRunnerConfig::Refuse(const QString& errorText, const QList<cResource*>& resourcesBefore)
{
    Reset(false);
    const QSet<cResource*> before(resourcesBefore.begin(), resourcesBefore.end());
    const QList<cResource*> now = resources()->toList();
    for (cResource* resource : now) {
        if (!before.contains(resource)) {
            resources()->remove(resource);
            delete resource;
        }
    }
    // The refused file's version is not this configuration's.
    SetVersionString(QString());
    mErrorText = errorText;
}

void cRunnerConfig::setOnline()
{
    if (mOnline)
        return;
    mOnline = true;
    cConnectionUnit* primary = mConnections ? mConnections->PrimaryConnectionUnit() : nullptr;
    const QByteArray primaryAddress = AddressOf(primary);
    QSet<cConnectionUnit*> units;
    for (cConfigUnit* unit : this->units()->toList()) {
        if (unit->isPrimaryUnit())
            continue;
        if (primary && cConfigConnectionInterface::SameUnitAddress(AddressOf(unit), primaryAddress))
            continue;
        units.insert(unit);
    }
    if (primary)
        units.insert(primary);
    mConnectionInterface->ConnectToUnits(units);
}

void cRunnerConfig::SetOffline()
{
    mOnline = false;
    for (cConfigUnit* unit : units()->toList())
        unit->disconnectFromUnit();
}

void cRunnerConfig::SetLayoutsOnline()
{
    if (!mConnections || !mConnections->PrimaryConnectionUnit())
        return;
    mUnitsUpPassed = UnitsUp();
    mLayoutsPassed = true;
    for (cRunnerLayout* layout : mLayouts->toList())
        layout->SetOnline();
}

void cRunnerConfig::UnitsUpChanged()
{
    if (mLayoutsPassed && UnitsUp() == mUnitsUpPassed)
        return;
    SetLayoutsOnline();
}

QSet<cConnectionUnit*> cRunnerConfig::UnitsUp() const
{
    QSet<cConnectionUnit*> up;
    for (cConfigUnit* record : units()->toList()) {
        cConnectionUnit* unit = GetUnit(record->unitId());
        if (unit && unit->connected() && unit->authenticated())
            up.insert(unit);
    }
    return up;
}

QByteArray cRunnerConfig::AddressOf(const cConnectionUnit* unit) const
{
    if (!unit)
        return QByteArray();
    return unit->FindIpAddress(mConnections ? mConnections->MultiUnitFinder() : nullptr);
}

std::set<int> cRunnerConfig::GetResourcesHeld() const
{
    std::set<int> held;
    for (cResource* resource : resources()->toList())
        held.insert(resource->resourceId().toInt());
    return held;
}

cConnectionUnit* cRunnerConfig::GetUnit(int unitId) const
{
    cConfigUnit* found = nullptr;
    for (cConfigUnit* unit : units()->toList()) {
        if (unit->unitId() == unitId) {
            found = unit;
            break;
        }
    }
    if (!found)
        return nullptr;
    cConnectionUnit* primary = mConnections ? mConnections->PrimaryConnectionUnit() : nullptr;
    if (found->isPrimaryUnit())
        return primary;
    if (!primary)
        return found;
    // An address that cannot be found names no unit, so it never stands for the primary.
    if (cConfigConnectionInterface::SameUnitAddress(AddressOf(found), AddressOf(primary)))
        return primary;
    return found;
}
