// The window with the real application object and its image provider, as the program starts it but
// without the network: demo mode needs no unit. A local registry (never started) stands in for the
// started network's, so that the widgets' drivers register as in the program. Layout files of the tests can be read
// into its configuration as a download would fill it.

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/Runner/Application.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>

namespace
{

class cLayoutFiles : public QObject
{
    Q_OBJECT
public:
    cLayoutFiles(cApplication& application, QObject* parent)
        : QObject(parent)
        , mApplication(application)
    {
    }
    /// A file under tests/data, read into the configuration in place of what it holds.
    Q_INVOKABLE bool read(const QString& pathInTestData)
    {
        QFile file(qEnvironmentVariable("ZUNET_TEST_DATA") + QLatin1Char('/') + pathInTestData);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        mApplication.currentConfig()->Reset(true);
        return mApplication.currentConfig()->ReadXml(file);
    }

private:
    cApplication& mApplication;
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Kept to the end of the process: the widgets' drivers unregister from it as they go.
    static cLocalNetwork* network = new cLocalNetwork(false);
    (void)network;
    // Goes with the engine, after every QML object.
    auto* application = new cApplication(cApplication::DesktopDevice, false, false, false);
    application->setParent(engine);
    QQmlEngine::setObjectOwnership(application, QQmlEngine::CppOwnership);
    engine->rootContext()->setContextProperty(QStringLiteral("_application"), application);
    engine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(*application));
    engine->rootContext()->setContextProperty(
        QStringLiteral("_layoutFiles"), new cLayoutFiles(*application, application));
}

#include "qml_demorender.moc"
