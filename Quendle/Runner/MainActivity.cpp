/*
 * Backs the QML shell singleton: a single instance is made on the first provider call and kept in
 * a static pointer guarded by a mutex, so the static setters, callable from any thread, either
 * find it or do nothing. Each setter takes the instance lock, then the state lock, changes a value
 * only when it differs, and signals after both locks are released.
 */
#include "Quendle/Runner/MainActivity.h"

#include "Quendle/Runner/PlatformShell.h"

#include <QDesktopServices>
#include <QUrl>

cMainActivity* cMainActivity::mInstance = nullptr;
std::mutex cMainActivity::mInstanceMutex;

cMainActivity::~cMainActivity()
{
    // Held so a setter on another thread cannot take the pointer while this instance is being
    // deleted; the pointer is cleared only if it is still this one.
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    if (mInstance == this)
        mInstance = nullptr;
}

QObject* cMainActivity::CreateSingleton(QQmlEngine*, QJSEngine*)
{
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    // The destructor clears the pointer, so a call after the engine deleted the instance makes a
    // new one.
    if (mInstance == nullptr)
        mInstance = new cMainActivity;
    return mInstance;
}

// The state changes under the locks; the signal goes out after both are released, so a slot that
// calls a setter again does not wait on itself.
void cMainActivity::SetAppPaused(bool paused)
{
    cMainActivity* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(mInstanceMutex);
        if (mInstance == nullptr)
            return;
        std::lock_guard<std::mutex> stateLock(mInstance->mStateMutex);
        if (mInstance->mAppPaused == paused)
            return;
        mInstance->mAppPaused = paused;
        instance = mInstance;
    }
    Q_EMIT instance->appPausedChanged();
}

void cMainActivity::SetWifiNetworkName(const QString& name)
{
    QString stripped = name;
    // Every double quote goes, not only surrounding ones, and the stripped text is what is
    // compared: giving the same name again with quotes emits nothing.
    stripped.remove(QLatin1Char('"'));
    cMainActivity* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(mInstanceMutex);
        if (mInstance == nullptr)
            return;
        std::lock_guard<std::mutex> stateLock(mInstance->mStateMutex);
        if (mInstance->mWifiNetworkName == stripped)
            return;
        mInstance->mWifiNetworkName = stripped;
        instance = mInstance;
    }
    Q_EMIT instance->wifiNetworkNameChanged();
}

QString cMainActivity::wifiNetworkName() const
{
    // The mutex is mutable so this const getter can lock out the setters.
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mWifiNetworkName;
}

void cMainActivity::lockOrientation(bool, bool) { }

void cMainActivity::setKioskMode(bool) { }

QString cMainActivity::HelpFilePath()
{
    // The relative path is joined to the bundle folder as text, with no separator put in between.
    return cPlatformShell::Instance().BundleDir() + QStringLiteral("Contents/Resources/Help/Help.html");
}

QString cMainActivity::helpAddress() const
{
    return QUrl::fromLocalFile(HelpFilePath()).toString();
}

void cMainActivity::openHelp(int, int, int, int)
{
    QDesktopServices::openUrl(QUrl(helpAddress()));
}

void cMainActivity::closeHelp() { }

void cMainActivity::resizeHelp(int, int, int, int) { }

cDummyWebView::cDummyWebView(QQuickItem* parent)
    : QQuickItem(parent)
{
    connect(this, &QQuickItem::windowChanged, this, &cDummyWebView::onWindowChanged);
    connect(this, &QQuickItem::visibleChanged, this, &cDummyWebView::onVisibleChanged);
}

void cDummyWebView::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    // Only passes the change on; this view has nothing to place.
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
}

void cDummyWebView::onWindowChanged(QQuickWindow*) { }

void cDummyWebView::onVisibleChanged() { }
