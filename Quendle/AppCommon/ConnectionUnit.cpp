/*
 * Drives one unit's connection attempt. ConnectToUnit resolves the typed text (a dotted address
 * directly, a name through the finder's found units, otherwise the fallback address) and starts a
 * TCP probe. TcpPingFinishedSlot then looks up the ZUNet connection to that host and has the
 * configuration client seek the unit's configuration manager. The client's signals return through
 * the private slots, which set the connected, authenticated and failure properties and re-emit
 * ConfigClientFound, ConfigClientNotFound, Authenticated or authenticationFailedSignal.
 * mConnectionId holds the connection in use, with 0xFFFF meaning none, while mSeeking,
 * mConnectedClearedSilently and mOwnTerminationsDue carry state from an attempt to the later
 * reports about it.
 */
#include "Quendle/AppCommon/ConnectionUnit.h"

#include "Common/Qt/UnitFinder.h"
#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/EditorQuendleConfigClient.h"
#include "Quendle/AppCommon/QmlUnit.h"
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Properties/Properties.h"
#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/QT/NetworkConnection.h"
#include "ZUNet/QT/TestDottedIPAddress.h"

namespace
{

// The client's failure reason code that ConfigClientNotFoundSlot reports to the user as "Version
// mismatch"; any other code leaves the reason empty.
constexpr int kReasonVersionTooOld = 7;

} // namespace

QString cConnectionUnit::ProbeFailureCause(cTestDottedIPAddress::eFailure failure)
{
    // Every failure value not listed here, and any value added later, gives an empty cause, which
    // QML reads as "not known".
    switch (failure) {
    case cTestDottedIPAddress::Refused:
        return QStringLiteral("refused");
    case cTestDottedIPAddress::Unreachable:
        return QStringLiteral("unreachable");
    case cTestDottedIPAddress::TimedOut:
        return QStringLiteral("timed out");
    default:
        return QString();
    }
}

// Counter shared by all units, so each configuration client gets its own net object name: the
// first unit built gets "QuendleConfigClient_0", the next "QuendleConfigClient_1", and so on.
int cConnectionUnit::mNetObjectNameSuffix = 0;

// Passes an empty fallback address, so ConnectToUnit can probe only when the typed text resolves.
cConnectionUnit::cConnectionUnit(
    QObject* parent, const QString& nameOrIpAddress, const QString& type, const cConfigBase* config)
    : cConnectionUnit(parent, nameOrIpAddress, type, QString(), config)
{
}

cConnectionUnit::cConnectionUnit(QObject* parent, const QString& nameOrIpAddress, const QString& type,
    const QString& unitFinderIpAddress, const cConfigBase* config)
    : QObject(parent)
    , mNameOrIpAddressProperty(new cStringProperty(QStringLiteral("Name / Ip Address"), nameOrIpAddress, this, true))
    , mType(type)
    , mFallbackAddress(unitFinderIpAddress)
{
    // The suffix is post-incremented, so this unit takes the current value and the next unit gets
    // one more.
    const QByteArray name = "QuendleConfigClient_" + QByteArray::number(mNetObjectNameSuffix++);
    {
        // An editor hands a download on whole, from memory; the runner reads it from a file.
        cPollLocker locker;
        // A null config gets the runner client.
        if (config && config->IsEditorConfig())
            mConfigClient = new cEditorQuendleConfigClient(name.constData(), cConfigBase::CCReleaseVersionArray());
        else
            mConfigClient = new cRunnerQuendleConfigClient(name.constData(), cConfigBase::CCReleaseVersionArray());
    }

    // The client's seek, sign-in and termination signals all come back through this unit's slots,
    // which turn them into QML properties and the unit's own signals.
    connect(mConfigClient, &cQuendleConfigClient::SeekSuccessful, this, &cConnectionUnit::ConfigClientFoundSlot);
    connect(mConfigClient, &cQuendleConfigClient::SeekFailed, this, &cConnectionUnit::ConfigClientNotFoundSlot);
    connect(mConfigClient, &cQuendleConfigClient::Authenticated, this, &cConnectionUnit::AuthenticatedSlot);
    connect(
        mConfigClient, &cQuendleConfigClient::AuthenticationFailed, this, &cConnectionUnit::AuthenticationFailedSlot);
    connect(mConfigClient, qOverload<>(&cQuendleConfigClient::ConnectionTerminated), this,
        &cConnectionUnit::ConnectionTerminated);

    // Built in the body after mType is set, because the display string is looked up from mType.
    mUserFacingTypeProperty = new cStringProperty(QStringLiteral("Type"), GetUserFacingTypeString(), this, false);

    // When no network instance exists at this point, low-TTL warnings never reach this unit.
    if (cNetworkConnection* network = cNetworkConnection::Instance())
        connect(network, &cNetworkConnection::UnitLowTTLWarning, this, &cConnectionUnit::UnitLowTTLWarning);
}

