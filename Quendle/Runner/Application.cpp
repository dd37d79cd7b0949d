/*
 * Runs the runner's side of a session: it loads stored sign-in and kiosk settings, connects to one
 * primary unit chosen from the finder's list or by the name or address given, signs in with the
 * typed or stored password hash, and downloads the runner configuration, which cRunnerConfig reads
 * off the GUI thread. Download state lives in mDownloadRunning, mDownloadStale and
 * mNoticeDuringRead: change notices that arrive during a download or a read are held and acted on
 * once, so only the newest download is read. The rest keeps window state, kiosk mode and stored
 * settings in step with QML.
 */
#include "Quendle/Runner/Application.h"

#include "Quendle/AppCommon/ConnectionUnit.h"
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"
#include "Quendle/AppCommon/SettingsKeys.h"
#include "Quendle/AppCommon/SourceInfo.h"
#include "Quendle/AppCommon/StoredSettings.h"
#include "Quendle/Properties/QmlModule.h"
#include "Quendle/Runner/ApplicationQml.h"
#include "Quendle/Runner/PlatformShell.h"
#include "Quendle/Runner/RunnerFoundUnitsManager.h"
#include "Quendle/Runner/UserListQuery.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/WidgetsQml.h"

#include <QFile>
#include <QSettings>
#include <QWindow>
#include <QtQml>

#include <cmath>

cApplication::cApplication(int deviceType, bool kioskArgumentGiven, bool panelPC, bool kioskMode)
    : mDeviceType(deviceType)
    , mProDVXPIN(QStringLiteral("5307"))
{
    mFoundUnitsManager = new cRunnerFoundUnitsManager(FinderNames(), this);
    SetIsProDVX(panelPC);
    mConfig = new cRunnerConfig(this, this, this);
    RegisterMetaTypes();
    LoadSettings();
    // A kiosk choice from the caller overrides the flag LoadSettings has just read, and it is
    // stored for later starts; in the other order the stored flag would win.
    if (kioskArgumentGiven) {
        mKioskMode = kioskMode;
        QSettings().setValue(KioskModeKey(), mKioskMode);
    }
    // With Qt's automatic connection type, a pause or resume signal emitted on another thread runs
    // its slot on this object's thread.
    connect(this, &cApplication::PauseApplicationSignal, this, &cApplication::PauseApplicationSlot);
    connect(this, &cApplication::ResumeApplicationSignal, this, &cApplication::ResumeApplicationSlot);
}

cApplication::~cApplication()
{
    // The unit is told to disconnect while the configuration it was built with still exists.
    if (mPrimaryUnit)
        mPrimaryUnit->disconnectFromUnit();
    delete mConfig;
    mConfig = nullptr;
}

void cApplication::RegisterMetaTypes()
{
    cApplicationBase::RegisterMetaTypes();
    Quendle::RegisterApplicationQmlTypes();
    Quendle::RegisterWidgetsQmlTypes();
    // The static flag makes these registrations run once per process, while the calls above run on
    // every call of this method.
    static const bool registered = [] {
        qRegisterMetaType<cRunnerConfig*>("cRunnerConfig*");
        qRegisterMetaType<QQmlObjectListModel<cRunnerLayout>*>("QQmlObjectListModel<cRunnerLayout>*");
        qRegisterMetaType<QQmlObjectListModel<cSourceInfo>*>("QQmlObjectListModel<cSourceInfo>*");
        qRegisterMetaType<cUserListQuery*>("cUserListQuery*");
        // For its unit-type enumeration.
        qmlRegisterUncreatableType<cRunnerConfig>(Quendle::kQmlModule, Quendle::kQmlModuleMajor,
            Quendle::kQmlModuleMinor, "RunnerConfig",
            QStringLiteral("Cannot instantiate cRunnerConfig objects from qml"));
        return true;
    }();
    Q_UNUSED(registered)
}

const QString& cApplication::DemoFile()
{
    static const QString file = QStringLiteral(":/DemoMode.xml");
    return file;
}

const QString& cApplication::PhoneDemoFile()
{
    static const QString file = QStringLiteral(":/PhoneDemoMode.xml");
    return file;
}

const QString& cApplication::NoStoredConfigurationText()
{
    static const QString text = QStringLiteral("Unit does not have a stored configuration");
    return text;
}

