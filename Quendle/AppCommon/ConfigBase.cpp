/*
 * Reads a configuration's Units and Resources XML into the lists of cConfigBase, and keeps a
 * locked copy of each resource's image data for other threads. Resource reading has two steps.
 * First the static readers walk the XML, collect the image elements into an sResourceList and
 * start each bitmap's decode on the pool. Then AddResources waits for each decode in document
 * order and inserts the resources sorted by name. All decoders of one read share a single atomic
 * byte budget, and oversized images are refused from their headers before any pixels are
 * allocated. Row signals of the resource model keep mImageEntries in the model's order.
 */
#include "Quendle/AppCommon/ConfigBase.h"

#include "Common/Qt/Base64Decoder.h"
#include "Common/Qt/RunOnPool.h"
#include "Quendle/AppCommon/QmlUnit.h"
#include "ZUNet/Core/Trace.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>

namespace
{

const QString kReleaseVersion = QStringLiteral("V1.3.1");
const QString kMultiUnitVersion = QStringLiteral("1.3.0");

// Built once on first call and shared by every later match; the optional V and X around the three
// numbers are matched but not captured.
const QRegularExpression& VersionFieldsPattern()
{
    static const QRegularExpression pattern(QStringLiteral("V?(\\d+)\\.(\\d+)\\.(\\d+)X?"));
    return pattern;
}

/// The three numbers of the first dotted version in `text`; false when there is none or a field
/// does not fit an int.
bool VersionFields(const QString& text, std::array<int, 3>& fields)
{
    // The pattern is not anchored, so the first version anywhere in the text counts: "build
    // V2.0.1X" yields 2, 0, 1.
    const QRegularExpressionMatch match = VersionFieldsPattern().match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // toInt fails on a field too long for an int, such as ten nines, and that rejects the
        // whole version.
        fields[std::size_t(i)] = match.captured(i + 1).toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// Bytes are folded from the last one down, so the first byte ends up lowest: bytes 0x02, 0x01 with
// length 2 give 0x0102, or 258. No bounds are checked here; IconImagesWithinLimit checks them
// before each read.
quint32 LittleEndian(const QByteArray& bytes, qint64 at, int length)
{
    quint32 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes[int(at + i)]);
    return value;
}

// Big-endian, as PNG stores its numbers: bytes 0, 0, 1, 0 give 256.
quint32 BigEndian32(const QByteArray& bytes, qint64 at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | uchar(bytes[int(at + i)]);
    return value;
}

/// Sides up to 2^32 each, as a PNG header may give them: checked alone first, the product cannot overflow.
bool WithinPixelLimit(qint64 width, qint64 height)
{
    // With a limit of 67,108,864 pixels, 8192 x 8192 passes exactly, 8193 x 8192 fails, and 100000
    // x 1 fails on the width test alone.
    const qint64 limit = cConfigBase::kMaxImagePixels;
    return width <= limit && height <= limit && width * height <= limit;
}

/// An icon's directory gives each entry's size in one byte, while the PNG or device-independent
/// bitmap inside says its own, and the decoder allocates what the inner image says: every entry's
/// inner size is held to the pixel limit.
bool IconImagesWithinLimit(const QByteArray& bytes)
{
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    // Fewer than six bytes cannot hold the directory header, whose entry count sits at bytes 4 and
    // 5.
    const qint64 total = bytes.size();
    if (total < 6)
        return false;
    const int count = int(LittleEndian(bytes, 4, 2));
    for (int i = 0; i < count; ++i) {
        // Entries are 16 bytes each after the 6-byte header: entry 2 starts at 38, and its data
        // offset is read at 50.
        const qint64 entry = 6 + qint64(16) * i;
        // A count larger than the directory really holds stops at the last complete entry rather
        // than reading past the end.
        if (entry + 16 > total)
            break;
        const qint64 offset = LittleEndian(bytes, entry + 12, 4);
        if (offset + 24 > total)
            continue; // nothing there for the decoder to read
        // For PNG data the IHDR width and height follow the 8-byte signature and the chunk's
        // length and type, at offsets 16 and 20.
        if (bytes.mid(int(offset), 8) == pngSignature) {
            if (!WithinPixelLimit(BigEndian32(bytes, offset + 16), BigEndian32(bytes, offset + 20)))
                return false;
            continue;
        }
        // The header's height counts the colour rows and the mask rows together.
        const qint64 width = std::abs(qint64(qint32(LittleEndian(bytes, offset + 4, 4))));
        const qint64 height = std::abs(qint64(qint32(LittleEndian(bytes, offset + 8, 4))));
        // Otherwise the data is read as a bitmap header with a signed width at 4 and height at 8,
        // so a height of -64 counts as 64; with the mask rows halved, a 32 x 64 header is checked
        // as 32 x 32.
        if (!WithinPixelLimit(width, height / 2))
            return false;
    }
    return true;
}

/// Takes `bytes` from what is left of the decoded-image budget; false, taking nothing, when it
/// does not fit.
bool TakeFromBudget(std::atomic<qint64>& left, qint64 bytes)
{
    // On failure compare_exchange_weak reloads `now` with the value another decoder left, so the
    // fit test is redone on fresh data, and a spurious failure just loops. With 100 left, two
    // takes of 60 cannot both succeed.
    qint64 now = left.load();
    do {
        if (bytes > now)
            return false;
    } while (!left.compare_exchange_weak(now, now - bytes));
    return true;
}

/// Decodes a bitmap of the format its bytes name; refuses, before allocating them, images above
/// the pixel limit whatever their container says, and images that no longer fit the budget of
/// decoded bytes that `bytesLeft` holds for the whole configuration.
QImage DecodeBitmap(const QByteArray& bytes, std::atomic<qint64>* bytesLeft, const std::atomic<bool>* cancelled)
{
    // A null `cancelled` means never cancelled.
    if (cancelled && cancelled->load())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Format and size come from the header before any pixel is decoded; a reader that cannot give
    // a valid size this way is refused below.
    QImageReader reader(&buffer);
    // A bitmap resource holds a bitmap: vector data is not rendered (with its fonts) at read time.
    const QByteArray format = reader.format();
    if (format.startsWith("svg"))
        return QImage();
    const QSize size = reader.size();
    if (!size.isValid() || !WithinPixelLimit(size.width(), size.height()))
        return QImage();
    // ICO and CUR report the size of one image, while the file may hold others, so every entry is
    // checked.
    if ((format == "ico" || format == "cur") && !IconImagesWithinLimit(bytes))
        return QImage();
    // Taken before decoding, at the depth the header names (four bytes a pixel when it names
    // none), and settled to the decoded image's own size afterwards.
    const QImage::Format decodedFormat = reader.imageFormat();
    const int depth
        = decodedFormat == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decodedFormat).bitsPerPixel();
    // Rows are padded to whole 32-bit words: 100 pixels at 24 bits take (2400 + 31) / 32 * 4 = 300
    // bytes, so a 100 x 50 image expects 15,000 bytes.
    const qint64 expected = qint64(size.height()) * ((qint64(size.width()) * depth + 31) / 32 * 4);
    if (!TakeFromBudget(*bytesLeft, expected)) {
        ZU_ERR("Decoded images past %lld MB: an image of %d x %d refused", cConfigBase::kMaxDecodedImageBytes >> 20,
            size.width(), size.height());
        return QImage();
    }
    QImage image;
    // A failed decode gives back what was taken, so the budget counts only images that were kept.
    if (!reader.read(&image)) {
        *bytesLeft += expected;
        return QImage();
    }
    // The decoded image may use a wider format than the header named. A larger result takes the
    // difference too; if that no longer fits, the image is dropped and its first take refunded.
    const qint64 extra = image.sizeInBytes() - expected;
    if (extra > 0 && !TakeFromBudget(*bytesLeft, extra)) {
        *bytesLeft += expected;
        ZU_ERR("Decoded images past %lld MB: an image of %d x %d refused", cConfigBase::kMaxDecodedImageBytes >> 20,
            size.width(), size.height());
        return QImage();
    }
    // A smaller result returns the surplus: `extra` is negative here, so subtracting it adds to
    // the budget.
    if (extra < 0)
        *bytesLeft -= extra;
    return image;
}