// Disconnects first, so the ZUNet connection is released and QML hears `connected` go false while
// the client still exists; a probe still running is deleted with the unit.
cConnectionUnit::~cConnectionUnit()
{
    disconnectFromUnit();
    delete mConfigClient;
    delete mProbe;
}

// Each type key is a function-local static, built on first use.
const QString& cConnectionUnit::TarvoType()
{
    static const QString key = QStringLiteral("tarvo");
    return key;
}

const QString& cConnectionUnit::FennickType()
{
    static const QString key = QStringLiteral("fennick");
    return key;
}

const QString& cConnectionUnit::Corvo64Type()
{
    static const QString key = QStringLiteral("corvo64");
    return key;
}

const QString& cConnectionUnit::Corvo32Type()
{
    static const QString key = QStringLiteral("corvo32");
    return key;
}

const QString& cConnectionUnit::Corvo16Type()
{
    static const QString key = QStringLiteral("corvo16");
    return key;
}

const QString& cConnectionUnit::UnknownType()
{
    static const QString key = QStringLiteral("unknown");
    return key;
}

// A QMap keeps its keys sorted, so keys() gives "corvo16", "corvo32", "corvo64", "fennick",
// "tarvo"; UnknownType has no entry here.
const QMap<QString, QString>& cConnectionUnit::TypeToUserFacingMap()
{
    static const QMap<QString, QString> map = {
        { Corvo16Type(), QStringLiteral("Corvo-16") },
        { Corvo32Type(), QStringLiteral("Corvo-32") },
        { Corvo64Type(), QStringLiteral("Corvo-64") },
        { FennickType(), QStringLiteral("Fennick") },
        { TarvoType(), QStringLiteral("Tarvo") },
    };
    return map;
}

const QSet<QString>& cConnectionUnit::AllTypes()
{
    static const QSet<QString> types = [] {
        const QStringList keys = TypeToUserFacingMap().keys();
        return QSet<QString>(keys.begin(), keys.end());
    }();
    return types;
}

// The keys in the map's sorted order, copied on each call.
QStringList cConnectionUnit::AvailableUnitTypes()
{
    return TypeToUserFacingMap().keys();
}

const QStringList& cConnectionUnit::VesprilTypes()
{
    // The order here runs from 64 to 16 and differs from the map's order.
    static const QStringList types = { Corvo64Type(), Corvo32Type(), Corvo16Type() };
    return types;
}

// A null unit gives the unknown key. Expanders are told apart only by an exact product name, so a
// text such as "Corvo 16" also gives the unknown key.
QString cConnectionUnit::QmlUnitToUnitType(cQmlUnit* unit)
{
    if (!unit)
        return UnknownType();
    switch (unit->type()) {
    case cQmlUnit::TarvoMirvane:
        return TarvoType();
    case cQmlUnit::FrellMirvane:
        return FennickType();
    case cQmlUnit::VesprilMirvane: {
        const QString product = unit->productName();
        if (product == QLatin1String("Corvo-16"))
            return Corvo16Type();
        if (product == QLatin1String("Corvo-32"))
            return Corvo32Type();
        if (product == QLatin1String("Corvo-64"))
            return Corvo64Type();
        return UnknownType();
    }
    default:
        return UnknownType();
    }
}

bool cConnectionUnit::ResolveHostName(
    QHostAddress& address, const QString& text, cMultiUnitFinder* finder, bool& invalidIpAddress)
{
    if (text.count(QLatin1Char('.')) == 3) {
        const bool ok = address.setAddress(text);
        invalidIpAddress = !ok;
        return ok;
    }
    if (!finder)
        return false;
    const QList<sUnit> units = finder->GetFoundUnits();
    // Names must match exactly, and the first found unit with that name wins.
    for (const sUnit& unit : units) {
        if (unit.mUnitName == text) {
            address = QHostAddress(unit.mHostAddress.toIPv4Address());
            return true;
        }
    }
    return false;
}

QString cConnectionUnit::NameOrIpAddress() const
{
    return mNameOrIpAddressProperty->stringValue();
}

cProperty* cConnectionUnit::nameOrIpAddressQmlProperty() const
{
    return mNameOrIpAddressProperty;
}

cProperty* cConnectionUnit::userFacingTypeQmlProperty() const
{
    return mUserFacingTypeProperty;
}

QString cConnectionUnit::GetUserFacingTypeString() const
{
    // A type key with no entry in the map shows as "Unknown".
    return TypeToUserFacingMap().value(mType, QStringLiteral("Unknown"));
}