QString cApplication::FailureReasonText(int code)
{
    // Codes without a case give "Unknown error", including the 0 passed when there is no unit or
    // no client.
    switch (code) {
    case 2:
        return QStringLiteral("Unrecognised device");
    case 3:
        return QStringLiteral("The connection to the Mirvane was lost during the download");
    case 4:
        return QStringLiteral("Mirvane encountered an error while processing the download");
    case 5:
        return QStringLiteral("Username or password incorrect");
    case 7:
        return QStringLiteral("This version of the application is too old to connect to the unit");
    default:
        return QStringLiteral("Unknown error");
    }
}

cMultiUnitFinder* cApplication::MultiUnitFinder() const
{
    return mFoundUnitsManager->UnitFinder();
}

QString cApplication::getQmlUrlForType(QString Type) const
{
    return cRunnerWidgetFactory::QmlUrlForType(Type);
}

void cApplication::disconnectAndRemovePrimaryUnit()
{
    // Unlike RemovePrimaryUnit, which keeps a password typed for the next sign-in, this drops that
    // password too.
    mTypedHashedPassword.reset();
    RemovePrimaryUnit();
}

void cApplication::RemovePrimaryUnit()
{
    cApplicationBase::disconnectAndRemovePrimaryUnit();
    // Every download flag is cleared, so a new unit starts with no running or stale download and
    // no notice waiting to be acted on.
    mDownloadRunning = false;
    mDownloadStale = false;
    mNoticeDuringRead = eNotice::None;
    mConfig->Reset(true);
    mReadFile.reset();
}

void cApplication::enterDemoMode(bool Enter)
{
    if (!Enter) {
        mConfig->Reset(true);
        cRunnerWidgetFactory::mDemoMode = false;
        return;
    }
    // A phone device reads the phone demo file from the resources. A missing or empty file fails
    // before the demo flag is set.
    QFile file(mDeviceType == PhoneDevice ? PhoneDemoFile() : DemoFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        Q_EMIT loadDemoConfigFailed();
        return;
    }
    cRunnerWidgetFactory::mDemoMode = true;
    const bool read = mConfig->ReadXml(file);
    // Only widgets made while reading run in demo mode; a later download must get live widgets,
    // whether or not this read succeeded.
    cRunnerWidgetFactory::mDemoMode = false;
    if (read)
        Q_EMIT loadDemoConfigSuccessful();
    else
        Q_EMIT loadDemoConfigFailed();
}

void cApplication::connectToPrimaryUnit(QString UnitNameOrIpAddress)
{
    // The password typed for this sign-in stays.
    RemovePrimaryUnit();
    cConnectionUnit* unit = nullptr;
    const auto* units = mFoundUnitsManager->units();
    // The first found unit whose name or address matches is used, with its found name and type.
    // When none matches, the text given becomes the unit's name with an unknown type.
    for (int i = 0; i < units->count(); ++i) {
        cQmlUnit* found = units->at(i);
        if (found->name() == UnitNameOrIpAddress || found->IpAddress() == UnitNameOrIpAddress) {
            unit = new cConnectionUnit(this, found->name(), cConnectionUnit::QmlUnitToUnitType(found), mConfig);
            break;
        }
    }
    if (unit == nullptr)
        unit = new cConnectionUnit(this, UnitNameOrIpAddress, cConnectionUnit::UnknownType(), mConfig);
    SetPrimaryUnit(unit);

    // Queued, so that the outcome always finds the page machine waiting for it.
    connect(unit, &cConnectionUnit::ConfigClientFound, this, &cApplication::connectionAttemptSuccessful,
        Qt::QueuedConnection);
    connect(unit, &cConnectionUnit::ConfigClientNotFound, this, &cApplication::connectionAttemptFailed,
        Qt::QueuedConnection);
    // Slots run in the order they were connected, so PrimaryUnitSignedIn stores the typed password
    // before ConfigClientStartDownload asks for the download.
    connect(unit, &cConnectionUnit::Authenticated, this, &cApplication::PrimaryUnitSignedIn);
    connect(unit, &cConnectionUnit::Authenticated, this, &cApplication::ConfigClientStartDownload);
    connect(unit, &cConnectionUnit::authenticationFailedSignal, this, &cApplication::DownloadConfigFailed);
    cQuendleConfigClient* client = unit->ConfigClient();
    connect(client, &cQuendleConfigClient::DownloadConfigSuccessful, this, &cApplication::DownloadConfigSuccessful);
    connect(client, &cQuendleConfigClient::DownloadConfigFailed, this, &cApplication::DownloadConfigFailed);
    connect(client, &cQuendleConfigClient::ConfigUpdated, this, &cApplication::ConfigUpdated);
    connect(client, &cQuendleConfigClient::SceneChanged, this, &cApplication::SceneChanged);
    connect(client, &cQuendleConfigClient::DownloadProgress, this, &cApplication::SetDownloadProgress);

    // Connecting starts only after every signal is wired, so no outcome can be emitted before its
    // slot is connected.
    unit->ConnectToUnit(mFoundUnitsManager->UnitFinder());
}

