#include "tests/qml/ViewApplication.h"

#include "Quendle/AppCommon/ImageProvider.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/Container.h"
#include "Quendle/Widgets/WidgetsQml.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QtQml>

#include <atomic>
#include <memory>

namespace
{

// Encodes the image as PNG into an in-memory buffer and returns those bytes as base64, the form a
// Resource element carries inline.
QByteArray PngBase64(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

// Image 1: left half red (the colour to recolour), right half grey. Image 2: plain blue, not
// recolourable. Image 3: left half green, right half transparent.
QByteArray ResourcesDocument()
{
    // ARGB32 keeps an alpha channel, which the transparent half of the third image needs.
    QImage tinted(40, 40, QImage::Format_ARGB32);
    tinted.fill(QColor("#808080"));
    QPainter painter(&tinted);
    painter.fillRect(0, 0, 20, 40, QColor("#ff0000"));
    // Ends painting on `tinted` so the same painter can begin on `half` below, since a QPainter is
    // active on one device at a time.
    painter.end();
    QImage plain(40, 40, QImage::Format_ARGB32);
    plain.fill(QColor("#1030e0"));
    QImage half(40, 40, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    painter.begin(&half);
    painter.fillRect(0, 0, 20, 40, QColor("#20c040"));
    painter.end();
    return "<QuendleConfig><Resources>"
           "<Resource id=\"1\" type=\"image\" name=\"tinted\" subtype=\"png\" recolourableColour=\"#ff0000\">"
        + PngBase64(tinted) + "</Resource><Resource id=\"2\" type=\"image\" name=\"plain\" subtype=\"png\">"
        + PngBase64(plain) + "</Resource><Resource id=\"3\" type=\"image\" name=\"half\" subtype=\"png\">"
        + PngBase64(half) + "</Resource></Resources></QuendleConfig>";
}

/// Records what the content page asks of the platform.
class cFakeMainActivity : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList lockCalls MEMBER mLockCalls NOTIFY lockCallsChanged)

public:
    // Each call appends one [lock, portrait] pair, so a test reads the calls in order;
    // lockOrientation(true, false) adds [true, false].
    Q_INVOKABLE void lockOrientation(bool lock, bool portrait)
    {
        mLockCalls.append(QVariant(QVariantList { lock, portrait }));
        Q_EMIT lockCallsChanged();
    }

Q_SIGNALS:
    void lockCallsChanged();

private:
    QVariantList mLockCalls;
};

/// Requests counted across the engine's threads (images load on a thread of their own).
std::atomic<int> gFetches { 0 };

/// Counts every request the views make; it goes nowhere, the test's namespace has no network.
class cCountingAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    // Counts before delegating, so a request is counted even though it then fails for want of a
    // network.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        ++gFetches;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class cCountingAccessFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // A new counting manager for each call, parented to the object the engine passes, which then
    // deletes it.
    QNetworkAccessManager* create(QObject* parent) override { return new cCountingAccessManager(parent); }
};

} // namespace

cViewLayout::cViewLayout(QObject* parent, int orientation, bool fixedAspectRatio, float aspectRatio)
    : QObject(parent)
    , mWidgets(new QQmlObjectListModel<cWidget>(this))
    , mOrientation(orientation)
    , mFixedAspectRatio(fixedAspectRatio)
    , mAspectRatio(aspectRatio)
{
}