/// The element's Base64 text decoded as the reader hands it over, from the reader's own buffer; an
/// element inside it is an error of the stream, as with `readElementText`.
bool ReadBase64Text(QXmlStreamReader& reader, QByteArray& bytes)
{
    // Each text chunk is passed to the decoder as it is read, without first joining the element's
    // whole text.
    cBase64Decoder decoder;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            decoder.Append(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            bytes = decoder.Take();
            return true;
        case QXmlStreamReader::StartElement:
            reader.raiseError(QStringLiteral("Expected character data."));
            return false;
        // Comments and processing instructions inside the element are passed over.
        default:
            break;
        }
    }
    // The stream ended or failed before the element closed; `bytes` is left unchanged.
    return false;
}

} // namespace

cConfigBase::cConfigBase(QObject* parent, cApplicationInterface* application)
    : cImageResourceHost(parent)
    , mApplication(application)
    , mResources(new QQmlObjectListModel<cResource>(this, QByteArray(), QByteArray()))
    , mUnits(new QQmlObjectListModel<cConfigUnit>(this, QByteArray(), QByteArray()))
{
    // Unit row changes emit UnitsListChanged, while the resource rows drive the locked image-entry
    // copy.
    connect(mUnits, &QAbstractItemModel::rowsInserted, this, &cConfigBase::UnitsListChanged);
    connect(mUnits, &QAbstractItemModel::rowsRemoved, this, &cConfigBase::UnitsListChanged);
    // The provider's copy of the images follows every change of the list, whoever makes it.
    connect(mResources, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { ResourceRowsInserted(first, last); });
    connect(mResources, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex&, int first, int last) { ResourceRowsRemoved(first, last); });
    connect(mResources, &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
            ResourceRowsMoved(first, last, destination);
        });
    // A reset gives no row range, so the copy is rebuilt from scratch.
    connect(mResources, &QAbstractItemModel::modelReset, this, &cConfigBase::RebuildImageEntries);
}