void cApplication::autoLoginToUnit()
{
    connectToPrimaryUnit(mFoundUnitsManager->LastUnitName());
}

bool cApplication::hasAutoLoginUnit() const
{
    // Auto login is offered only when the finder remembers a last unit name.
    return !mFoundUnitsManager->LastUnitName().isEmpty();
}

void cApplication::autoReconnectToUnit()
{
    autoLoginToUnit();
}

void cApplication::downloadConfig()
{
    // The reason from the last failure is cleared first. The download itself starts only when the
    // unit reports Authenticated.
    SetDownloadConfigFailureReason(QString());
    AuthenticatePrimaryUnit();
}

void cApplication::AuthenticatePrimaryUnit()
{
    // The page machine asks only after a connection; anything else ends as a failed download.
    if (!mPrimaryUnit) {
        FailDownload(FailureReasonText(0));
        return;
    }
    // A password typed for this sign-in wins over the stored hash. An empty hash is replaced by
    // the hash of a blank password, and the username is sent hashed too.
    const std::string& hash = mTypedHashedPassword ? *mTypedHashedPassword : mHashedPassword;
    mPrimaryUnit->ConfigClient()->Authenticate(
        GetHashedString(mUsername), hash.empty() ? GetHashedBlankPassword() : hash);
}

void cApplication::PrimaryUnitSignedIn()
{
    // Only a sign-in made with a typed password changes what is stored. Moving the hash out and
    // resetting leaves no typed password for the next sign-in.
    if (!mTypedHashedPassword)
        return;
    const std::string hashed = std::move(*mTypedHashedPassword);
    mTypedHashedPassword.reset();
    if (hashed != mHashedPassword) {
        mHashedPassword = hashed;
        Q_EMIT passwordStoredChanged();
    }
    // When login details are not remembered, an empty string is stored, so the hash is kept only
    // in memory.
    QSettings().setValue(
        HashedPasswordKey(), mRememberLoginDetails ? QString::fromStdString(mHashedPassword) : QString());
}

void cApplication::FailDownload(const QString& reason)
{
    SetDownloadConfigFailureReason(reason);
    Q_EMIT downloadConfigFailed();
}

void cApplication::ConfigClientStartDownload()
{
    // Progress restarts at 0; the signal fires only when the value was not already within 0.0001
    // of 0.
    if (std::abs(mDownloadProgress) > 0.0001f) {
        mDownloadProgress = 0;
        Q_EMIT downloadProgressChanged();
    }
    if (!mPrimaryUnit) {
        FailDownload(FailureReasonText(0));
        return;
    }
    // Notices of changes come in bursts while a large configuration is still on its way. Only the
    // last one counts: a download queued behind the running one would be read after the page
    // machine had moved on, under the content of the one before.
    if (mDownloadRunning) {
        // For example, notices arrive while the first download runs: each one only sets this flag,
        // and DownloadConfigSuccessful then starts one new download in place of all of them.
        mDownloadStale = true;
        return;
    }
    mDownloadRunning = true;
    mDownloadStale = false;
    // The request carries the device type in one byte, together with the resources the
    // configuration already holds.
    mPrimaryUnit->ConfigClient()->DownloadRunnerConfig(UBYTE(mDeviceType), mConfig->GetResourcesHeld());
}