cViewLayout::~cViewLayout()
{
    // Runs in the destructor body, before QObject's base destructor deletes the remaining children
    // such as mWidgets. Only direct children are taken, which are the widgets Read parented here.
    qDeleteAll(findChildren<cWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Counts the top-level widgets plus whatever GetAllChildren adds for each container; a plain
// widget and a container adding three children give 5.
int cViewLayout::getTotalNumWidgets() const
{
    QList<cWidget*> all;
    for (cWidget* widget : mWidgets->toList()) {
        all.append(widget);
        if (auto* container = qobject_cast<cContainer*>(widget))
            container->GetAllChildren(all);
    }
    return all.count();
}

cViewConfig::cViewConfig(cTestApplication* application)
    : cTestConfig(application)
    , mLayouts(new QQmlObjectListModel<cViewLayout>(this))
    , mConnectionInterface(new cViewConnectionInterface(this))
{
    // A failed read aborts the whole test process through qFatal.
    if (!ReadDocument(ResourcesDocument()))
        qFatal("view test configuration not read");
}

// mApplication is declared before mConfig, so it is already constructed when its address is passed
// here.
cViewApplication::cViewApplication()
    : mConfig(&mApplication)
{
}

cViewApplication::~cViewApplication()
{
    clearLayouts();
    // The widgets `load` made go before the configuration they were read with.
    qDeleteAll(findChildren<cWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QStringList cViewApplication::fontCodes() const
{
    return cQuendleFonts::mFontCodesToNames.keys();
}

QStringList cViewApplication::builtTypes() const
{
    QStringList types;
    const auto& files = cRunnerWidgetFactory::QmlFilesByType();
    for (auto row = files.cbegin(); row != files.cend(); ++row) {
        // Builds a throwaway widget of each type (id 1, no parent), deleted at the end of the
        // iteration; types the factory only turns into cUnknownWidget are left out.
        const std::unique_ptr<cWidget> widget(cRunnerWidgetFactory::CreateWidget(row.key(), 1, mConfig, nullptr));
        if (qobject_cast<cUnknownWidget*>(widget.get()) == nullptr)
            types.append(row.key());
    }
    return types;
}

int cViewApplication::fetches() const
{
    return gFetches;
}

QString cViewApplication::getQmlUrlForType(const QString& type) const
{
    // Looks up the exact type in qmlUrls first, then the "*" entry, then the factory's table; with
    // qmlUrls {"*": "qrc:/Stub.qml"}, every type gets Stub.
    const QVariant url = mQmlUrls.value(type, mQmlUrls.value(QStringLiteral("*")));
    if (url.isValid())
        return url.toUrl().toString();
    return cRunnerWidgetFactory::QmlUrlForType(type);
}

QUrl cViewApplication::viewUrl(const QString& type) const
{
    // Resolves the factory's relative path against the page's location, so "widgets/Button.qml"
    // becomes "qrc:/widgets/Button.qml".
    return QUrl(QStringLiteral("qrc:/ContentPage.qml")).resolved(QUrl(getQmlUrlForType(type)));
}

QList<cWidget*> cViewApplication::Read(const QString& document, QObject* parent)
{
    const QList<cWidget*> widgets = WidgetTest::ReadLayout(cRunnerWidgetFactory(), document, mConfig, parent);
    // QML only borrows them; containers' children included.
    for (cWidget* widget : parent->findChildren<cWidget*>())
        QQmlEngine::setObjectOwnership(widget, QQmlEngine::CppOwnership);
    return widgets;
}

QVariantList cViewApplication::load(const QString& document)
{
    QVariantList widgets;
    for (cWidget* widget : Read(document, this))
        widgets.append(QVariant::fromValue(static_cast<QObject*>(widget)));
    return widgets;
}

QObject* cViewApplication::addLayout(
    int orientation, bool fixedAspectRatio, double aspectRatio, const QString& widgetsXml)
{
    // Parented to the configuration, so a layout that is never cleared is deleted along with it.
    auto* layout = new cViewLayout(&mConfig, orientation, fixedAspectRatio, float(aspectRatio));
    QQmlEngine::setObjectOwnership(layout, QQmlEngine::CppOwnership);
    // The Layout element wraps the fragment so it reads as a whole document.
    for (cWidget* widget : Read(QStringLiteral("<Layout>") + widgetsXml + QStringLiteral("</Layout>"), layout))
        layout->WidgetList()->append(widget);
    mConfig.LayoutList()->append(layout);
    return layout;
}

void cViewApplication::clearLayouts()
{
    const QList<cViewLayout*> layouts = mConfig.LayoutList()->toList();
    // The model is emptied before deletion, so views release the layouts before they are
    // destroyed.
    mConfig.LayoutList()->clear();
    qDeleteAll(layouts);
}

QObject* cViewApplication::findWidget(int layoutIndex, int widgetId) const
{
    cViewLayout* layout = mConfig.LayoutList()->at(layoutIndex);
    if (layout == nullptr)
        return nullptr;
    // The search is recursive, so a widget inside a container is found; the first widget with the
    // id wins.
    for (cWidget* widget : layout->findChildren<cWidget*>()) {
        if (widget->widgetId() == widgetId)
            return widget;
    }
    return nullptr;
}

int cViewApplication::completionItemCount() const
{
    int count = 0;
    for (cViewLayout* layout : mConfig.LayoutList()->toList()) {
        for (cWidget* widget : layout->findChildren<cWidget*>())
            count += widget->CompletionItems().count();
    }
    return count;
}

void RegisterViewTestTypes(QQmlEngine* engine)
{
    Quendle::RegisterWidgetsQmlTypes();
    // One per engine, deleted after it: the engine's image provider and context refer to it.
    auto* application = new cViewApplication;
    // The engine does not own its factory.
    auto* access = new cCountingAccessFactory;
    engine->setNetworkAccessManagerFactory(access);
    // The lambda has no context object and runs while the engine is being destroyed, so the
    // application and factory outlive the engine's own teardown.
    QObject::connect(engine, &QObject::destroyed, [application, access] {
        delete application;
        delete access;
    });
    engine->rootContext()->setContextProperty(QStringLiteral("_application"), application);
    // The engine takes the provider, which reads images through the application's interface, and
    // so through its configuration's resources.
    engine->addImageProvider(QStringLiteral("imageProvider"), new cImageProvider(application->Interface()));
    qmlRegisterSingletonType<cFakeMainActivity>("MainActivitySingleton", 1, 0, "MainActivity",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new cFakeMainActivity; });
}

#include "ViewApplication.moc"