// Uses the same resolution as ConnectToUnit but without a probe; when the name does not resolve it
// returns the fallback address, which may be empty.
QByteArray cConnectionUnit::FindIpAddress(cMultiUnitFinder* finder) const
{
    QHostAddress address;
    bool invalid = false;
    if (ResolveHostName(address, NameOrIpAddress(), finder, invalid))
        return address.toString().toLocal8Bit();
    return mFallbackAddress.toLocal8Bit();
}

void cConnectionUnit::SetType(const QString& type)
{
    if (type == mType)
        return;
    mType = type;
    Q_EMIT typeChanged();
    // typeChanged is emitted before the display property catches up.
    mUserFacingTypeProperty->setStringValue(GetUserFacingTypeString());
}

void cConnectionUnit::ClearSignInFlags()
{
    SetLostCommsLowTTL(false);
    SetAuthenticated(false);
    SetAuthenticationFailed(false);
}

void cConnectionUnit::SetConnected(bool connected)
{
    // A real change also ends any silent clear, because QML now hears the new value, and resets
    // the sign-in flags on both connect and disconnect.
    if (connected == mConnected)
        return;
    mConnected = connected;
    mConnectedClearedSilently = false;
    ClearSignInFlags();
    Q_EMIT connectedChanged();
}

void cConnectionUnit::ClearConnected()
{
    // When the silent clear is pending, mConnected is already false, so SetConnected(false) would
    // return without a signal; the emit here is what tells QML.
    mSeeking = false;
    if (mConnectedClearedSilently) {
        // QML last heard `connected` was true; the attempt that cleared it has failed.
        mConnectedClearedSilently = false;
        Q_EMIT connectedChanged();
    }
    SetConnected(false);
}

void cConnectionUnit::SetAuthenticated(bool authenticated)
{
    if (authenticated == mAuthenticated)
        return;
    mAuthenticated = authenticated;
    Q_EMIT authenticatedChanged();
}

void cConnectionUnit::SetAuthenticationFailed(bool failed)
{
    if (failed == mAuthenticationFailed)
        return;
    mAuthenticationFailed = failed;
    Q_EMIT authenticationFailedChanged();
}

void cConnectionUnit::SetLostCommsLowTTL(bool low)
{
    if (low == mLostCommsLowTTL)
        return;
    mLostCommsLowTTL = low;
    Q_EMIT lostCommsLowTTLChanged();
}

void cConnectionUnit::SetConnectionFailureReason(const QString& reason)
{
    if (reason == mConnectionFailureReason)
        return;
    mConnectionFailureReason = reason;
    Q_EMIT connectionFailureReasonChanged();
}

void cConnectionUnit::SetConnectionFailureCause(const QString& cause)
{
    if (cause == mConnectionFailureCause)
        return;
    mConnectionFailureCause = cause;
    Q_EMIT connectionFailureCauseChanged();
}

void cConnectionUnit::SetLoginTokenFailure()
{
    // A rejected login token takes the same path as a wrong password reported by the client.
    AuthenticationFailedSlot();
}

void cConnectionUnit::disconnectFromUnit()
{
    ClearConnected();
    // The id is reset before the disconnect call, so the unit holds no id for a connection being
    // torn down, and later low-TTL warnings for it are ignored.
    if (mConnectionId != 0xFFFF) {
        const UWORD id = mConnectionId;
        mConnectionId = 0xFFFF;
        if (cNetworkConnection* network = cNetworkConnection::Instance())
            network->DisconnectConnectionID(id);
    }
}

void cConnectionUnit::ConnectToUnit(cMultiUnitFinder* finder)
{
    // A second call is ignored while a probe runs.
    if (mProbe)
        return;
    // `connected` drops without a signal, so QML keeps showing the unit as connected until this
    // attempt either fails (through ClearConnected) or succeeds (through SetConnected(true)).
    if (mConnected) {
        mConnected = false;
        mConnectedClearedSilently = true;
    }
    ClearSignInFlags();
    SetConnectionFailureReason(QString());
    SetConnectionFailureCause(QString());
    mProbeAddress.clear();
    mSeeking = false;

    QHostAddress address;
    bool invalidIpAddress = false;
    // A resolved address is preferred, and the fallback is used only when resolution fails.
    // mFallbackInUse decides which text is later used to find the connection.
    if (ResolveHostName(address, NameOrIpAddress(), finder, invalidIpAddress)) {
        mProbeAddress = address.toString().toLocal8Bit();
        mFallbackInUse = false;
    } else if (!mFallbackAddress.isEmpty()) {
        mProbeAddress = mFallbackAddress.toLocal8Bit();
        mFallbackInUse = true;
    }

    // The outcome arrives in TcpPingFinishedSlot.
    if (!mProbeAddress.isEmpty()) {
        mProbe = new cTestDottedIPAddress(this, mProbeAddress.toStdString());
        connect(mProbe, &cTestDottedIPAddress::FinishedSignal, this, &cConnectionUnit::TcpPingFinishedSlot);
        mProbe->Start();
        return;
    }
    // No address to probe: the reason tells a malformed dotted address apart from a name the
    // finder does not know.
    SetConnectionFailureReason(
        invalidIpAddress ? QStringLiteral("Invalid IP address") : QStringLiteral("Could not resolve unit name"));
    ClearConnected();
    Q_EMIT ConfigClientNotFound();
}