cConfigBase::~cConfigBase()
{
    // Every connection is cut before the lists are cleared, so clearing mUnits emits nothing back
    // into a configuration being destroyed, and the resource handlers no longer run.
    disconnect(this, nullptr, nullptr, nullptr);
    mUnits->disconnect(this);
    mResources->disconnect(this);
    mUnits->clear();
    // Entries are cleared under the lock because the image provider may be reading them from its
    // own threads.
    const std::lock_guard<std::mutex> locker(mImageLock);
    mImageEntries.clear();
}

QString cConfigBase::CCReleaseVersion()
{
    // Computed once on first call: the captured digits without the V and X, here "1.3.1".
    static const QString version = [] {
        static const QRegularExpression pattern(QStringLiteral("V?(\\d+\\.\\d+\\.\\d+)X?"));
        return pattern.match(kReleaseVersion).captured(1);
    }();
    return version;
}

std::array<UBYTE, 3> cConfigBase::CCReleaseVersionArray()
{
    // Each field is narrowed to a UBYTE, keeping its low eight bits.
    std::array<int, 3> fields {};
    VersionFields(kReleaseVersion, fields);
    return { UBYTE(fields[0]), UBYTE(fields[1]), UBYTE(fields[2]) };
}

void cConfigBase::Reset(bool resetResources)
{
    // Resource ids restart from zero only when the resources go too; otherwise new ids keep
    // counting past the resources that remain.
    if (resetResources) {
        mNextResourceId = 0;
        // The list is copied and the model cleared before deleting, so no row points at a deleted
        // object, and the row-removal handler updates the image entries first.
        const QList<cResource*> resources = mResources->toList();
        mResources->clear();
        qDeleteAll(resources);
    }
    mNextUnitId = 0;
    const QList<cConfigUnit*> units = mUnits->toList();
    mUnits->clear();
    qDeleteAll(units);
    mConfigVersionIsNewer = false;
    // The version goes back to the release version without emitting versionStringChanged.
    mVersion = CCReleaseVersion();
}

void cConfigBase::SetConfigVersionIsNewer(bool isNewer)
{
    // The signal fires only on an actual change.
    if (isNewer == mConfigVersionIsNewer)
        return;
    mConfigVersionIsNewer = isNewer;
    Q_EMIT configVersionIsNewerChanged();
}

void cConfigBase::SetVersionString(const QString& version)
{
    mVersion = version;
    Q_EMIT versionStringChanged();
}

bool cConfigBase::ValidateVersionStringSetIsNewer(const QString& version)
{
    std::array<int, 3> file {};
    std::array<int, 3> own {};
    // A text without three numeric fields leaves the flag as it was and reports failure.
    if (!VersionFields(version, file) || !VersionFields(kReleaseVersion, own))
        return false;
    // std::array compares field by field: 1.4.0 > 1.3.1 because 4 > 3 decides before the last
    // field, and 1.3.1 against itself gives false.
    SetConfigVersionIsNewer(file > own);
    return true;
}