void cApplication::SetDownloadProgress(float progress)
{
    // The bar shows the download that will be read.
    if (mDownloadStale)
        return;
    // Changes of 0.0001 or less are dropped: after 0.5, a report of 0.50005 emits nothing.
    if (std::abs(progress - mDownloadProgress) <= 0.0001f)
        return;
    mDownloadProgress = progress;
    Q_EMIT downloadProgressChanged();
}

void cApplication::DownloadConfigSuccessful()
{
    // This is cleared first so that ConfigClientStartDownload below can start the replacement for
    // a stale download instead of marking it stale again.
    mDownloadRunning = false;
    auto* client = mPrimaryUnit ? qobject_cast<cRunnerQuendleConfigClient*>(mPrimaryUnit->ConfigClient()) : nullptr;
    if (client == nullptr) {
        FailDownload(FailureReasonText(0));
        return;
    }
    if (mDownloadStale) {
        // The stale data is released unread before the newer download is asked for.
        client->SetDownloadHasBeenProcessed();
        ConfigClientStartDownload();
        return;
    }
    // Ours alone while it is read: the client neither holds a lock over it nor touches it again.
    std::unique_ptr<QTemporaryFile> file = client->TakeConfigDataTempFile();
    client->SetDownloadHasBeenProcessed();
    // A missing or empty file means the unit has no stored configuration.
    if (file == nullptr || file->size() == 0) {
        FailDownload(NoStoredConfigurationText());
        return;
    }
    // Flushed so that a reader opening the file by its name sees every byte written.
    file->flush();
    // Read off the GUI thread, so the window keeps drawing; the file stays until the read ends.
    mReadFile = std::move(file);
    mConfig->StartReadXml(mReadFile->fileName(), [this](bool read) { ReadEnded(read); });
}

void cApplication::ReadEnded(bool read)
{
    // The file held for the read is released now that the read is over.
    mReadFile.reset();
    if (!read) {
        FailDownload(mConfig->ErrorText());
    } else {
        // A configuration whose version is not a multi-unit version gets a default unit built from
        // the primary one, and every layout's ZUNet widgets are pointed at that unit.
        if (!cConfigBase::VersionIsMultiUnitVersion(mConfig->version())) {
            // A refused default unit (its id is taken) leaves the widgets on the units they name.
            const int unitId = mConfig->AddDefaultUnitFromPrimary();
            const auto* layouts = mConfig->layouts();
            for (int i = 0; unitId != -1 && i < layouts->count(); ++i)
                layouts->at(i)->SetUnitForAllZUNetWidgets(unitId);
        }
        Q_EMIT downloadConfigSuccessful();
    }
    // A change told while reading follows the read's outcome, as it did when the read held the
    // thread.
    const eNotice notice = mNoticeDuringRead;
    // Cleared before the notice is acted on, so each held notice is used once.
    mNoticeDuringRead = eNotice::None;
    if (notice == eNotice::Config)
        ConfigUpdated();
    else if (notice == eNotice::Scene)
        SceneChanged();
}

void cApplication::DownloadConfigFailed()
{
    // Both flags are cleared, so a failed download leaves nothing stale to restart.
    mDownloadRunning = false;
    mDownloadStale = false;
    const int code = mPrimaryUnit ? mPrimaryUnit->ConfigClient()->FailureReasonCode() : 0;
    FailDownload(FailureReasonText(code));
}

void cApplication::ConfigUpdated()
{
    // During a read, a configuration notice overwrites a pending scene notice, while SceneChanged
    // never overwrites a pending configuration notice. A read therefore ends with at most one
    // follow-up, and the configuration notice wins.
    if (mConfig->Reading()) {
        mNoticeDuringRead = eNotice::Config;
        return;
    }
    Q_EMIT configUpdated();
    // Outside a read, the two notices differ only here: this one resets with true, SceneChanged
    // with false.
    mConfig->Reset(true);
    ConfigClientStartDownload();
}

void cApplication::SceneChanged()
{
    // A whole download asked for covers a scene's.
    if (mConfig->Reading()) {
        if (mNoticeDuringRead == eNotice::None)
            mNoticeDuringRead = eNotice::Scene;
        return;
    }
    Q_EMIT configUpdated();
    mConfig->Reset(false);
    ConfigClientStartDownload();
}

const QString& cApplication::UsernameKey()
{
    // Each key is a function-local copy of its cSettingsKeys name, built on first use.
    static const QString key = cSettingsKeys::Username;
    return key;
}

