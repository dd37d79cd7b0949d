#include "Quendle/Runner/ApplicationMain.h"

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/Runner/Application.h"
#include "Quendle/Runner/ApplicationArguments.h"
#include "Quendle/Widgets/Indicator/FramePacer.h"
#include "ZUNet/Core/Trace.h"

#include <QAccessible>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimeZone>
#include <QTimer>

#include <future>
#include <memory>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Quendle
{

namespace
{

/// A window that never draws (never exposed) still gets its network this long after the start.
constexpr int kNetworkStartLatestMs = 1000;

/// Starts the network once the window's first frame is on the screen: discovery and the network's
/// threads then take nothing from that frame. Without a window, at once.
void StartNetworkAfterFirstFrame(cApplication& application, QObject* root)
{
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window) {
        application.StartZUNet();
        return;
    }
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    auto start = [&application, firstFrame] {
        QObject::disconnect(*firstFrame);
        application.StartZUNet();
    };
    // The frame may be swapped on the render thread: the start is queued to this one.
    *firstFrame = QObject::connect(window, &QQuickWindow::frameSwapped, &application, start, Qt::QueuedConnection);
    QTimer::singleShot(kNetworkStartLatestMs, &application, start);
}

void KeepTextureAtlasSmall()
{
    // Qt Quick sizes its image atlas to the window (1024 x 1024 for the login page), and Mesa's
    // software rasteriser allocates and clears all of it when the first image goes in: the largest
    // single cost of the first frame there. Images above half the side get textures of their own.
    constexpr char kSide[] = "512";
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH"))
        qputenv("QSG_ATLAS_WIDTH", kSide);
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT"))
        qputenv("QSG_ATLAS_HEIGHT", kSide);
}

/// Whether windows will draw with OpenGL: Qt Quick's default, unless another backend is asked for.
bool DrawsWithOpenGL()
{
    return QQuickWindow::sceneGraphBackend().isEmpty() && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
        && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE") && qEnvironmentVariableIsEmpty("QSG_RHI");
}

/// The graphics driver loaded on a thread of its own while the application object is made and the
/// root's types load. On X11 the first window asks whether OpenGL can draw on a thread of its own,
/// which loads the driver and makes a context to look at it: a hundred milliseconds and more with
/// Mesa, all before the window's items are made. Asked here first, the answer is kept, and the
/// window finds it. Elsewhere the question is cheap, or needs the GUI thread: nothing is done.
class cGraphicsDriverLoader
{
public:
    cGraphicsDriverLoader()
    {
        if (!DrawsWithOpenGL() || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        auto asked = std::make_shared<std::promise<void>>();
        mAsked = asked->get_future();
        mThread = std::thread([asked] {
            QOpenGLContext::supportsThreadedOpenGL();
            asked->set_value();
        });
    }
    ~cGraphicsDriverLoader()
    {
        if (mThread.joinable())
            mThread.join();
    }
    cGraphicsDriverLoader(const cGraphicsDriverLoader&) = delete;
    cGraphicsDriverLoader& operator=(const cGraphicsDriverLoader&) = delete;

    /// Waits for the answer: the platform keeps it unguarded, so no window may ask meanwhile.
    void WaitForDriver()
    {
        if (mAsked.valid())
            mAsked.wait();
    }

private:
    std::future<void> mAsked;
    std::thread mThread;
};

/// Loads `root`'s types, then waits for the driver, then makes the root.
void LoadWithGraphicsDriver(QQmlApplicationEngine& engine, const QUrl& root, cGraphicsDriverLoader& driver)
{
    // The types load on the engine's loader thread. Meanwhile this one asks whether accessibility
    // is active, as the first item to change its geometry would: on Linux the first question
    // connects to the session bus and waits for the bus's thread (over 20 ms).
    const QQmlComponent loading(&engine, root, QQmlComponent::Asynchronous);
    QAccessible::isActive();
    // Waits for the types (from a local file); the engine's load finds them.
    const QQmlComponent types(&engine, root);
    driver.WaitForDriver();
    engine.load(root);
}

} // namespace

void NameLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const QString zoneFile = QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone);
    const QFileInfo localTime(QStringLiteral("/etc/localtime"));
    // Only where the local-time file links to the zone of that name: both then read one file.
    const bool sameZone = localTime.isSymLink()
        && QFileInfo(localTime.symLinkTarget()).canonicalFilePath() == QFileInfo(zoneFile).canonicalFilePath();
    if (!zone.isEmpty() && sameZone)
        qputenv("TZ", zone);
}

void KeepLargeBlocksInHeap()
{
#ifdef __GLIBC__
    constexpr int kMiB = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
    mallopt(M_TRIM_THRESHOLD, 64 * kMiB);
#endif
}

int RunApplication(int& argc, char** argv, const QUrl& root)
{
    NameLocalTimeZone();
    // Qt Quick's own choice of scene graph and render loop stays: OpenGL with the threaded loop
    // wherever the driver allows it, on a graphics processor or on Mesa's software rasteriser alike
    // (the README's bench_meters says what the basic loop and the software adaptation give there).
    KeepLargeBlocksInHeap();
    KeepTextureAtlasSmall();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication guiApplication(argc, argv);
    cGraphicsDriverLoader driver;
    QCoreApplication::setOrganizationName(QStringLiteral("Quendle Audio"));
    QCoreApplication::setApplicationName(QStringLiteral("Quendle App"));

    if (QFontDatabase::addApplicationFont(QStringLiteral("://lato")) == -1)
        ZU_ERR("Could not load font");
    const QFont font(QStringLiteral("Lato"), 8);
    QGuiApplication::setFont(font);

    const sKioskArguments kiosk = ParseKioskArguments(QCoreApplication::arguments().mid(1));

    int result = -1;
    cApplication application(cApplication::DesktopDevice, kiosk.mGiven, false, kiosk.mOn);
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->rootContext()->setContextProperty(QStringLiteral("_application"), &application);
    engine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(application));
    LoadWithGraphicsDriver(*engine, root, driver);
    if (!engine->rootObjects().isEmpty()) {
        QObject* top = engine->rootObjects().constFirst();
        // Whatever changes, a fader's drag as a meter's level, the GUI thread then never waits out
        // a frame the render thread is drawing.
        cFramePacer::Of(qobject_cast<QQuickWindow*>(top));
        StartNetworkAfterFirstFrame(application, top);
        result = QGuiApplication::exec();
        engine->removeImageProvider(QStringLiteral("imageProvider"));
    }
    // Every QML object goes with the engine; the application object, going next, stops the network.
    engine.reset();
    return result;
}

} // namespace Quendle
