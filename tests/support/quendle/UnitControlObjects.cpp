/*
 * Builds the unit's source selector objects and channel-name objects from the JSON description,
 * registers their parameter pairs under each key with the test config manager, and carries out
 * text commands on them. Each setter stores its value under the object's mutex, then sends a
 * message addressed to the matching parameter to that parameter's inform list. A new link gets the
 * stored value through UpdateNewObject. Of all the parameters, only a source selector's current
 * source accepts writes from linked objects; every other incoming method goes to cNetObject.
 */
#include "tests/support/quendle/UnitControlObjects.h"

#include "ZUNet/Core/NetObject.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"
#include "tests/support/quendle/TestConfigManager.h"

#include <QJsonArray>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

namespace
{

// One-byte payload holding `value`.
cZUNetMessage ByteMessage(UBYTE value)
{
    cZUNetMessage message { 1 };
    message.SetDataBufferUBYTE(value, 0);
    return message;
}

/// The text and its NUL.
cZUNetMessage TextMessage(const std::string& text)
{
    // The size includes the NUL, so an empty text gives a one-byte message holding only the NUL.
    cZUNetMessage message { UWORD(text.size() + 1) };
    std::memcpy(message.mDataBuffer, text.c_str(), text.size() + 1);
    return message;
}

} // namespace

/// A source selector's objects at the unit (see cUnitControlObjects for the parameters).
class cUnitSourceObject : public cNetObject
{
public:
    /// Sources the object holds room for; a larger count is cut to it.
    static constexpr int kMaxSources = 32;
    /// Characters of a source name a message carries.
    static constexpr int kMaxNameLength = 64;
    // Parameter layout: 0 count, 1 current, 2 to 33 one name per source, 34 to 65 one colour per
    // source. For example, source 3's name is parameter 5 and its colour is parameter 37.
    static constexpr UWORD kCount = 0;
    static constexpr UWORD kCurrent = 1;
    static constexpr UWORD kFirstName = 2;
    static constexpr UWORD kFirstColour = kFirstName + kMaxSources;

    // The object has kFirstColour + kMaxSources = 66 parameters.
    explicit cUnitSourceObject(const QString& name)
        : cNetObject(name.toUtf8().constData(), UWORD(kFirstColour + kMaxSources))
    {
    }
    ~cUnitSourceObject() override { Unregister(); }

    /// The pairs a selector's request key answers with.
    std::list<std::pair<std::string, UWORD>> Pairs() const
    {
        std::list<std::pair<std::string, UWORD>> pairs;
        // Only the first name and first colour parameters are listed, not one pair per source.
        for (UWORD parameter : { kCount, kCurrent, kFirstName, kFirstColour })
            pairs.emplace_back(GetName(), UWORD(PARAMETER_BASE + parameter));
        return pairs;
    }

    /// The callers of these hold the poll lock.
    void SetCount(int count) { SetByte(kCount, mCount, UBYTE(qBound(0, count, kMaxSources))); }
    // Clamped to 0..255, not to the current count.
    void SetCurrent(int current) { SetByte(kCurrent, mCurrent, UBYTE(qBound(0, current, 255))); }
    void SetSourceName(int source, const QString& name)
    {
        // Sources outside 0..31 are ignored and nothing is sent.
        if (source < 0 || source >= kMaxSources)
            return;
        // Cut to 64 characters before UTF-8 conversion, so the byte length can be larger.
        const std::string text = name.left(kMaxNameLength).toStdString();
        {
            // The mutex covers only the store; the message is sent after it is released.
            std::lock_guard<std::mutex> locker(mLock);
            mNames[std::size_t(source)] = text;
        }
        cZUNetMessage change = TextMessage(text);
        Inform(change, UWORD(kFirstName + source));
    }
    void SetColour(int source, int colour)
    {
        if (source >= 0 && source < kMaxSources)
            SetByte(UWORD(kFirstColour + source), mColours[std::size_t(source)], UBYTE(qBound(0, colour, 255)));
    }

    QString Report() const
    {
        std::lock_guard<std::mutex> locker(mLock);
        QStringList names;
        // Lists only the first mCount names. Names past the count are kept and reappear if the
        // count grows.
        for (int i = 0; i < mCount; ++i)
            names << QString::fromStdString(mNames[std::size_t(i)]);
        return QStringLiteral("count %1 current %2 names %3").arg(mCount).arg(mCurrent).arg(names.join('|'));
    }

