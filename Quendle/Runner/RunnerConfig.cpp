#include "Quendle/Runner/RunnerConfig.h"

#include "Common/Qt/RunOnPool.h"
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/AppCommon/Resource.h"
#include "Quendle/Runner/AttributeBoundDevice.h"
#include "Quendle/Runner/PanelLEDControlHelper.h"
#include "Quendle/Runner/ParsedLayout.h"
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
#include <vector>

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

/// One read: what the reading thread prepared from the document, then how far the GUI thread has
/// made it.
struct cRunnerConfig::sRead {
    enum class eRoot { Fine, NotAConfiguration, NoVersion, TooManyAttributes };
    /// A top-level part of the document, in document order.
    struct sPart {
        enum class eKind { Units, Layout, Resources } mKind;
        /// The units element itself, read again on the GUI thread.
        QByteArray mXml;
        sResourceList mResources;
        /// A layout as parsed here; the GUI thread makes its widgets from it.
        cParsedLayout mLayout;
    };

    /// Reads the whole document without touching the configuration: the root, a copy of each
    /// `Units` element, each `Layout` element parsed and the resources, whose bitmaps it waits for.
    void Prepare(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget);

    std::atomic<bool> mCancelled { false };
    std::function<void(bool)> mDone;

    eRoot mRoot = eRoot::Fine;
    QString mRootName;
    bool mValidated = false;
    QString mVersion;
    std::vector<sPart> mParts;
    /// The document goes bad somewhere.
    bool mBroken = false;
    /// Where it goes bad, an element has more attributes than allowed.
    bool mTooManyAttributes = false;

    QList<cResource*> mResourcesBefore;
    /// Made so far, shown when the read succeeds.
    QList<cRunnerLayout*> mLayouts;
    bool mRootApplied = false;
    std::size_t mNextPart = 0;
    std::size_t mNextImage = 0;
    int mWidgetsLeft = kMaxWidgets;
};

void cRunnerConfig::sRead::Prepare(QIODevice& file, QThreadPool& decodePool, qint64 decodeBudget)
{
    cAttributeBoundDevice bounded(file, kMaxAttributes);
    QXmlStreamReader reader(&bounded);
    if (!reader.readNextStartElement()
        || (reader.name() != QLatin1String("QuendleConfig") && reader.name() != QLatin1String("TembrelConfig"))) {
        mRoot = bounded.Exceeded() ? eRoot::TooManyAttributes : eRoot::NotAConfiguration;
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
        mRoot = eRoot::NoVersion;
        return;
    }
    mVersion = appVersionSeen ? appVersion : version;

    std::atomic<qint64> bytesLeft(decodeBudget);
    const sResourceReading how { &decodePool, &bytesLeft, &mCancelled, nullptr, true };
    while (!mCancelled.load(std::memory_order_relaxed) && reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("Units")) {
            mParts.push_back({ sPart::eKind::Units, CopyElement(reader, mCancelled), {}, {} });
        } else if (name == QLatin1String("Layouts")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Layout")) {
                    mParts.push_back({ sPart::eKind::Layout, QByteArray(), {}, {} });
                    mParts.back().mLayout.Parse(reader, mCancelled);
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (name == QLatin1String("Resources")) {
            mParts.push_back({ sPart::eKind::Resources, QByteArray(), {}, {} });
            ReadResourceList(reader, how, mParts.back().mResources);
        } else {
            reader.skipCurrentElement(); // UIOptions and anything unknown
        }
    }
    // A document that breaks off or goes bad anywhere, even after its root, is not a configuration:
    // a partial one would show a page with widgets missing and no word of why.
    while (!reader.atEnd() && !reader.hasError() && !mCancelled.load(std::memory_order_relaxed))
        reader.readNext();
    mBroken = reader.hasError();
    mTooManyAttributes = bounded.Exceeded();
    // The GUI thread never waits for a bitmap.
    for (sPart& part : mParts) {
        for (sPendingImage& image : part.mResources.mImages)
            WaitForPool(image.mDecoded);
    }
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
    reading->Prepare(file, DecodePool(), kMaxDecodedImageBytes - DecodedImageBytes());
    Apply(*reading, -1);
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
        return read.mTooManyAttributes ? kTooManyAttributes : kInvalidData;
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
    while (read.mNextPart < read.mParts.size()) {
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs)
            return false;
        sRead::sPart& part = read.mParts[read.mNextPart];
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
            // Widget ids are unique within one layout only.
            QSet<int> ids;
            part.mLayout.Rewind();
            cRunnerLayout* layout = cRunnerLayout::CreateFromXml(part.mLayout, ids, this, &read.mWidgetsLeft);
            if (read.mCancelled)
                delete layout;
            else
                read.mLayouts.append(layout);
            const bool broken = part.mLayout.hasError();
            part.mLayout.Clear();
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