bool cConfigBase::VersionIsMultiUnitVersion(const QString& version)
{
    return version.compare(kMultiUnitVersion, Qt::CaseSensitive) >= 0;
}

template <typename Read> void cConfigBase::ReadAndAdd(bool dropRawBitmapData, Read read)
{
    sResourceList list;
    list.mNextResourceId = mNextResourceId;
    // The budget is what kMaxDecodedImageBytes leaves after the images already listed. It lives on
    // this stack, and AddResources waits on every bitmap future before returning, so no decode
    // outlives it. No cancellation flag is given here.
    std::atomic<qint64> bytesLeft(kMaxDecodedImageBytes - DecodedImageBytes());
    read(sResourceReading { &mDecodePool, &bytesLeft, nullptr, this, dropRawBitmapData }, list);
    AddResources(list, dropRawBitmapData);
}

void cConfigBase::ReadResourcesXml(QXmlStreamReader& reader, bool dropRawBitmapData)
{
    ReadAndAdd(dropRawBitmapData,
        [&reader](const sResourceReading& how, sResourceList& list) { ReadResourceList(reader, how, list); });
}

void cConfigBase::ReadResourceGroupXml(QXmlStreamReader& reader, bool dropRawBitmapData)
{
    ReadAndAdd(dropRawBitmapData,
        [&reader](const sResourceReading& how, sResourceList& list) { ReadResourceGroup(reader, how, list); });
}

void cConfigBase::ReadResourceXml(QXmlStreamReader& reader, bool dropRawBitmapData, const QString& group)
{
    ReadAndAdd(dropRawBitmapData, [&reader, &group](const sResourceReading& how, sResourceList& list) {
        ReadResource(reader, how, list, group);
    });
}

void cConfigBase::AddResources(sResourceList& list, bool dropRawBitmapData, std::size_t first, std::size_t count)
{
    // Ids read into the list push the next id up but never down.
    mNextResourceId = std::max(mNextResourceId, list.mNextResourceId);
    // `count` is clamped to the list size before the addition, so the default of size_t(-1) cannot
    // wrap: 5 images from 2 give end = min(5, 2 + 5) = 5.
    const std::size_t end = std::min(list.mImages.size(), first + std::min(count, list.mImages.size()));
    for (std::size_t i = first; i < end; ++i) {
        sPendingImage& image = list.mImages[i];
        const bool bitmap = image.mSubtype != cImageResource::SvgSubtype();
        // PoolResult blocks until that bitmap is decoded, so resources are inserted one at a time
        // in document order. SVG data is not decoded here and gets a null image.
        FinishImage(image, bitmap ? PoolResult(image.mDecoded) : QImage(), dropRawBitmapData);
    }
}

void cConfigBase::ReadResourceList(QXmlStreamReader& reader, const sResourceReading& how, sResourceList& list)
{
    while (reader.readNextStartElement()) {
        // Other elements are skipped whole, children included; resources outside any group go to
        // the custom group.
        if (reader.name() == QLatin1String("ResourceGroup"))
            ReadResourceGroup(reader, how, list);
        else if (reader.name() == QLatin1String("Resource"))
            ReadResource(reader, how, list, cResource::CustomGroupName());
        else
            reader.skipCurrentElement();
    }
}

void cConfigBase::ReadResourceGroup(QXmlStreamReader& reader, const sResourceReading& how, sResourceList& list)
{
    const QString name = reader.attributes().value(QLatin1String("name")).toString();
    // A group without a name is skipped whole, its resources too.
    if (name.isEmpty()) {
        ZU_ERR("Unable to determine resource group name");
        reader.skipCurrentElement();
        return;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Resource"))
            ReadResource(reader, how, list, name);
        else
            reader.skipCurrentElement();
    }
}

