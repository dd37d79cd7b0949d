// The platform singleton QML sees as MainActivity and the help web-view stand-in.

#include "Quendle/Runner/ApplicationQml.h"
#include "Quendle/Runner/MainActivity.h"
#include "Quendle/Runner/PlatformShell.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// QDesktopServices calls the handler method by name through the meta-object system, so handle must
// be a slot. mUrls keeps every URL in the order it was routed, and the tests read it to see which
// help page was asked for without opening anything.
class cUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> mUrls;

public Q_SLOTS:
    void handle(const QUrl& url) { mUrls.append(url); }
};

// A platform shell whose bundle folder is fixed when it is built. The default folder ends in a
// slash, and the expected help address has a single slash before Contents. Tests install it with
// SetInstance and set the instance back to nullptr before the stack object goes out of scope.
class cFolderShell : public cPlatformShell
{
public:
    explicit cFolderShell(const QString& folder = QStringLiteral("/opt/quendle/"))
        : mFolder(folder)
    {
    }
    void SetPresentationOptions(unsigned) override { }
    QString BundleDir() const override { return mFolder; }

private:
    QString mFolder;
};

} // namespace

class tst_MainActivity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settersWithoutInstance();
    void wifiNameAndPaused();
    void slotMayCallSetterAgain();
    void oneInstanceUntilDeleted();
    void openHelpOpensBundledFile_data();
    void openHelpOpensBundledFile();
    void helpPageBesideBuiltProgram();
    void qmlTypes();
};

// The name and pause flag are set while no instance exists. The instance created afterwards still
// reads an empty name, so a setter call without an instance is not kept. Its defaults are kiosk
// mode available and gesture navigation off.
void tst_MainActivity::settersWithoutInstance()
{
    cMainActivity::SetWifiNetworkName(QStringLiteral("\"Home\""));
    cMainActivity::SetAppPaused(true);
    std::unique_ptr<QObject> instance(cMainActivity::CreateSingleton(nullptr, nullptr));
    auto* activity = qobject_cast<cMainActivity*>(instance.get());
    QVERIFY(activity != nullptr);
    QCOMPARE(activity->wifiNetworkName(), QString());
    QCOMPARE(activity->kioskModeAvailable(), true);
    QCOMPARE(activity->gestureNavigation(), false);
}

// Quotes are stripped anywhere in the name, and the change signal fires only when the stripped
// text differs. "\"Home\"" reads Home with one signal. Setting "\"Home\"" or "Home" again emits
// nothing. "Ho\"me 2" reads "Home 2" and brings the count to 2. Pausing twice emits once.
void tst_MainActivity::wifiNameAndPaused()
{
    std::unique_ptr<QObject> instance(cMainActivity::CreateSingleton(nullptr, nullptr));
    auto* activity = static_cast<cMainActivity*>(instance.get());
    QSignalSpy name(activity, &cMainActivity::wifiNetworkNameChanged);
    QSignalSpy paused(activity, &cMainActivity::appPausedChanged);

    cMainActivity::SetWifiNetworkName(QStringLiteral("\"Home\""));
    QCOMPARE(activity->wifiNetworkName(), QStringLiteral("Home"));
    QCOMPARE(name.count(), 1);
    cMainActivity::SetWifiNetworkName(QStringLiteral("\"Home\""));
    cMainActivity::SetWifiNetworkName(QStringLiteral("Home"));
    QCOMPARE(name.count(), 1);
    cMainActivity::SetWifiNetworkName(QStringLiteral("Ho\"me 2"));
    QCOMPARE(activity->wifiNetworkName(), QStringLiteral("Home 2"));
    QCOMPARE(name.count(), 2);

    cMainActivity::SetAppPaused(true);
    cMainActivity::SetAppPaused(true);
    QCOMPARE(paused.count(), 1);
    cMainActivity::SetAppPaused(false);
    QCOMPARE(paused.count(), 2);
}

// Setting "First" emits, and the slot runs with calls at 1. The provider still returns the same
// instance, and the slot sets "Second", which emits again from inside the slot (calls 2). In that
// second run, setting "Second" changes nothing, so no third call follows, and the final name is
// "Second".
void tst_MainActivity::slotMayCallSetterAgain()
{
    std::unique_ptr<QObject> instance(cMainActivity::CreateSingleton(nullptr, nullptr));
    auto* activity = static_cast<cMainActivity*>(instance.get());
    int calls = 0;
    // A directly connected slot on the same thread re-enters the setters and the provider.
    connect(activity, &cMainActivity::wifiNetworkNameChanged, activity, [&] {
        ++calls;
        QCOMPARE(cMainActivity::CreateSingleton(nullptr, nullptr), instance.get());
        cMainActivity::SetAppPaused(true);
        cMainActivity::SetWifiNetworkName(QStringLiteral("Second"));
    });
    cMainActivity::SetWifiNetworkName(QStringLiteral("First"));
    QCOMPARE(activity->wifiNetworkName(), QStringLiteral("Second"));
    QCOMPARE(calls, 2);
}

