/*
 * Makes one single-parameter meter object per "meters" entry and turns a dB level into a signed
 * 1/256 dB wire value relative to +18 dB. Each level is sent to every linked object, by datagram
 * or by stream. Levels come from single "level" commands or from a QTimer run that sends
 * UnitMeterLevel for every meter each period under the poll lock, counting rounds until the run is
 * stopped or replaced.
 */
#include "tests/support/quendle/UnitMeterObjects.h"

#include "ZUNet/Core/NetObject.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <QJsonArray>
#include <QTimer>

#include <cmath>

/// A meter of the mixer: what it sends goes to every linked object, by datagram or stream as made.
class cUnitMeterObject : public cNetObject
{
public:
    cUnitMeterObject(const QByteArray& name, bool datagram)
        : cNetObject(name.constData(), 1)
        , mName(name)
        , mDatagram(datagram)
    {
    }
    ~cUnitMeterObject() override { Unregister(); }

    const QByteArray& Name() const { return mName; }

    /// The caller holds the poll lock.
    void SendLevel(double db)
    {
        // For example, 0 dB gives (0 − 18) × 256 = −4608 and +18 dB gives 0. Out-of-range results
        // are clamped, so 200 dB gives 32767.
        const double wire = std::round((db - 18.0) * 256.0);
        const SWORD level = SWORD(std::max(-32768.0, std::min(32767.0, wire)));
        // With no links, nothing is built or sent.
        const std::vector<sInformListItem>* links = GetInformList(PARAMETER_BASE);
        if (!links)
            return;
        cZUNetMessage message(2);
        message.SetLength(2);
        message.SetDataBufferUWORD(UWORD(level), 0);
        // One message is readdressed for each link, from this object to the link's handle and
        // method.
        for (const sInformListItem& link : *links) {
            message.SetAddress(link.mConnectionId, link.mHandle, mHandle, link.mMethod);
            if (mDatagram)
                SyscallSendDatagramMessage(message);
            else
                SyscallSendMessage(message);
        }
    }

    std::size_t Links() const
    {
        const std::vector<sInformListItem>* links = GetInformList(PARAMETER_BASE);
        return links ? links->size() : 0;
    }

private:
    const QByteArray mName;
    const bool mDatagram;
};

cUnitMeterObjects::cUnitMeterObjects(const QJsonObject& description)
{
    for (const QJsonValue& value : description.value(QStringLiteral("meters")).toArray()) {
        const QJsonObject entry = value.toObject();
        mMeters.push_back(std::make_unique<cUnitMeterObject>(
            entry.value(QStringLiteral("name")).toString().toUtf8(), entry.value(QStringLiteral("datagram")).toBool()));
    }
}

cUnitMeterObjects::~cUnitMeterObjects() = default;

void cUnitMeterObjects::Run(int periodMs, long rounds)
{
    // A run still in place reports how many rounds it sent before its timer is destroyed.
    if (mRunTimer)
        ZU_TRACE("unit: meterrun rounds %ld", mRound);
    mRunTimer.reset();
    mRound = 0;
    // A period of 0 or less only stops; a non-numeric MS reads as 0.
    if (periodMs <= 0)
        return;
    mRunTimer = std::make_unique<QTimer>();
    mRunTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(mRunTimer.get(), &QTimer::timeout, [this, rounds] {
        // The timer fires on the Qt thread, so the sends take the poll lock themselves.
        SyscallMessagesPollLock();
        for (std::size_t meter = 0; meter < mMeters.size(); ++meter)
            mMeters[meter]->SendLevel(UnitMeterLevel(int(meter), mRound));
        SyscallMessagesPollUnLock();
        // The count is tested after the increment, so with rounds 0 it never matches and the run
        // goes on until it is replaced.
        if (++mRound == rounds) {
            mRunTimer->stop();
            ZU_TRACE("unit: meterrun done %ld", rounds);
        }
    });
    mRunTimer->start(periodMs);
}

bool cUnitMeterObjects::Command(const QStringList& words)
{
    if (words.size() >= 2 && words.size() <= 3 && words[0] == QLatin1String("meterrun")) {
        // With no ROUNDS word, rounds is 0 and the run has no end.
        Run(words[1].toInt(), words.size() == 3 ? words[2].toLong() : 0);
        return true;
    }
    const bool level = words.size() == 3 && words[0] == QLatin1String("level");
    const bool links = words.size() == 2 && words[0] == QLatin1String("meterlinks");
    if (!level && !links)
        return false;
    for (const auto& meter : mMeters) {
        // Only the first meter with the name is used.
        if (meter->Name() != words[1].toUtf8())
            continue;
        if (level)
            meter->SendLevel(words[2].toDouble());
        else
            ZU_TRACE("unit: meterlinks %s %zu", meter->Name().constData(), meter->Links());
        return true;
    }
    // An unknown name is traced but still counts as a handled command.
    ZU_TRACE("unit: no object %s", words[1].toUtf8().constData());
    return true;
}