void cConfigBase::ReadResource(
    QXmlStreamReader& reader, const sResourceReading& how, sResourceList& list, const QString& group)
{
    QString id;
    QString type = QStringLiteral("unknown");
    QString name;
    QString subtype;
    bool isDefault = false;
    QStringList tags;
    bool recolourable = false;
    QColor recolourableColour;

    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringRef key = attribute.name();
        if (key == QLatin1String("id")) {
            id = attribute.value().toString();
            // Ids are mapped only when the raw bitmap data is kept and a configuration is
            // attached.
            if (!how.mDropRawBitmapData && how.mHooks)
                id = how.mHooks->MapResourceId(id);
            bool ok = false;
            const int number = id.toInt(&ok);
            // The next id is the number plus one: a number at the top of the range has none.
            if (!ok || number == INT_MAX) {
                ZU_ERR("Error reading resource id");
                // Only the attribute loop stops here; the element is still read below with the
                // attributes seen so far.
                break;
            }
            // Reading ids 3 and 7 leaves the next id at 8; a lower id read later does not lower
            // it.
            if (number >= list.mNextResourceId)
                list.mNextResourceId = number + 1;
        } else if (key == QLatin1String("type")) {
            type = attribute.value().toString();
        } else if (key == QLatin1String("name")) {
            name = attribute.value().toString();
        } else if (key == QLatin1String("subtype")) {
            subtype = attribute.value().toString();
        } else if (key == QLatin1String("default")) {
            bool ok = false;
            const int value = attribute.value().toInt(&ok);
            if (!ok)
                ZU_ERR("Error reading resource default flag '%s'", qPrintable(attribute.value().toString()));
            // A flag that does not parse counts as not default.
            isDefault = ok && value != 0;
        } else if (key == QLatin1String("tags")) {
            // Tags are split at commas as written, without trimming; an empty attribute gives one
            // empty tag.
            tags = attribute.value().toString().split(QLatin1Char(','));
        } else if (key == QLatin1String("recolourableColour")) {
            // Any recolourableColour attribute marks the image recolourable, even when its text is
            // not a valid colour.
            recolourableColour = QColor(attribute.value().toString());
            recolourable = true;
        }
    }

    // Without an id the element is skipped whole, whatever its type.
    if (id.isEmpty()) {
        reader.skipCurrentElement();
        return;
    }
    // Other types go to the hook; without one they are skipped.
    if (type != cImageResource::Type()) {
        if (how.mHooks)
            how.mHooks->ReadOtherResourceXml(reader, id, type, name, isDefault);
        // Whatever the hook left of the element is not read as a sibling.
        if (!reader.isEndElement() || reader.name() != QLatin1String("Resource"))
            reader.skipCurrentElement();
        return;
    }

    sPendingImage pending { id, name, QByteArray(), subtype, group, tags, recolourable, recolourableColour, {} };
    // On failure the reader has an error or has reached the end, so nothing is skipped and the
    // image is dropped.
    if (!ReadBase64Text(reader, pending.mBytes))
        return;
    // Bitmaps decode on the pool while the reader goes on; they join the list in document order
    // when they are added.
    if (subtype != cImageResource::SvgSubtype())
        pending.mDecoded
            = RunOnPool(*how.mPool, [bytes = pending.mBytes, bytesLeft = how.mBytesLeft, cancelled = how.mCancelled] {
                  return DecodeBitmap(bytes, bytesLeft, cancelled);
              });
    // The pool task captured its own copies of the bytes and the two pointers, so moving `pending`
    // into the list leaves the decode unaffected.
    list.mImages.push_back(std::move(pending));
}

qint64 cConfigBase::DecodedImageBytes() const
{
    qint64 bytes = 0;
    // A null image contributes 0 bytes.
    for (cResource* resource : mResources->toList()) {
        if (auto* image = qobject_cast<cImageResource*>(resource))
            bytes += image->Image().sizeInBytes();
    }
    return bytes;
}

void cConfigBase::FinishImage(sPendingImage& pending, const QImage& image, bool dropRawBitmapData)
{
    if (pending.mSubtype != cImageResource::SvgSubtype()) {
        // A bitmap whose decode failed or was refused is logged and not added; its id has still
        // raised the next resource id.
        if (image.isNull()) {
            ZU_ERR("Error loading image data from xml");
            return;
        }
        // Dropping the raw bytes keeps only the decoded image; SVG data keeps its bytes, since no
        // image is decoded from them here.
        if (dropRawBitmapData)
            pending.mBytes = QByteArray();
    }
    // The new resource is a child of this configuration and is placed by name.
    InsertNewResource(new cImageResource(this, pending.mId, pending.mName, image, pending.mBytes, pending.mSubtype,
        pending.mGroup, pending.mTags, pending.mRecolourable, pending.mRecolourableColour, this));
}

void cConfigBase::ReadOtherResourceXml(QXmlStreamReader&, const QString&, const QString&, const QString&, bool) { }