const QString& cApplication::HashedPasswordKey()
{
    static const QString key = cSettingsKeys::HashedPassword;
    return key;
}

const QString& cApplication::RememberLoginDetailsKey()
{
    static const QString key = cSettingsKeys::RememberLoginDetails;
    return key;
}

const QString& cApplication::EulaAcceptedKey()
{
    static const QString key = cSettingsKeys::EulaAccepted;
    return key;
}

const QString& cApplication::AutoLoginKey()
{
    static const QString key = cSettingsKeys::AutoLogin;
    return key;
}

const QString& cApplication::KioskModeKey()
{
    static const QString key = cSettingsKeys::KioskMode;
    return key;
}

const QString& cApplication::UnlockPasswordKey()
{
    static const QString key = cSettingsKeys::KioskModePassword;
    return key;
}

const QStringList& cApplication::FinderNames()
{
    // These are the finder names handed to the found units manager in the constructor.
    static const QStringList names { QStringLiteral("Vek Find"), QStringLiteral("Frell Find"),
        QStringLiteral("Vespril Find") };
    return names;
}

QString cApplication::privacyURL() const
{
    return QStringLiteral("https://www.quendle-audio.example/company/privacy-statement/");
}

void cApplication::LoadSettings()
{
    QSettings settings;
    mUsername = Quendle::ReadStoredName(UsernameKey());
    // The stored hash is a QString, turned into a std::string through UTF-8. Remember-login
    // defaults to on; the other flags default to off.
    mHashedPassword = settings.value(HashedPasswordKey(), QString()).toString().toUtf8().toStdString();
    mRememberLoginDetails = Quendle::ReadStoredFlag(RememberLoginDetailsKey(), true);
    mEulaAccepted = Quendle::ReadStoredFlag(EulaAcceptedKey(), false);
    mAutoLogin = Quendle::ReadStoredFlag(AutoLoginKey(), false);
    mKioskMode = Quendle::ReadStoredFlag(KioskModeKey(), false);
}

void cApplication::SetDownloadConfigFailureReason(const QString& reason)
{
    if (reason == mDownloadConfigFailureReason)
        return;
    mDownloadConfigFailureReason = reason;
    Q_EMIT downloadConfigFailureReasonChanged();
}

void cApplication::setDownloadProgress(float progress)
{
    // Unlike SetDownloadProgress, this setter compares values exactly and ignores the stale flag.
    if (progress == mDownloadProgress)
        return;
    mDownloadProgress = progress;
    Q_EMIT downloadProgressChanged();
}

void cApplication::setUsername(const QString& name)
{
    // A new name clears the stored password. The name is written even when unchanged, and it is
    // written empty unless login details are remembered.
    if (name != mUsername) {
        mUsername = name;
        ClearPassword();
        Q_EMIT usernameChanged();
    }
    QSettings().setValue(UsernameKey(), mRememberLoginDetails ? mUsername : QString());
}

void cApplication::ClearPassword()
{
    if (!mHashedPassword.empty()) {
        mHashedPassword.clear();
        Q_EMIT passwordStoredChanged();
    }
    // The stored key is emptied even when the field was already empty.
    QSettings().setValue(HashedPasswordKey(), QString());
}

void cApplication::setPassword(QString Password)
{
    // The hash is kept apart from the stored one until PrimaryUnitSignedIn takes it after the unit
    // reports Authenticated.
    mTypedHashedPassword = GetHashedPassword(Password);
}

void cApplication::setRememberLoginDetails(bool on)
{
    if (on == mRememberLoginDetails)
        return;
    mRememberLoginDetails = on;
    QSettings settings;
    settings.setValue(RememberLoginDetailsKey(), on);
    Q_EMIT rememberLoginDetailsChanged();
    // Turning the option off empties the name through setUsername, which also clears the password
    // when the name was not already empty. Both keys are then rewritten from the fields, so
    // turning the option on stores the name and hash held in memory.
    if (!on)
        setUsername(QString());
    settings.setValue(UsernameKey(), mUsername);
    settings.setValue(HashedPasswordKey(), QString::fromStdString(mHashedPassword));
}

void cApplication::setEulaAccepted(bool on)
{
    if (on == mEulaAccepted)
        return;
    mEulaAccepted = on;
    Q_EMIT eulaAcceptedChanged();
    QSettings().setValue(EulaAcceptedKey(), on);
}