    void EntrypointMessage(cZUNetMessage& message) override
    {
        // Only the current source is the runner's to write.
        if (message.mMethod != PARAMETER_BASE + kCurrent) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        // A message that fails the one-byte length check is dropped, and neither stored nor
        // forwarded.
        if (!ZU_CHECK_LENGTH(message, 1))
            return;
        {
            std::lock_guard<std::mutex> locker(mLock);
            mCurrent = message.GetDataBufferUBYTE(0);
        }
        InformOtherObjects(message); // not back to the sender
    }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        const int parameter = int(sourceMethod) - int(PARAMETER_BASE);
        // Any of the 66 parameters can be synced; the stored value is built by Value.
        if (parameter < 0 || parameter >= int(mNumberOfParameters))
            return;
        cZUNetMessage update = Value(UWORD(parameter));
        update.SetAddress(connectionId, handle, mHandle, destinationMethod);
        SyscallSendMessage(update);
    }

private:
    cZUNetMessage Value(UWORD parameter) const
    {
        std::lock_guard<std::mutex> locker(mLock);
        // For example, parameter 5 (below 34) gives mNames[3], and parameter 40 gives mColours[6].
        if (parameter == kCount)
            return ByteMessage(mCount);
        if (parameter == kCurrent)
            return ByteMessage(mCurrent);
        if (parameter < kFirstColour)
            return TextMessage(mNames[std::size_t(parameter - kFirstName)]);
        return ByteMessage(mColours[std::size_t(parameter - kFirstColour)]);
    }

    // `stored` refers to one of this object's byte fields; it is written under mLock so readers
    // see a whole update.
    void SetByte(UWORD parameter, UBYTE& stored, UBYTE value)
    {
        {
            std::lock_guard<std::mutex> locker(mLock);
            stored = value;
        }
        cZUNetMessage change = ByteMessage(value);
        Inform(change, parameter);
    }

    void Inform(cZUNetMessage& change, UWORD parameter)
    {
        // Addressed from the object to itself on the local connection, so InformOtherObjects sends
        // it to that parameter's inform list.
        change.SetAddress(ZUNET_LOCAL_CONNECTION, mHandle, mHandle, UWORD(PARAMETER_BASE + parameter));
        InformOtherObjects(change);
    }

    // Guards mCount, mCurrent, mNames and mColours. It is mutable so that const readers can lock
    // it.
    mutable std::mutex mLock;
    UBYTE mCount = 0;
    UBYTE mCurrent = 0;
    std::array<std::string, kMaxSources> mNames;
    std::array<UBYTE, kMaxSources> mColours {};
};

/// A channel strip's name and colour at the unit (see cUnitControlObjects for the parameters).
class cUnitChannelObject : public cNetObject
{
public:
    // Parameter 0 is the colour byte and parameter 1 is the name text.
    static constexpr UWORD kColour = 0;
    static constexpr UWORD kName = 1;
    /// Characters of a name a message carries.
    static constexpr int kMaxNameLength = 64;

    explicit cUnitChannelObject(const QString& name)
        : cNetObject(name.toUtf8().constData(), 2)
    {
    }
    ~cUnitChannelObject() override { Unregister(); }

    std::list<std::pair<std::string, UWORD>> Pairs() const
    {
        // The colour pair comes before the name pair, the order the keys answer with.
        return { { GetName(), UWORD(PARAMETER_BASE + kColour) }, { GetName(), UWORD(PARAMETER_BASE + kName) } };
    }

    /// The callers of these hold the poll lock.
    void SetColour(int colour)
    {
        const UBYTE value = UBYTE(qBound(0, colour, 255));
        {
            std::lock_guard<std::mutex> locker(mLock);
            mColour = value;
        }
        cZUNetMessage change = ByteMessage(value);
        Inform(change, kColour);
    }
    void SetChannelName(const QString& name)
    {
        const std::string text = name.left(kMaxNameLength).toStdString();
        {
            std::lock_guard<std::mutex> locker(mLock);
            mName = text;
        }
        cZUNetMessage change = TextMessage(text);
        Inform(change, kName);
    }

    QString Report() const
    {
        // The inform list is read before mLock is taken. A null list reports zero links.
        const std::vector<sInformListItem>* links = GetInformList(UWORD(PARAMETER_BASE + kName));
        std::lock_guard<std::mutex> locker(mLock);
        return QStringLiteral("links %1 colour %2 name %3")
            .arg(links ? int(links->size()) : 0)
            .arg(mColour)
            .arg(QString::fromStdString(mName));
    }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        const int parameter = int(sourceMethod) - int(PARAMETER_BASE);
        // Methods other than the two parameters get no sync.
        if (parameter != kColour && parameter != kName)
            return;
        cZUNetMessage update = Value(UWORD(parameter));
        update.SetAddress(connectionId, handle, mHandle, destinationMethod);
        SyscallSendMessage(update);
    }

private:
    cZUNetMessage Value(UWORD parameter) const
    {
        std::lock_guard<std::mutex> locker(mLock);
        return parameter == kColour ? ByteMessage(mColour) : TextMessage(mName);
    }

    void Inform(cZUNetMessage& change, UWORD parameter)
    {
        change.SetAddress(ZUNET_LOCAL_CONNECTION, mHandle, mHandle, UWORD(PARAMETER_BASE + parameter));
        InformOtherObjects(change);
    }

    mutable std::mutex mLock;
    UBYTE mColour = 0;
    std::string mName;
};