void cConfigBase::ReadUnitsFromXml(QXmlStreamReader& reader)
{
    // Elements other than Unit are skipped whole.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Unit")) {
            reader.skipCurrentElement();
            continue;
        }
        QByteArray password;
        // A null unit is skipped without a message; the password comes back through the out
        // parameter.
        cConfigUnit* unit = cConfigUnit::CreateFromXML(reader, this, password);
        if (!unit)
            continue;
        if (!password.isEmpty())
            SetUnitPassword(unit, password);
        // The next id rises past every id read, even for a unit refused below.
        if (unit->unitId() >= mNextUnitId)
            mNextUnitId = unit->unitId() + 1;
        // A refused unit still belongs to the caller, so it is deleted here.
        if (InsertNewUnit(unit) == -1) {
            ZU_ERR("Failed to load unit %d '%s'", unit->unitId(), qPrintable(unit->NameOrIpAddress()));
            delete unit;
        }
    }
}

int cConfigBase::InsertNewUnit(cConfigUnit* unit)
{
    // Duplicate ids are always refused, duplicate names only when neither unit is primary. The
    // name check is case-sensitive, while the sort below ignores case.
    const QString text = unit->NameOrIpAddress();
    const int count = mUnits->count();
    for (int i = 0; i < count; ++i) {
        const cConfigUnit* existing = mUnits->at(i);
        if (existing->unitId() == unit->unitId()) {
            ZU_ERR("Duplicate unit id %d", unit->unitId());
            return -1;
        }
        if (existing->NameOrIpAddress() == text && !unit->isPrimaryUnit() && !existing->isPrimaryUnit()) {
            ZU_ERR("Duplicate unit name/ip address '%s'", qPrintable(text));
            return -1;
        }
    }
    for (int i = 0; i < count; ++i) {
        // The unit goes before the first name that is greater ignoring case, so equal names keep
        // their arrival order; "b" inserted into "A", "C" lands at index 1.
        if (mUnits->at(i)->NameOrIpAddress().compare(text, Qt::CaseInsensitive) > 0) {
            mUnits->insert(i, unit);
            return i;
        }
    }
    mUnits->append(unit);
    return count;
}

int cConfigBase::InsertNewResource(cResource* resource)
{
    // The list is kept in name order, so the first name that compares greater is found by halving.
    const QString name = resource->Name();
    // upper_bound needs the list already sorted in this same case-insensitive order, which
    // insertions through this method keep.
    const QList<cResource*>& items = mResources->toList();
    const auto place = std::upper_bound(items.begin(), items.end(), name,
        [](const QString& key, cResource* item) { return item->Name().compare(key, Qt::CaseInsensitive) > 0; });
    const int index = int(place - items.begin());
    mResources->insert(index, resource);
    // The signal is emitted after the row is in place, so a listener finds the resource in the
    // list.
    Q_EMIT ResourceInserted(resource->resourceId());
    return index;
}

int cConfigBase::AddDefaultUnitFromPrimary()
{
    cConnectionUnit* primary = mApplication ? mApplication->PrimaryUnit() : nullptr;
    if (!primary)
        return -1;
    // Unit id 0, marked primary, named and typed after the application's primary unit.
    auto* unit = new cConfigUnit(this, 0, primary->NameOrIpAddress(), primary->type(), true, QString(), this);
    // A configuration that already has a unit 0 refuses this one: nothing may bind to it then.
    if (InsertNewUnit(unit) == -1) {
        delete unit;
        return -1;
    }
    return unit->unitId();
}

cImageResource* cConfigBase::GetImageResource(const QString& id) const
{
    // A linear scan in list order: the first image with the id, or null, also when only a
    // non-image resource has it.
    const int count = mResources->count();
    for (int i = 0; i < count; ++i) {
        auto* image = qobject_cast<cImageResource*>(mResources->at(i));
        if (image && image->resourceId() == id)
            return image;
    }
    return nullptr;
}

bool cConfigBase::FindImageData(const QString& id, sImageData& data) const
{
    // Called from the image provider's threads, so only the locked copy is read, never the QObject
    // list; the data is copied out while the lock is held.
    const std::lock_guard<std::mutex> locker(mImageLock);
    for (const sImageEntry& entry : mImageEntries) {
        if (entry.mIsImage && entry.mId == id) {
            data = entry.mData;
            return true;
        }
    }
    return false;
}