void cApplication::setAutoLogin(bool on)
{
    if (on == mAutoLogin)
        return;
    mAutoLogin = on;
    Q_EMIT autoLoginChanged();
    QSettings().setValue(AutoLoginKey(), on);
}

void cApplication::setUnlockPassword(QString Password)
{
    // Only the hash of the unlock password is stored.
    QSettings().setValue(UnlockPasswordKey(), QString::fromStdString(GetHashedString(Password)));
}

bool cApplication::checkUnlockPassword(QString Password)
{
    const QString stored = QSettings().value(UnlockPasswordKey(), QString()).toString();
    // With no stored unlock password, every attempt fails, including an empty one.
    return !stored.isEmpty() && stored.toStdString() == GetHashedString(Password);
}

void cApplication::SetIsProDVX(bool on)
{
    if (on == mIsProDVX)
        return;
    mIsProDVX = on;
    Q_EMIT isProDVXChanged(on);
}

void cApplication::setShowPinPad(bool on)
{
    if (on == mShowPinPad)
        return;
    mShowPinPad = on;
    Q_EMIT showPinPadChanged(on);
}

void cApplication::applicationWindowReady()
{
    cApplicationBase::applicationWindowReady();
    // Outside kiosk mode the window offers its fullscreen button. The window state itself is
    // applied later, through the queue.
    if (!mKioskMode)
        SetFullscreenButtonHint();
    QueueWindowState();
}

void cApplication::QueueWindowState()
{
    // The slot is invoked by name through the event queue, so the state is applied after the
    // current event is handled; the string must match the slot's name.
    QMetaObject::invokeMethod(this, "ApplicationSetWindowStateSlot", Qt::QueuedConnection);
}

void cApplication::SetFullscreenButtonHint()
{
    if (mMainWindow)
        mMainWindow->setFlag(Qt::WindowFullscreenButtonHint, true);
}

void cApplication::ApplicationSetWindowStateSlot()
{
    // Kiosk mode may be switched from QML before the window exists, or after it is gone.
    if (!mMainWindow)
        return;
    if (mKioskMode) {
        mMainWindow->setWindowStates(Qt::WindowFullScreen);
        SetHideMacToolbar();
    } else {
        // The stored state is cast back to Qt::WindowStates.
        mMainWindow->setWindowStates(Qt::WindowStates(mStoredWindowState));
        SetShowMacToolbar();
    }
}

void cApplication::setKioskMode(bool on)
{
    if (on == mKioskMode)
        return;
    mKioskMode = on;
    QSettings().setValue(KioskModeKey(), on);
    if (on) {
        QueueWindowState();
    } else {
        SetFullscreenButtonHint();
        QueueWindowState();
        // On leaving kiosk mode, the stored geometry is restored only when the stored state is not
        // maximized.
        if ((mStoredWindowState & Qt::WindowMaximized) == 0)
            SetMainWindowGeometry();
    }
    Q_EMIT kioskModeChanged();
}

void cApplication::EnterKioskMode()
{
    QueueWindowState();
}

void cApplication::EnterNormalMode()
{
    SetFullscreenButtonHint();
    QueueWindowState();
}

// In kiosk mode the platform shell's presentation options hide the toolbar; outside it,
// ShowMacToolbar restores the default options.
void cApplication::SetHideMacToolbar()
{
    cPlatformShell::Instance().SetPresentationOptions(cPlatformShell::kKioskPresentation);
}

void cApplication::SetShowMacToolbar()
{
    cPlatformShell::Instance().SetPresentationOptions(cPlatformShell::kDefaultPresentation);
}

void cApplication::PauseApplicationSlot()
{
    // Unit finding stops while the application is suspended and starts again when it returns to
    // the foreground.
    mFoundUnitsManager->StopUnitFinder();
}

void cApplication::ResumeApplicationSlot()
{
    mFoundUnitsManager->StartUnitFinder();
}

void cApplication::ApplicationWillSuspend()
{
    Q_EMIT PauseApplicationSignal();
}

// Nothing is done here; the finder has already been stopped on suspension.
void cApplication::ApplicationDidEnterBackground() { }

void cApplication::ApplicationWillEnterForeground()
{
    Q_EMIT ResumeApplicationSignal();
}