// Repeated creation returns the same object until it is deleted. The name set while no instance
// exists is lost, and the next creation builds a fresh object with an empty name.
void tst_MainActivity::oneInstanceUntilDeleted()
{
    QObject* first = cMainActivity::CreateSingleton(nullptr, nullptr);
    QCOMPARE(cMainActivity::CreateSingleton(nullptr, nullptr), first);
    QPointer<QObject> watch(first);
    delete first;
    cMainActivity::SetWifiNetworkName(QStringLiteral("After"));
    std::unique_ptr<QObject> second(cMainActivity::CreateSingleton(nullptr, nullptr));
    QVERIFY(second != nullptr);
    QCOMPARE(static_cast<cMainActivity*>(second.get())->wifiNetworkName(), QString());
}

// The four place values only say where the help was asked from. Both rows must open the same page,
// so the address does not depend on them.
void tst_MainActivity::openHelpOpensBundledFile_data()
{
    QTest::addColumn<QList<int>>("place");
    QTest::newRow("menu bar") << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("slide-out menu") << QList<int> { 1, 2, 3, 4 };
}

void tst_MainActivity::openHelpOpensBundledFile()
{
    QFETCH(QList<int>, place);
    cUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "handle");
    std::unique_ptr<QObject> instance(cMainActivity::CreateSingleton(nullptr, nullptr));
    auto* activity = static_cast<cMainActivity*>(instance.get());

    // With no shell installed by this test, the page is looked up under the program's own folder.
    // Once cFolderShell is installed, the shell's folder replaces it.
    activity->openHelp(place[0], place[1], place[2], place[3]);
    const QString ownAddress = activity->helpAddress();
    cFolderShell shell;
    cPlatformShell::SetInstance(&shell);
    activity->openHelp(place[0], place[1], place[2], place[3]);
    const QString shellAddress = activity->helpAddress();
    cPlatformShell::SetInstance(nullptr);
    // The handler is removed before the comparisons. A failing QCOMPARE returns at once and would
    // otherwise leave the stack recorder registered for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(recorder.mUrls.size(), 2);
    QCOMPARE(recorder.mUrls[0],
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/Contents/Resources/Help/Help.html"));
    QCOMPARE(recorder.mUrls[1], QUrl(QStringLiteral("file:///opt/quendle/Contents/Resources/Help/Help.html")));
    // The address the window shows is the one opened.
    QCOMPARE(QUrl(ownAddress), recorder.mUrls[0]);
    QCOMPARE(shellAddress, QStringLiteral("file:///opt/quendle/Contents/Resources/Help/Help.html"));
}

// Runs only where the build defines QUENDLE_RUNNER_DIR. It opens the help through a shell naming
// that folder, then checks that the file exists, is complete up to its closing html tag, and has
// the sign-in, demo and kiosk sections.
void tst_MainActivity::helpPageBesideBuiltProgram()
{
#ifndef QUENDLE_RUNNER_DIR
    QSKIP("this build has no runner program");
#else
    // The program's own shell names the program's folder; the page opened from there must exist.
    cFolderShell shell(QStringLiteral(QUENDLE_RUNNER_DIR "/"));
    cPlatformShell::SetInstance(&shell);
    cUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "handle");
    std::unique_ptr<QObject> instance(cMainActivity::CreateSingleton(nullptr, nullptr));
    static_cast<cMainActivity*>(instance.get())->openHelp(0, 0, 0, 0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    cPlatformShell::SetInstance(nullptr);

    QCOMPARE(recorder.mUrls.size(), 1);
    QFile page(recorder.mUrls[0].toLocalFile());
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString text = QString::fromUtf8(page.readAll());
    QVERIFY(text.contains(QLatin1String("</html>")));
    for (const char* section : { "id=\"sign-in\"", "id=\"demo\"", "id=\"kiosk\"" })
        QVERIFY2(text.contains(QLatin1String(section)), section);
#endif
}

void tst_MainActivity::qmlTypes()
{
    Quendle::RegisterApplicationQmlTypes();
    Quendle::RegisterApplicationQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The component imports all three singleton and type modules, reads three properties of
    // MainActivity and one of DeviceDetails, places an IOSWebView, and calls lockOrientation once
    // loading completes. A failed import, lookup or call would leave create() returning null, and
    // errorString() then says why.
    component.setData(R"(
        import QtQuick 2.15
        import MainActivitySingleton 1.0
        import DeviceDetailsSingleton 1.0
        import IOSWebView 1.0
        Item {
            property bool kiosk: MainActivity.kioskModeAvailable
            property bool gestures: MainActivity.gestureNavigation
            property string wifi: MainActivity.wifiNetworkName
            property bool panel: DeviceDetails.proDVX
            IOSWebView { objectName: "web"; width: 10; height: 10 }
            Component.onCompleted: MainActivity.lockOrientation(false, false)
        })",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root != nullptr, qPrintable(component.errorString()));
    QCOMPARE(root->property("kiosk").toBool(), true);
    QCOMPARE(root->property("gestures").toBool(), false);
    QCOMPARE(root->property("panel").toBool(), false);
    auto* web = root->findChild<QQuickItem*>(QStringLiteral("web"));
    // Registers the QML types twice in a row, so a repeated registration must not break loading.
    QVERIFY(web != nullptr);
    // The IOSWebView type resolves to cDummyWebView. The width set in QML still reads back as 10,
    // so the dummy view keeps the geometry QML gives it.
    QVERIFY(qobject_cast<cDummyWebView*>(web) != nullptr);
    QCOMPARE(web->width(), 10.0);
}

QTEST_MAIN(tst_MainActivity)
#include "tst_mainactivity.moc"