QString cConfigBase::qmlUnitToUnitType(cQmlUnit* QmlUnit)
{
    return cConnectionUnit::QmlUnitToUnitType(QmlUnit);
}

bool cConfigBase::isImageRecolourable(QString ImageId)
{
    // Every _basic image is recolourable; of the default_ images all but two are; other ids follow
    // their resource, and an unknown id is not.
    if (ImageId.startsWith(QLatin1String("_basic")))
        return true;
    if (ImageId.startsWith(QLatin1String("default_")))
        return ImageId != QLatin1String("default_btn_off_0") && ImageId != QLatin1String("default_led_off_0");
    const cImageResource* image = GetImageResource(ImageId);
    return image && image->Recolourable();
}

QColor cConfigBase::getRecolourableColour(QString ImageId)
{
    static const QColor white(QStringLiteral("#FFFFFF"));
    static const std::array<QColor, 5> themes = { QColor(QStringLiteral("#6EFF36")), QColor(QStringLiteral("#FE4F00")),
        QColor(QStringLiteral("#0D72B8")), QColor(QStringLiteral("#FFD100")), QColor(QStringLiteral("#0D69B9")) };
    static const QRegularExpression themePattern(QStringLiteral("default_th_(\\d+)"));

    // A default_ id not starting with default_th takes the first theme colour. default_th_N takes
    // theme N for N from 0 to 4 and white otherwise: default_th_3 gives themes[3], while
    // default_th_7 and a bare default_th give white. A number too long for an int counts as 0.
    if (ImageId.startsWith(QLatin1String("default_"))) {
        if (!ImageId.startsWith(QLatin1String("default_th")))
            return themes[0];
        const QRegularExpressionMatch match = themePattern.match(ImageId);
        if (!match.hasMatch())
            return white;
        bool ok = false;
        int theme = match.captured(1).toInt(&ok);
        if (!ok)
            theme = 0;
        return theme >= 0 && theme < int(themes.size()) ? themes[std::size_t(theme)] : white;
    }
    // Other ids take their resource's colour, or white when no image resource has that id.
    const cImageResource* image = GetImageResource(ImageId);
    return image ? image->RecolourableColour() : white;
}

cConfigBase::sImageEntry cConfigBase::EntryFor(cResource* resource)
{
    sImageEntry entry;
    entry.mId = resource->resourceId();
    // Non-image resources get an entry too, so the copy stays row-for-row aligned with the model.
    if (auto* image = qobject_cast<cImageResource*>(resource)) {
        entry.mIsImage = true;
        entry.mData = image->ImageData();
    }
    return entry;
}

void cConfigBase::ResourceRowsInserted(int first, int last)
{
    // Entries are built before the lock is taken, and the lock is held only for the vector edits;
    // the model already holds the new rows at first..last.
    QVector<sImageEntry> entries;
    for (int row = first; row <= last; ++row)
        entries.append(EntryFor(mResources->at(row)));
    const std::lock_guard<std::mutex> locker(mImageLock);
    for (int i = 0; i < entries.size(); ++i)
        mImageEntries.insert(first + i, entries[i]);
}

void cConfigBase::ResourceRowsRemoved(int first, int last)
{
    const std::lock_guard<std::mutex> locker(mImageLock);
    // Removes last - first + 1 entries: rows 2..4 drop three entries starting at 2.
    mImageEntries.remove(first, last - first + 1);
}

void cConfigBase::ResourceRowsMoved(int first, int last, int destination)
{
    const std::lock_guard<std::mutex> locker(mImageLock);
    const QVector<sImageEntry> moving = mImageEntries.mid(first, last - first + 1);
    mImageEntries.remove(first, moving.size());
    // Qt's destination counts positions before the move. Rows 1..2 of a,b,c,d,e,f moved to 5 are
    // removed, giving a,d,e,f, and reinserted at 5 - 2 = 3, giving a,d,e,b,c,f.
    const int to = destination > last ? destination - moving.size() : destination;
    for (int i = 0; i < moving.size(); ++i)
        mImageEntries.insert(to + i, moving[i]);
}

void cConfigBase::RebuildImageEntries()
{
    // Built outside the lock and swapped in whole, so a reader sees either the old copy or the new
    // one.
    QVector<sImageEntry> entries;
    const int count = mResources->count();
    for (int row = 0; row < count; ++row)
        entries.append(EntryFor(mResources->at(row)));
    const std::lock_guard<std::mutex> locker(mImageLock);
    mImageEntries = entries;
}