void cConnectionUnit::TcpPingFinishedSlot()
{
    // Ignores a finish signal when no probe is held.
    if (!mProbe)
        return;
    // State and failure are read before the probe is deleted.
    const cTestDottedIPAddress::eState state = mProbe->GetState();
    const cTestDottedIPAddress::eFailure failure = mProbe->GetFailure();
    delete mProbe;
    mProbe = nullptr;

    // An unreachable unit gets a cause but no reason; the reason was already cleared when the
    // attempt started.
    if (state != cTestDottedIPAddress::Reachable) {
        SetConnectionFailureCause(ProbeFailureCause(failure));
        ClearConnected();
        Q_EMIT ConfigClientNotFound();
        return;
    }
    // The connection is looked up by the text the user typed (or the fallback), not by the probed
    // address, so for a name the host text is that name.
    const QString unitText = mFallbackInUse ? mFallbackAddress : NameOrIpAddress();
    const QByteArray host = unitText.toUtf8();
    cNetworkConnection* network = cNetworkConnection::Instance();
    // With no network instance the id is 0xFFFF and the attempt ends as not found.
    const UWORD id = network ? network->FindConnection(host.constData()) : UWORD(0xFFFF);
    // A connection of an earlier attempt to another host is ours to end, not to forget. The client
    // reports the end of its manager's connection once; that report is not news of this attempt.
    if (mConnectionId != 0xFFFF && mConnectionId != id && network) {
        // Counted only when the client's manager sits on that connection, because only then does
        // this drop produce a ConnectionTerminated report.
        if (mConfigClient->ManagerConnectionId() == mConnectionId)
            ++mOwnTerminationsDue;
        network->DisconnectConnectionID(mConnectionId);
    }
    mConnectionId = id;
    if (id == 0xFFFF) {
        ClearConnected();
        Q_EMIT ConfigClientNotFound();
        return;
    }
    // The same encoding as the connection's host text, so the registry finds this connection.
    const QByteArray path = host + '/' + Quendle::kConfigManagerName;
    // Set before the seek, so a termination that arrives while seeking is reported as not found.
    mSeeking = true;
    cPollLocker locker;
    mConfigClient->SeekObject(path.constData());
}

void cConnectionUnit::ConfigClientFoundSlot()
{
    mSeeking = false;
    // After a silent clear, mConnected is false, so this call does emit connectedChanged and ends
    // the silent state.
    if (!mConnected)
        SetConnected(true);
    Q_EMIT ConfigClientFound();
}

void cConnectionUnit::ConfigClientNotFoundSlot()
{
    // Disconnects first; the reason set afterwards replaces any earlier text, and it is empty
    // unless the client reports the too-old version code.
    disconnectFromUnit();
    SetConnectionFailureReason(
        mConfigClient->FailureReasonCode() == kReasonVersionTooOld ? QStringLiteral("Version mismatch") : QString());
    Q_EMIT ConfigClientNotFound();
}

void cConnectionUnit::AuthenticatedSlot()
{
    SetAuthenticated(true);
    Q_EMIT Authenticated();
}

// Marks sign-in as failed and leaves the ZUNet connection up.
void cConnectionUnit::AuthenticationFailedSlot()
{
    SetAuthenticated(false);
    SetAuthenticationFailed(true);
    SetConnectionFailureReason(QStringLiteral("Incorrect password"));
    Q_EMIT authenticationFailedSignal();
}

void cConnectionUnit::ConnectionTerminated()
{
    // Each drop this unit caused consumes exactly one report, which is then not treated as news
    // about the current attempt.
    if (mOwnTerminationsDue > 0) {
        --mOwnTerminationsDue;
        return;
    }
    // Captured before ClearConnected resets mSeeking.
    const bool wasSeeking = mSeeking;
    mConnectionId = 0xFFFF;
    ClearConnected();
    // The manager's answer will never come over the connection that ended: the seek has failed.
    if (wasSeeking)
        Q_EMIT ConfigClientNotFound();
}

void cConnectionUnit::UnitLowTTLWarning(UWORD ConnectionId, bool Low)
{
    // Only warnings about the connection held, and only real changes, are passed on. The flag
    // stays set until the sign-in flags are cleared.
    if (ConnectionId != mConnectionId || Low == mLostCommsLowTTL)
        return;
    mLostCommsLowTTL = Low;
    Q_EMIT lostCommsLowTTLChanged();
}