// For each source selector, names and colours are set first, then the count (clamped to 32) and
// the current source, then every key is mapped to the same pairs. The objects live in unique_ptr
// vectors, so the references taken here stay valid as more are added.
cUnitControlObjects::cUnitControlObjects(const QJsonObject& description, cTestConfigManager& manager)
{
    for (const QJsonValue& value : description.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject entry = value.toObject();
        mSources.push_back(std::make_unique<cUnitSourceObject>(entry.value(QStringLiteral("name")).toString()));
        cUnitSourceObject& object = *mSources.back();
        const QJsonArray sources = entry.value(QStringLiteral("sources")).toArray();
        for (int i = 0; i < sources.size(); ++i) {
            // Each entry is [NAME, COLOUR]; a missing item reads as an empty name or colour 0, and
            // sources past 31 are dropped by the setters.
            object.SetSourceName(i, sources[i].toArray().at(0).toString());
            object.SetColour(i, sources[i].toArray().at(1).toInt());
        }
        object.SetCount(sources.size());
        object.SetCurrent(entry.value(QStringLiteral("current")).toInt());
        for (const QJsonValue& key : entry.value(QStringLiteral("keys")).toArray())
            manager.SetKey(key.toString().toStdString(), object.Pairs());
    }
    for (const QJsonValue& value : description.value(QStringLiteral("channels")).toArray()) {
        const QJsonObject entry = value.toObject();
        mChannels.push_back(std::make_unique<cUnitChannelObject>(entry.value(QStringLiteral("name")).toString()));
        cUnitChannelObject& object = *mChannels.back();
        object.SetColour(entry.value(QStringLiteral("colour")).toInt());
        object.SetChannelName(entry.value(QStringLiteral("label")).toString());
        for (const QJsonValue& key : entry.value(QStringLiteral("keys")).toArray())
            manager.SetKey(key.toString().toStdString(), object.Pairs());
    }
}

// Defined here, where both object types are complete, as unique_ptr requires.
cUnitControlObjects::~cUnitControlObjects() = default;

bool cUnitControlObjects::Command(const QStringList& words)
{
    // Source commands are tried first; a line starting with neither word returns false.
    return SourceCommand(words) || ChannelCommand(words);
}

namespace
{
/// The object of `objects` named `name`; null, with a trace, when none is.
template <typename tObjects> auto Named(const tObjects& objects, const QString& name) -> decltype(objects.front().get())
{
    // Linear search; the first object with that name wins.
    for (const auto& candidate : objects) {
        if (QString::fromUtf8(candidate->GetName()) == name)
            return candidate.get();
    }
    ZU_TRACE("unit: no object %s", name.toUtf8().constData());
    return nullptr;
}
} // namespace

bool cUnitControlObjects::ChannelCommand(const QStringList& words)
{
    // Once the line starts with "channel" and names an object, true is returned even when the
    // object is unknown or the subcommand matches nothing.
    if (words.size() < 2 || words[0] != QLatin1String("channel"))
        return false;
    cUnitChannelObject* object = Named(mChannels, words[1]);
    if (!object)
        return true;
    const QString what = words.value(2);
    if (words.size() == 2)
        ZU_TRACE("unit: channel %s %s", words[1].toUtf8().constData(), object->Report().toUtf8().constData());
    else if (what == QLatin1String("name") && words.size() >= 4)
        object->SetChannelName(words.mid(3).join(QLatin1Char(' ')));
    else if (what == QLatin1String("colour") && words.size() == 4)
        object->SetColour(words[3].toInt());
    return true;
}

bool cUnitControlObjects::SourceCommand(const QStringList& words)
{
    if (words.size() < 2 || words[0] != QLatin1String("source"))
        return false;
    cUnitSourceObject* object = Named(mSources, words[1]);
    if (!object)
        return true;
    // value() gives an empty string when there is no third word.
    const QString what = words.value(2);
    if (words.size() == 2)
        ZU_TRACE("unit: source %s %s", words[1].toUtf8().constData(), object->Report().toUtf8().constData());
    else if (what == QLatin1String("count") && words.size() == 4)
        object->SetCount(words[3].toInt());
    else if (what == QLatin1String("current") && words.size() == 4)
        object->SetCurrent(words[3].toInt());
    else if (what == QLatin1String("name") && words.size() >= 5)
        object->SetSourceName(words[3].toInt(), words.mid(4).join(QLatin1Char(' ')));
    else if (what == QLatin1String("colour") && words.size() == 5)
        object->SetColour(words[3].toInt(), words[4].toInt());
    return true;
}
