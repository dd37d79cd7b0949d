/*
 * Tests cRunnerConfig, which turns a configuration document into units, resources and layouts of
 * widgets, and then brings those widgets on line unit by unit. Documents go in two ways. Read
 * feeds a QBuffer to ReadXml and finishes in one call, while ReadInTurns writes a temporary file
 * for StartReadXml, whose callback is awaited while the event loop runs. The two paths are
 * compared through Snapshot, which lists everything a read leaves behind. init builds a fresh test
 * application and configuration for each test and points the application's image source at that
 * configuration. cleanup deletes them in the reverse order and clears the factory's static demo
 * flag.
 */
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/AppCommon/ConnectionUnit.h"
#include "Quendle/AppCommon/ImageResource.h"
#include "Quendle/Global/ConfigFilter.h"
#include "Quendle/Runner/ParsedLayout.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/Container.h"
#include "Quendle/Widgets/Base/TabContainer.h"
#include "tests/Quendle/Runner/RunnerTestApplication.h"
#include "tests/Quendle/Widgets/Control/MixerTestLeaves.h"
#include "tests/support/Connections.h"
#include "tests/support/HexData.h"
#include "tests/support/TraceCapture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>
#include <optional>

namespace
{
// The exact texts ErrorText() must hold after each kind of refused read; the tests compare them
// word for word.
const QString kInvalidData = QStringLiteral("Config data is invalid");
const QString kNoVersion = QStringLiteral("Failed to read version");
const QString kInvalidVersion = QStringLiteral("Config data file contains an invalid version");
const QString kTooManyWidgets = QStringLiteral("Config data has more than 8000 widgets, more than this app shows");
const QString kTooManyAttributes = QStringLiteral("Config data has an element with more than 256 attributes");

/// A level leaf that counts its name requests: every pass that finds it on line asks again.
class cCountingLevelWidget : public cTestLevelWidget
{
public:
    using cTestLevelWidget::cTestLevelWidget;
    // The count is raised before the base class runs, so each pass that reaches the widget adds
    // exactly one, whatever the base does.
    void SetOnline() override
    {
        ++mNameRequests;
        cTestLevelWidget::SetOnline();
    }
    // After a first pass this reads 1, and after one reconnect 2. The tests compare it against the
    // number of passes they expect.
    int mNameRequests = 0;
};

/// A level leaf that takes a millisecond to go on line, as a few hundred widgets of a heavy page do.
class cSlowLevelWidget : public cCountingLevelWidget
{
public:
    using cCountingLevelWidget::cCountingLevelWidget;
    void SetOnline() override
    {
        QElapsedTimer spent;
        spent.start();
        // nsecsElapsed counts nanoseconds, so 1000000 is one millisecond. A busy loop rather than
        // a sleep keeps the thread occupied as real work would, so a time-sliced pass sees the
        // cost.
        while (spent.nsecsElapsed() < 1000000) { }
        cCountingLevelWidget::SetOnline();
    }
};

/// One widget as a test expects it: what the list shows of it.
struct sWidgetRow {
    int mId;
    QString mType;
    float mX, mY, mWidth, mHeight;
};

QString Describe(const cWidget* widget)
{
    return QStringLiteral("%1:%2@%3,%4,%5,%6")
        .arg(widget->property("widgetId").toInt())
        .arg(widget->Type())
        .arg(double(widget->xFraction()))
        .arg(double(widget->yFraction()))
        .arg(double(widget->widthFraction()))
        .arg(double(widget->heightFraction()));
}

// Lists only a layout's top-level widgets, in list order. Children of containers are checked
// separately.
QStringList Describe(const cRunnerLayout* layout)
{
    QStringList list;
    for (const cWidget* widget : layout->widgets()->toList())
        list << Describe(widget);
    return list;
}

// A file that cannot be opened yields an empty array, which a reader treats as an empty document.
QByteArray ReadData(const QString& name)
{
    QFile file(TestDataPath(QStringLiteral("config/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

/// `count` small rectangles with ids from `firstId` on.
QByteArray Rectangles(int count, int firstId = 1)
{
    QByteArray text;
    for (int id = firstId; id < firstId + count; ++id)
        text += "<Widget id=\"" + QByteArray::number(id)
            + "\" type=\"rect\" x=\"0\" y=\"0\" width=\"0.1\" height=\"0.1\"/>";
    return text;
}

/// `count` faders, each with its drivers: widgets that take long enough to make that a few
/// thousand of them fill more than one turn on any machine.
QByteArray Faders(int count)
{
    QByteArray text;
    for (int id = 1; id <= count; ++id)
        text += "<Widget id=\"" + QByteArray::number(id)
            + "\" type=\"zunet_fader\" x=\"0\" y=\"0\" width=\"0.1\" height=\"0.1\" channelNumber=\""
            + QByteArray::number(id) + "\"/>";
    return text;
}

/// A tab container with `count` rectangles on its one tab, ids from 2 on.
QByteArray TabOfRectangles(int count)
{
    return "<Widget id=\"1\" type=\"tab_container\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" numTabs=\"1\"><Tab>"
        + Rectangles(count, 2) + "</Tab></Widget>";
}

/// Everything a read leaves in the configuration that a page or a widget shows.
QStringList Snapshot(cRunnerConfig& config)
{
    QStringList lines { config.ErrorText(), config.version(), QString::number(config.configVersionIsNewer()) };
    for (cConfigUnit* unit : config.units()->toList())
        lines << QStringLiteral("unit %1 %2 %3")
                     .arg(unit->unitId())
                     .arg(unit->NameOrIpAddress())
                     .arg(unit->isPrimaryUnit());
    for (cResource* resource : config.resources()->toList()) {
        auto* image = qobject_cast<cImageResource*>(resource);
        const QImage bitmap = image ? image->Image() : QImage();
        lines << QStringLiteral("resource %1 %2 %3x%4 %5")
                     .arg(resource->resourceId(), resource->Name())
                     .arg(bitmap.width())
                     .arg(bitmap.height())
                     .arg(qHash(QByteArray::fromRawData(
                         reinterpret_cast<const char*>(bitmap.constBits()), int(bitmap.sizeInBytes()))));
    }
    for (cRunnerLayout* layout : config.layouts()->toList()) {
        lines << QStringLiteral("layout %1 %2 %3")
                     .arg(layout->orientation())
                     .arg(layout->fixedAspectRatio())
                     .arg(double(layout->aspectRatio()));
        for (cWidget* widget : layout->widgets()->toList()) {
            lines << Describe(widget) + QLatin1Char(' ') + widget->property("text").toString()
                    + widget->property("imageIdentifier").toString();
            if (auto* container = qobject_cast<cContainer*>(widget)) {
                QList<cWidget*> children;
                container->GetAllChildren(children);
                for (const cWidget* child : children)
                    lines << QStringLiteral("  ") + Describe(child);
            }
        }
    }
    return lines;
}

/// Reads `document` as a download is read: from a file, off the GUI thread, while the event loop
/// runs. No value when the read did not end within a minute.
std::optional<bool> ReadInTurns(cRunnerConfig& config, const QByteArray& document)
{
    QTemporaryFile file;
    if (!file.open() || file.write(document) != document.size() || !file.flush())
        return std::nullopt;
    std::optional<bool> outcome;
    config.StartReadXml(file.fileName(), [&outcome](bool read) { outcome = read; });
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 60000))
        return std::nullopt;
    return outcome;
}

/// A layout of `count` bitmaps that take long to decode: large, in one colour, as small files; with
/// a page of a hundred widgets showing them.
QByteArray SlowImages(int count, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    const QByteArray base64 = png.data().toBase64();
    QByteArray resources = "<Resources>";
    for (int i = 0; i < count; ++i)
        resources += "<Resource id=\"" + QByteArray::number(30 + i) + "\" type=\"image\" name=\"big "
            + QByteArray::number(i) + "\" subtype=\"png\">" + base64 + "</Resource>";
    QByteArray widgets;
    for (int id = 1; id <= 100; ++id)
        widgets += "<Widget id=\"" + QByteArray::number(id) + "\" type=\"image\" x=\"0\" y=\"0\" width=\"0.1\" "
            + "height=\"0.1\" imageIdentifier=\"" + QByteArray::number(30 + id % count) + "\"/>";
    return "<Layouts><Layout>" + widgets + "</Layout></Layouts>" + resources + "</Resources>";
}

/// A configuration whose bitmaps decode on one thread, as on a small machine.
class cOneDecoderConfig : public cRunnerConfig
{
public:
    cOneDecoderConfig(cRunnerTestApplication& application)
        : cRunnerConfig(nullptr, &application, &application)
    {
        DecodePool().setMaxThreadCount(1);
    }
};

/// `count` attributes of made-up names, each with a leading space.
QByteArray Attributes(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += " extra" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return text;
}

/// A chromatic meter carrying `pairs` threshold and colour pairs, as a layout editor gone wrong
/// would write them.
QByteArray ChromaticMeterWithPairs(int pairs)
{
    QByteArray text = "<Widget id=\"1\" type=\"zunet_chrom_meter\" x=\"0\" y=\"0\" width=\"0.1\" height=\"0.5\"";
    for (int pair = 1; pair <= pairs; ++pair)
        text += " threshold_" + QByteArray::number(pair) + "=\"-" + QByteArray::number(pair % 60) + "\" color_"
            + QByteArray::number(pair) + "=\"#00ff00\"";
    return text + "/>";
}

/// The document in UTF-16, little-endian, with its byte order mark.
QByteArray Utf16(const QByteArray& document)
{
    const QString text = QString::fromUtf8(document);
    return "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

/// A whole document around `body`, which goes after the units.
QByteArray Document(const QByteArray& body, const QByteArray& root = "QuendleConfig version=\"1.3.1\"")
{
    return "<?xml version=\"1.0\"?><" + root + "><Units><Unit id=\"1\" nameOrIpAddress=\"10.77.0.1\" type=\"tarvo\" "
        + "primaryUnit=\"1\"/></Units>" + body + "</" + root.left(root.indexOf(' ')) + ">";
}
} // namespace

class tst_RunnerConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void wholeConfiguration();
    void filteredForEachDevice_data();
    void filteredForEachDevice();
    void demoFileFromResources();
    void nestedTabs();
    void layoutAttributes_data();
    void layoutAttributes();
    void attributeViews_data();
    void attributeViews();
    void versions_data();
    void versions();
    void refusedDocuments_data();
    void refusedDocuments();
    void refusedDocumentKeepsResourcesHeldBefore();
    void widgetsUpToTheBound_data();
    void widgetsUpToTheBound();
    void attributesUpToTheBound_data();
    void attributesUpToTheBound();
    void idsRepeatAcrossLayoutsOnly();
    void resourcesHeld();
    void resetEmptiesListBeforeDeleting();
    void unitsBroughtOnLine_data();
    void unitsBroughtOnLine();
    void widgetsFollowTheirUnits();
    void namesAskedOncePerReconnect_data();
    void namesAskedOncePerReconnect();
    void onlineInSlices();
    void absurdGeometry();
    void readInTurnsAsAtOnce_data();
    void readInTurnsAsAtOnce();
    void eventsServedWhileReading();
    void largeLayoutMadeInTurns();
    void readEndedByReset_data();
    void readEndedByReset();

private:
    // Reads at once, on the calling thread, from an in-memory copy of the document, and returns
    // ReadXml's result.
    bool Read(const QByteArray& document);

    cLocalNetwork mNetwork { true };
    std::unique_ptr<cRunnerTestApplication> mApplication;
    std::unique_ptr<cRunnerConfig> mConfig;
};

// The application looks up images through mImages, so it is pointed at the configuration just
// made. Tests that read through a second configuration repoint it and restore it afterwards.
void tst_RunnerConfig::init()
{
    mApplication = std::make_unique<cRunnerTestApplication>();
    mConfig = std::make_unique<cRunnerConfig>(nullptr, mApplication.get(), mApplication.get());
    mApplication->mImages = mConfig.get();
}

// The configuration was built with pointers to the application, so it goes first. mDemoMode is
// static, and clearing it keeps demoFileFromResources from changing how later tests build widgets.
void tst_RunnerConfig::cleanup()
{
    mConfig.reset();
    mApplication.reset();
    cRunnerWidgetFactory::mDemoMode = false;
}

bool tst_RunnerConfig::Read(const QByteArray& document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    return mConfig->ReadXml(buffer);
}

void tst_RunnerConfig::wholeConfiguration()
{
    QFile file(TestDataPath(QStringLiteral("config/layouts.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Captures trace output during the read; the last check expects none for this well-formed
    // file.
    cTraceCapture trace;
    QVERIFY(mConfig->ReadXml(file));
    QCOMPARE(mConfig->ErrorText(), QString());
    QCOMPARE(mConfig->version(), QStringLiteral("1.3.1"));
    QCOMPARE(mConfig->units()->count(), 3);
    QCOMPARE(mConfig->resources()->count(), 2);

    const QList<cRunnerLayout*> layouts = mConfig->layouts()->toList();
    QCOMPARE(layouts.size(), 5);

    const cRunnerLayout* wide = layouts.at(0);
    QCOMPARE(wide->orientation(), 2);
    QCOMPARE(wide->fixedAspectRatio(), true);
    QCOMPARE(wide->aspectRatio(), 16.0f / 9.0f);
    // Off the page (13) and an id already used inside the tabs (5) are left out; the panel LED is
    // kept wherever it lies; the note is not a widget.
    QCOMPARE(Describe(wide),
        (QStringList { "1:image@0,0,0.25,0.2", "2:text@0.25,0,0.5,0.1", "3:rect@0,0.9,1,0.1",
            "4:tab_container@0,0.2,0.5,0.7", "11:zunet_meter@0.5,0.2,0.1,0.7", "12:zunet_panel_led@2,2,0.1,0.1" }));
    // The count includes the widgets nested inside the tab containers, not only the six kept on
    // top.
    QCOMPARE(const_cast<cRunnerLayout*>(wide)->getTotalNumWidgets(), 12);
    const QList<cWidget*> top = wide->widgets()->toList();
    QCOMPARE(top.at(0)->z(), 0.5f);
    // Layout-level flags read from the widget elements: z order, locked position and pixel aspect
    // each come through as written.
    QCOMPARE(top.at(1)->positionLocked(), true);
    QCOMPARE(top.at(2)->pixelAspect(), 0.5625f);
    QCOMPARE(top.at(0)->property("imageIdentifier").toString(), QStringLiteral("20"));
    QCOMPARE(top.at(1)->property("text").toString(), QStringLiteral("Band"));
    QCOMPARE(top.at(2)->property("colour").toString(), QStringLiteral("#336699"));
    auto* tabs = qobject_cast<cTabContainer*>(top.at(3));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabs()->count(), 3);
    QCOMPARE(tabs->tabPosition(), QStringLiteral("bottom"));
    QStringList tabNames;
    for (cTab* tab : tabs->tabs()->toList())
        tabNames << tab->tabName();
    QCOMPARE(tabNames, (QStringList { "Inputs", "Scenes", "Clock" }));
    QStringList children;
    // getContainerLocation gives the tab index each child sits on. The inner tab container, id 7,
    // is itself a child on tab 1.
    for (cWidget* child : tabs->widgetChildren()->toList())
        children << Describe(child) + QStringLiteral(" tab %1").arg(tabs->getContainerLocation(child));
    QCOMPARE(children,
        (QStringList { "5:zunet_fader@0,0.1,0.2,0.9 tab 0", "6:zunet_fader@0.2,0.1,0.2,0.9 tab 0",
            "7:tab_container@0,0.1,1,0.9 tab 1", "10:datetime@0,0.1,1,0.3 tab 2" }));
    // Top-level widgets are owned by their layout, and layouts by the configuration, so deleting
    // the configuration takes everything with it.
    for (cWidget* widget : top)
        QCOMPARE(widget->parent(), wide);

    const cRunnerLayout* tall = layouts.at(1);
    QCOMPARE(tall->orientation(), 1);
    QCOMPARE(tall->fixedAspectRatio(), false);
    QCOMPARE(tall->aspectRatio(), 1.0f);
    QCOMPARE(Describe(tall), (QStringList { "1:rect@0,0,1,0.5", "2:zunet_rotary@0,0.5,0.5,0.5" }));

    QCOMPARE(Describe(layouts.at(2)), (QStringList { "1:zunet_button@0,0,1,0.5" }));
    QCOMPARE(Describe(layouts.at(3)), (QStringList { "1:vsp_zunet_led@0,0,0.5,0.5", "2:image@0.5,0,0.5,0.5" }));
    QCOMPARE(layouts.at(4)->widgets()->count(), 0);
    QCOMPARE(layouts.at(4)->orientation(), 0);
    for (cRunnerLayout* layout : layouts)
        QCOMPARE(layout->parent(), mConfig.get());
    QCOMPARE(trace.Lines(), QStringList());
}

void tst_RunnerConfig::filteredForEachDevice_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QList<int>>("orientations");
    QTest::addColumn<QList<int>>("widgetCounts");

    // A desktop takes the first layout for it; other devices take layouts until both orientations
    // are served.
    QTest::newRow("desktop") << 0 << QList<int> { 2 } << QList<int> { 6 };
    QTest::newRow("phone") << 1 << QList<int> { 1, 2 } << QList<int> { 1, 2 };
    QTest::newRow("tablet") << 2 << QList<int> { 2, 0 } << QList<int> { 6, 0 };
}

void tst_RunnerConfig::filteredForEachDevice()
{
    QFETCH(int, deviceType);
    QFETCH(QList<int>, orientations);
    QFETCH(QList<int>, widgetCounts);

    // What the unit sends this device, read as the runner reads a download.
    QFile stored(TestDataPath(QStringLiteral("config/layouts.xml")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // Only the device type is set in the filter. The plan selects which parts of the stored file
    // to send, and Assemble copies them into the bytes read here.
    Quendle::sRunnerFilter runner;
    runner.mDeviceType = UBYTE(deviceType);
    const Quendle::cConfigFilter filter;
    const Quendle::sRunnerConfigPlan plan = filter.PlanRunnerConfig(stored, runner);
    QByteArray sent;
    QVERIFY(Quendle::cConfigFilter::Assemble(stored, plan, sent));
    QVERIFY(Read(sent));

    QList<int> readOrientations;
    QList<int> readCounts;
    for (const cRunnerLayout* layout : mConfig->layouts()->toList()) {
        readOrientations << layout->orientation();
        readCounts << layout->widgets()->count();
    }
    QCOMPARE(readOrientations, orientations);
    QCOMPARE(readCounts, widgetCounts);
    // Filtering drops layouts only; all three units come through to every device.
    QCOMPARE(mConfig->units()->count(), 3);
}

void tst_RunnerConfig::demoFileFromResources()
{
    QFile file(QStringLiteral(":/config/demo.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The factory reads this static flag while the document is read, so it must be set before
    // ReadXml. cleanup clears it.
    cRunnerWidgetFactory::mDemoMode = true;
    QVERIFY(mConfig->ReadXml(file));
    // A `TembrelConfig` root is not checked against this application's version.
    QCOMPARE(mConfig->version(), QStringLiteral("9.9.9"));
    QCOMPARE(mConfig->configVersionIsNewer(), false);
    QCOMPARE(mConfig->layouts()->count(), 1);
    cRunnerLayout* layout = mConfig->layouts()->at(0);
    QCOMPARE(Describe(layout), (QStringList { "1:zunet_meter@0,0,0.2,1", "2:tab_container@0.2,0,0.8,1" }));
    // Two widgets on top and two inside the tab container.
    QCOMPARE(layout->getTotalNumWidgets(), 4);
}

void tst_RunnerConfig::nestedTabs()
{
    QFile file(TestDataPath(QStringLiteral("config/nested-tabs.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    cTraceCapture trace;
    QVERIFY(mConfig->ReadXml(file));
    QCOMPARE(mConfig->version(), QStringLiteral("1.3.1"));
    QCOMPARE(mConfig->layouts()->count(), 1);
    cRunnerLayout* layout = mConfig->layouts()->at(0);
    QCOMPARE(layout->orientation(), 1);
    QCOMPARE(layout->aspectRatio(), 9.0f / 16.0f);
    // A widget placed at 0.999,0.999 with zero width is kept: a point at the page's edge is still
    // on the page.
    QCOMPARE(Describe(layout), (QStringList { "1:tab_container@0,0,1,1", "7:datetime@0.999,0.999,0,0.1" }));

    auto* outer = qobject_cast<cTabContainer*>(layout->widgets()->at(0));
    QVERIFY(outer);
    // The second tab's id 3 is taken inside the inner container; the third tab is beyond the tab count.
    QCOMPARE(outer->widgetChildren()->count(), 1);
    auto* inner = qobject_cast<cTabContainer*>(outer->widgetChildren()->at(0));
    QVERIFY(inner);
    QCOMPARE(outer->getContainerLocation(inner), 0);
    // Ten tabs are declared on the inner container, though only tabs 0 and 2 hold widgets.
    QCOMPARE(inner->tabs()->count(), 10);
    QStringList innerChildren;
    for (cWidget* child : inner->widgetChildren()->toList())
        innerChildren << Describe(child) + QStringLiteral(" tab %1").arg(inner->getContainerLocation(child));
    // The element between the tabs counts as a tab position.
    QCOMPARE(innerChildren,
        (QStringList {
            "3:rect@-0.5,0,0.6,1 tab 0", "4:vsp_zunet_panel_led@3,3,0.1,0.1 tab 0", "5:knob@0,0,1,1 tab 2" }));
    // Children belong to the layout, not to their container.
    for (cWidget* child : inner->widgetChildren()->toList())
        QCOMPARE(child->parent(), layout);
    // Six in all: the outer container, the inner one, its three children and the date-time widget
    // on top.
    QCOMPARE(layout->getTotalNumWidgets(), 6);
    QCOMPARE(trace.Lines(), QStringList());
}

void tst_RunnerConfig::layoutAttributes_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<float>("ratio");

    // The ratio is aspectRatio1 divided by aspectRatio2 only when both are positive. A missing
    // denominator counts as 1, so "3" alone gives 3. Zero, negative or non-numeric terms leave the
    // default 1. fixedAspectRatio is true for any nonzero number but false for a word. Attribute
    // names are matched with case.
    QTest::newRow("none") << QByteArray() << 0 << false << 1.0f;
    QTest::newRow("sixteen by nine") << QByteArray("aspectRatio1=\"16\" aspectRatio2=\"9\"") << 0 << false
                                     << 16.0f / 9.0f;
    QTest::newRow("numerator only") << QByteArray("aspectRatio1=\"3\"") << 0 << false << 3.0f;
    QTest::newRow("fixed 2 is true") << QByteArray("fixedAspectRatio=\"2\"") << 0 << true << 1.0f;
    QTest::newRow("fixed as a word is false") << QByteArray("fixedAspectRatio=\"yes\"") << 0 << false << 1.0f;
    QTest::newRow("orientation as a word is any") << QByteArray("orientation=\"portrait\"") << 0 << false << 1.0f;
    QTest::newRow("names are case-sensitive")
        << QByteArray("Orientation=\"1\" ASPECTRATIO1=\"2\"") << 0 << false << 1.0f;
    QTest::newRow("zero denominator ignored")
        << QByteArray("aspectRatio1=\"16\" aspectRatio2=\"0\"") << 0 << false << 1.0f;
    QTest::newRow("zero numerator ignored")
        << QByteArray("aspectRatio1=\"0\" aspectRatio2=\"9\"") << 0 << false << 1.0f;
    QTest::newRow("negative term ignored")
        << QByteArray("aspectRatio1=\"-16\" aspectRatio2=\"9\"") << 0 << false << 1.0f;
    QTest::newRow("both negative ignored")
        << QByteArray("aspectRatio1=\"-4\" aspectRatio2=\"-3\"") << 0 << false << 1.0f;
    QTest::newRow("word denominator reads 0, ignored")
        << QByteArray("aspectRatio1=\"4\" aspectRatio2=\"x\"") << 0 << false << 1.0f;
}

void tst_RunnerConfig::layoutAttributes()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, orientation);
    QFETCH(bool, fixed);
    QFETCH(float, ratio);

    // A layout element with only the row's attributes and no widgets, wrapped in a full document
    // so that version and unit checks pass.
    QVERIFY(Read(Document("<Layouts><Layout " + attributes + "/></Layouts>")));
    QCOMPARE(mConfig->layouts()->count(), 1);
    const cRunnerLayout* layout = mConfig->layouts()->at(0);
    QCOMPARE(layout->orientation(), orientation);
    QCOMPARE(layout->fixedAspectRatio(), fixed);
    QCOMPARE(layout->aspectRatio(), ratio);
}

void tst_RunnerConfig::attributeViews_data()
{
    QTest::addColumn<QByteArray>("element");
    // Each pair is "name=value", or "name@qualifiedName=value" when the two differ, in the order
    // the element gives them.
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("lookedFor");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("foundValue");

    QTest::newRow("plain") << QByteArray(R"(<Widget id="7" type="zunet_fader" x="0.5"/>)")
                           << QStringList { "id=7", "type=zunet_fader", "x=0.5" } << "type" << true << "zunet_fader";
    QTest::newRow("none") << QByteArray("<Widget/>") << QStringList() << "id" << false << "";
    QTest::newRow("empty value") << QByteArray(R"(<Widget group="" id="1"/>)") << QStringList { "group=", "id=1" }
                                 << "group" << true << "";
    QTest::newRow("missing") << QByteArray(R"(<Widget id="1"/>)") << QStringList { "id=1" } << "unitId" << false << "";
    QTest::newRow("entities") << QByteArray(R"(<Widget text="a &amp; b &lt;c&gt; &#x41;" id="2"/>)")
                              << QStringList { "text=a & b <c> A", "id=2" } << "text" << true << "a & b <c> A";
    // A prefixed name is found by its whole name; its name alone drops the prefix. The namespace
    // declaration is no attribute, as the stream reader hands them over.
    QTest::newRow("prefixed") << QByteArray(R"(<Widget xmlns:q="urn:q" q:colour="#ff0000" colour="#00ff00"/>)")
                              << QStringList { "colour@q:colour=#ff0000", "colour=#00ff00" } << "q:colour" << true
                              << "#ff0000";
    QTest::newRow("last") << QByteArray(R"(<Widget a="1" b="2" c="3"/>)") << QStringList { "a=1", "b=2", "c=3" } << "c"
                          << true << "3";
}

// What the widgets read through a layout reader is the same over a stream reader as over a layout
// parsed before, and what was handed over stays valid after the reader has moved on.
void tst_RunnerConfig::attributeViews()
{
    QFETCH(QByteArray, element);
    QFETCH(QStringList, pairs);
    QFETCH(QString, lookedFor);
    QFETCH(bool, found);
    QFETCH(QString, foundValue);

    // The second widget, id 99, gives both readers something to move on to after the element under
    // test, so the test can check that handed-over attributes survive the move.
    const QByteArray document = "<Layout name=\"p\">" + element + "<Widget id=\"99\"/></Layout>";
    const auto pairsOf = [](const cLayoutAttributes& attributes) {
        QStringList read;
        for (const cLayoutAttribute& attribute : attributes) {
            const QString name = attribute.name().toString();
            const QString qualified = attribute.qualifiedName().toString();
            read.append((name == qualified ? name : name + "@" + qualified) + "=" + attribute.value().toString());
        }
        return read;
    };

    QXmlStreamReader stream(document);
    QVERIFY(stream.readNextStartElement());
    // The stream reader starts on Layout, and its first readNextStartElement steps onto the
    // element under test.
    const cLayoutReader streamReader(stream);
    QVERIFY(streamReader.readNextStartElement());
    const cLayoutAttributes fromStream = streamReader.attributes();

    cParsedLayout parsed;
    QXmlStreamReader source(document);
    QVERIFY(source.readNextStartElement());
    // Parse stops when this flag is set; false lets it read the whole layout.
    const std::atomic<bool> cancelled { false };
    parsed.Parse(source, cancelled);
    const cLayoutReader parsedReader(parsed);
    QVERIFY(parsedReader.readNextStartElement());
    const cLayoutAttributes fromParsed = parsedReader.attributes();

    const QByteArray latin = lookedFor.toLatin1();
    // Both sources must give the same pairs, size, emptiness, lookups by QString and by
    // QLatin1String, and values, including an empty value for a name that is absent.
    for (const cLayoutAttributes* attributes : { &fromStream, &fromParsed }) {
        QCOMPARE(pairsOf(*attributes), pairs);
        QCOMPARE(attributes->size(), pairs.size());
        QCOMPARE(attributes->isEmpty(), pairs.isEmpty());
        QCOMPARE(attributes->hasAttribute(lookedFor), found);
        QCOMPARE(attributes->hasAttribute(QLatin1String(latin)), found);
        QCOMPARE(attributes->value(lookedFor).toString(), foundValue);
        QCOMPARE(attributes->value(QLatin1String(latin)).toString(), foundValue);
    }

    // On the element's end tag there are none; what was handed over before still reads the same.
    parsedReader.skipCurrentElement();
    QCOMPARE(parsedReader.attributes().size(), 0);
    QVERIFY(parsedReader.readNextStartElement());
    QCOMPARE(parsedReader.attributes().value(QLatin1String("id")).toString(), QStringLiteral("99"));
    QCOMPARE(pairsOf(fromParsed), pairs);
    streamReader.skipCurrentElement();
    QVERIFY(streamReader.readNextStartElement());
    QCOMPARE(streamReader.attributes().value(QLatin1String("id")).toString(), QStringLiteral("99"));
    QCOMPARE(pairsOf(fromStream), pairs);
}

void tst_RunnerConfig::versions_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");

    // appVersion, when present, is reported instead of version. Only a QuendleConfig root is
    // checked against this application's version and can be reported newer. A TembrelConfig root
    // takes any text, even "draft".
    QTest::newRow("same release") << QByteArray("QuendleConfig version=\"1.3.1\"") << "1.3.1" << false;
    QTest::newRow("app version wins") << QByteArray("QuendleConfig appVersion=\"1.2.0\" version=\"1.3.1\"") << "1.2.0"
                                      << false;
    QTest::newRow("newer, validated") << QByteArray("QuendleConfig version=\"9.0.0\"") << "9.0.0" << true;
    QTest::newRow("newer, not validated") << QByteArray("TembrelConfig version=\"9.0.0\"") << "9.0.0" << false;
    QTest::newRow("not a version, not validated") << QByteArray("TembrelConfig version=\"draft\"") << "draft" << false;
}

void tst_RunnerConfig::versions()
{
    QFETCH(QByteArray, root);
    QFETCH(QString, version);
    QFETCH(bool, newer);

    QSignalSpy changed(mConfig.get(), &cConfigBase::versionStringChanged);
    QVERIFY(Read(Document("<Layouts><Layout/></Layouts>", root)));
    QCOMPARE(mConfig->version(), version);
    QCOMPARE(mConfig->configVersionIsNewer(), newer);
    // One versionStringChanged per read. The count reaches 2 after the second, identical read.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(mConfig->layouts()->count(), 1);

    // Told again even when the text stays the same.
    QVERIFY(Read(Document("<Layouts><Layout/></Layouts>", root)));
    QCOMPARE(changed.count(), 2);
}

void tst_RunnerConfig::refusedDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("traces");

    const QStringList none;
    const QByteArray whole = ReadData(QStringLiteral("layouts.xml"));
    const QByteArray layouts = "<Layouts><Layout><Widget id=\"1\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" "
                               "height=\"1\"/></Layout>";

    // A truncated document ends partway through the file, and each cut place must still be refused
    // as invalid data. The cut falls 30 bytes into widget 11's start tag, just before the tall
    // layout begins, or 60 bytes into resource 21.
    QTest::newRow("empty") << QByteArray() << kInvalidData << none;
    QTest::newRow("text, no element") << QByteArray("just text") << kInvalidData << none;
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>") << kInvalidData << none;
    QTest::newRow("other root") << QByteArray("<Config version=\"1.3.1\"/>") << kInvalidData << none;
    QTest::newRow("controller root refused")
        << QByteArray("<MelvarControllerConfig version=\"1.3.1\"><Layouts/></MelvarControllerConfig>") << kInvalidData
        << none;
    QTest::newRow("root name case") << QByteArray("<quendleconfig version=\"1.3.1\"/>") << kInvalidData << none;
    // Only the rows missing a usable version attribute, with the name in the wrong case or only an
    // appVersion, leave a trace line. All others refuse silently.
    QTest::newRow("no version") << QByteArray("<QuendleConfig><Layouts/></QuendleConfig>") << kNoVersion
                                << QStringList { "ERROR: Error reading version" };
    QTest::newRow("app version only") << QByteArray("<TembrelConfig appVersion=\"1.3.1\"/>") << kNoVersion
                                      << QStringList { "ERROR: Error reading version" };
    QTest::newRow("version name case") << QByteArray("<QuendleConfig Version=\"1.3.1\"/>") << kNoVersion
                                       << QStringList { "ERROR: Error reading version" };
    QTest::newRow("invalid version") << QByteArray("<QuendleConfig version=\"one\"/>") << kInvalidVersion << none;
    QTest::newRow("invalid app version") << QByteArray("<QuendleConfig version=\"1.3.1\" appVersion=\"1.x\"/>")
                                         << kInvalidVersion << none;
    QTest::newRow("truncated in a widget")
        << whole.left(whole.indexOf("<Widget id=\"11\"") + 30) << kInvalidData << none;
    QTest::newRow("truncated between layouts")
        << whole.left(whole.indexOf("<Layout name=\"Desk tall\"")) << kInvalidData << none;
    QTest::newRow("truncated in the resources")
        << whole.left(whole.indexOf("<Resource id=\"21\"") + 60) << kInvalidData << none;
    QTest::newRow("root never closed") << whole.left(whole.lastIndexOf("</QuendleConfig>")) << kInvalidData << none;
    QTest::newRow("mismatched end tag")
        << Document(layouts + "</Layout></Layouts>").replace("</Layout></Layouts></Layout>", "</Layouts></Layout>")
        << kInvalidData << none;
    QTest::newRow("unclosed tab") << Document("<Layouts><Layout><Widget id=\"1\" type=\"tab_container\" x=\"0\" "
                                              "y=\"0\" width=\"1\" height=\"1\"><Tab></Widget></Layout></Layouts>")
                                  << kInvalidData << none;
    QTest::newRow("attribute without quotes")
        << Document("<Layouts><Layout orientation=1/></Layouts>") << kInvalidData << none;
    QTest::newRow("repeated attribute") << Document("<Layouts><Layout><Widget id=\"1\" id=\"2\"/></Layout></Layouts>")
                                        << kInvalidData << none;
    QTest::newRow("undefined entity") << Document("<Layouts><Layout name=\"&nope;\"/></Layouts>") << kInvalidData
                                      << none;
    QTest::newRow("control character") << Document(QByteArray("<Layouts><Layout name=\"a\x01\"/></Layouts>"))
                                       << kInvalidData << none;
    QTest::newRow("second root") << Document("<Layouts><Layout/></Layouts>") + "<QuendleConfig version=\"1.3.1\"/>"
                                 << kInvalidData << none;
    QTest::newRow("text after the root") << Document("<Layouts><Layout/></Layouts>") + "trailing" << kInvalidData
                                         << none;
    // The two bytes in the name are not valid UTF-8 inside a document that declares no other
    // encoding.
    QTest::newRow("not UTF-8") << Document("<Layouts><Layout name=\"\xff\xfe\"/></Layouts>") << kInvalidData << none;

    // One widget too many, wherever it lies.
    const int bound = cRunnerConfig::kMaxWidgets;
    QTest::newRow("one widget too many") << Document(
        "<Layouts><Layout>" + Rectangles(bound + 1) + "</Layout></Layouts>")
                                         << kTooManyWidgets << none;
    QTest::newRow("one too many on a tab")
        << Document("<Layouts><Layout>" + TabOfRectangles(bound) + "</Layout></Layouts>") << kTooManyWidgets << none;
    // The widgets are split across two layouts, so the count runs over the whole document, not per
    // layout.
    QTest::newRow("one too many over two layouts") << Document("<Layouts><Layout>" + Rectangles(bound / 2)
        + "</Layout><Layout>" + Rectangles(bound / 2 + 1) + "</Layout></Layouts>")
                                                   << kTooManyWidgets << none;
    // Refused as it is counted: what follows is never read, here a document gone bad.
    QTest::newRow("refused where counted")
        << Document("<Layouts><Layout>" + Rectangles(bound + 1) + "<Widget id=\"x\"></Layout></Layouts>")
        << kTooManyWidgets << none;

    // One attribute too many on any element: Qt's reader would compare each with every other.
    const int attributes = cRunnerConfig::kMaxAttributes;
    // Six attributes of the widget's own plus bound - 5 made up give one more than the bound.
    const QByteArray widgetOverBound = "<Layouts><Layout><Widget id=\"1\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" "
                                       "height=\"1\""
        + Attributes(attributes - 5) + "/></Layout></Layouts>";
    QTest::newRow("widget over the attribute bound") << Document(widgetOverBound) << kTooManyAttributes << none;
    // A hundred thousand pairs give 200,006 attributes on one element, far past the bound.
    QTest::newRow("100,000 threshold pairs")
        << Document("<Layouts><Layout>" + ChromaticMeterWithPairs(100000) + "</Layout></Layouts>") << kTooManyAttributes
        << none;
    // The version attribute plus bound made-up ones put the root element one over the bound.
    QTest::newRow("root over the attribute bound")
        << Document("<Layouts/>", "QuendleConfig version=\"1.3.1\"" + Attributes(attributes)) << kTooManyAttributes
        << none;
    // The unit's id plus bound more attributes put the unit element one over.
    QTest::newRow("unit over the attribute bound")
        << Document("<Units><Unit id=\"2\"" + Attributes(attributes) + "/></Units>") << kTooManyAttributes << none;
    // Two attributes of its own plus bound more put the resource element two over.
    QTest::newRow("resource over the attribute bound") << Document("<Resources><Resource id=\"30\" type=\"image\""
        + Attributes(attributes)
        + ">AAAA</Resource>"
          "</Resources>") << kTooManyAttributes << none;
    // The layout carries bound + 1 attributes in a UTF-16 document, so the count must hold for
    // that encoding too.
    QTest::newRow("layout over the attribute bound, in UTF-16")
        << Utf16(Document("<Layouts><Layout" + Attributes(attributes + 1) + "/></Layouts>")) << kTooManyAttributes
        << none;
    // The widget bound is reached first in document order, so its error is the one reported and
    // the later attribute excess is not reached.
    QTest::newRow("too many widgets before too many attributes")
        << Document("<Layouts><Layout>" + Rectangles(bound + 1) + "</Layout></Layouts>" + widgetOverBound)
        << kTooManyWidgets << none;
}

void tst_RunnerConfig::refusedDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    QFETCH(QStringList, traces);

    // A good configuration first: nothing of it may survive a refused read either.
    QVERIFY(Read(Document("<Layouts><Layout/><Layout/></Layouts>")));
    QCOMPARE(mConfig->layouts()->count(), 2);

    cTraceCapture trace;
    QSignalSpy layoutsCount(mConfig->layouts(), &QQmlObjectListModelBase::countChanged);
    QVERIFY(!Read(document));
    QCOMPARE(mConfig->ErrorText(), error);
    // Trace lines appear only for the rows that give them. The lists being compared are empty for
    // all other rows.
    QCOMPARE(trace.Lines(), traces);
    QCOMPARE(mConfig->layouts()->count(), 0);
    QCOMPARE(mConfig->units()->count(), 0);
    QCOMPARE(mConfig->resources()->count(), 0);
    // A refused read leaves no version and no newer flag from the good read before it.
    QCOMPARE(mConfig->version(), QString());
    QCOMPARE(mConfig->configVersionIsNewer(), false);

    // The next good read starts clean.
    QVERIFY(Read(Document("<Layouts><Layout/></Layouts>")));
    QCOMPARE(mConfig->ErrorText(), QString());
    QCOMPARE(mConfig->layouts()->count(), 1);
}

void tst_RunnerConfig::widgetsUpToTheBound_data()
{
    QTest::addColumn<QByteArray>("layouts");
    QTest::addColumn<int>("widgets");

    const int bound = cRunnerConfig::kMaxWidgets;
    QTest::newRow("one layout") << "<Layout>" + Rectangles(bound) + "</Layout>" << bound;
    // The container plus bound - 1 rectangles is exactly bound widgets.
    QTest::newRow("on a tab") << "<Layout>" + TabOfRectangles(bound - 1) + "</Layout>" << bound;
    QTest::newRow("over two layouts") << "<Layout>" + Rectangles(bound / 2) + "</Layout><Layout>"
            + Rectangles(bound / 2)
            + "</Layout>" << bound;
    // Refused widgets are counted too: reading them costs as much.
    QTest::newRow("with a refused one") << "<Layout>" + Rectangles(bound - 1) + "<Widget type=\"rect\"/></Layout>"
                                        << bound - 1;
}

void tst_RunnerConfig::widgetsUpToTheBound()
{
    QFETCH(QByteArray, layouts);
    QFETCH(int, widgets);
    QVERIFY(Read(Document("<Layouts>" + layouts + "</Layouts>")));
    QCOMPARE(mConfig->ErrorText(), QString());
    int read = 0;
    // getTotalNumWidgets includes widgets inside containers, so the sum counts every widget kept.
    for (cRunnerLayout* layout : mConfig->layouts()->toList())
        read += layout->getTotalNumWidgets();
    QCOMPARE(read, widgets);
}

void tst_RunnerConfig::attributesUpToTheBound_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");

    // The widget's own six and the rest made up, up to the bound on every element that has them.
    const int bound = cRunnerConfig::kMaxAttributes;
    // Seven attributes of the widget's own (id, type, x, y, width, height, text) plus bound - 7
    // made up: exactly the bound.
    const QByteArray widget = "<Widget id=\"1\" type=\"text\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" "
                              "text=\"Band\""
        + Attributes(bound - 7) + "/>";
    // The layout carries exactly bound attributes.
    const QByteArray layouts = "<Layouts><Layout" + Attributes(bound) + ">" + widget + "</Layout></Layouts>";
    // The version attribute plus bound - 1 made up: exactly the bound on the root.
    const QByteArray whole = Document(layouts, "QuendleConfig version=\"1.3.1\"" + Attributes(bound - 1));
    QTest::newRow("at the bound") << whole << "Band";
    QTest::newRow("at the bound, in UTF-16") << Utf16(whole) << "Band";
    // Quotes that are no attribute values are not counted.
    const QByteArray quotes = QByteArray(bound * 2, '"') + QByteArray(bound * 2, '\'');
    QTest::newRow("quotes in a comment") << Document("<Layouts><Layout><!-- " + quotes + " -->" + widget
        + "</Layout></Layouts>") << "Band";
    QTest::newRow("quotes in a processing instruction")
        << Document("<Layouts><Layout><?note " + quotes + " ?>" + widget + "</Layout></Layouts>") << "Band";
    QTest::newRow("quotes in a CDATA section")
        << Document("<Layouts><Layout><![CDATA[<a " + quotes + "]]>" + widget + "</Layout></Layouts>") << "Band";
    QTest::newRow("quotes in text") << Document("<Layouts><Layout>" + quotes + widget + "</Layout></Layouts>")
                                    << "Band";
    // The document type holds an apostrophe in a comment and a quoted entity value. mid drops the
    // declaration Document adds, so only the one written here remains, and the text attribute
    // &band; reads as Band.
    QTest::newRow("quotes in the document type")
        << "<?xml version=\"1.0\"?><!DOCTYPE QuendleConfig [<!-- it's --><!ENTITY band \"Band\">]>"
            + Document("<Layouts><Layout><Widget id=\"1\" type=\"text\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" "
                       "text=\"&band;\""
                + Attributes(bound - 7) + "/></Layout></Layouts>")
                  .mid(int(qstrlen("<?xml version=\"1.0\"?>")))
        << "Band";
}

void tst_RunnerConfig::attributesUpToTheBound()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);
    QVERIFY(Read(document));
    QCOMPARE(mConfig->ErrorText(), QString());
    QCOMPARE(mConfig->layouts()->count(), 1);
    const QList<cWidget*> widgets = mConfig->layouts()->at(0)->widgets()->toList();
    QCOMPARE(widgets.size(), 1);
    QCOMPARE(widgets.at(0)->property("text").toString(), text);
}

void tst_RunnerConfig::refusedDocumentKeepsResourcesHeldBefore()
{
    const QByteArray whole = ReadData(QStringLiteral("layouts.xml"));
    QVERIFY(Read(whole));
    // Resources 20 and 21 are held after the whole file is read.
    QCOMPARE(mConfig->GetResourcesHeld(), (std::set<int> { 20, 21 }));

    // An incremental download that adds a resource and then breaks off: what it added goes, what
    // was held stays.
    QByteArray broken = whole;
    // A new resource, 22, is inserted before resource 21 with a copy of the first resource's
    // encoded body, taken from the searched marker up to the first end tag.
    broken.replace("<Resource id=\"21\"",
        "<Resource id=\"22\" type=\"image\" name=\"green\" subtype=\"png\">"
            + whole.mid(whole.indexOf("iVBOR"), whole.indexOf("</Resource>") - whole.indexOf("iVBOR"))
            + "</Resource><Resource id=\"21\"");
    // Cutting at the resources' end tag leaves the root unclosed, so the read is refused after
    // resource 22 was seen.
    broken = broken.left(broken.indexOf("</Resources>"));
    QVERIFY(!Read(broken));
    QCOMPARE(mConfig->ErrorText(), kInvalidData);
    // Resource 22 is not added to the held set; 20 and 21 stay held.
    QCOMPARE(mConfig->GetResourcesHeld(), (std::set<int> { 20, 21 }));
    QCOMPARE(mConfig->layouts()->count(), 0);

    // The same file whole is read again.
    broken = whole;
    QVERIFY(Read(whole));
    QCOMPARE(mConfig->layouts()->count(), 5);
}

void tst_RunnerConfig::idsRepeatAcrossLayoutsOnly()
{
    const QByteArray widget = "<Widget id=\"4\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    // Widget id 4 appears twice in the first layout and once in the second. The repeat within a
    // layout is dropped, and the reuse in another layout is kept.
    QVERIFY(Read(Document("<Layouts><Layout>" + widget + widget + "</Layout></Layouts><Layouts><Layout>" + widget
        + "</Layout></Layouts>")));
    // Two `Layouts` elements: all layouts, in document order.
    QCOMPARE(mConfig->layouts()->count(), 2);
    QCOMPARE(mConfig->layouts()->at(0)->widgets()->count(), 1);
    QCOMPARE(mConfig->layouts()->at(1)->widgets()->count(), 1);
}

void tst_RunnerConfig::resourcesHeld()
{
    // The ids "3", "3" and "three" give the set {0, 3}. The duplicate collapses in the set, and
    // the text that is not a number counts as 0.
    for (const char* id : { "3", "3", "three" })
        mConfig->InsertNewResource(
            new cImageResource(mConfig.get(), QLatin1String(id), QStringLiteral("r"), QImage(), QByteArray(),
                QStringLiteral("png"), cResource::CustomGroupName(), QStringList(), false, QColor(), mConfig.get()));
    QCOMPARE(mConfig->GetResourcesHeld(), (std::set<int> { 0, 3 }));
}

void tst_RunnerConfig::resetEmptiesListBeforeDeleting()
{
    QVERIFY(Read(ReadData(QStringLiteral("layouts.xml"))));
    QList<QPointer<cRunnerLayout>> layouts;
    for (cRunnerLayout* layout : mConfig->layouts()->toList())
        layouts << layout;
    int aliveWhenEmptied = -1;
    // The handler counts layouts still alive at the moment the list reads empty. The expected 5
    // shows the list is emptied first and its layouts are deleted after, so a view bound to the
    // list does not see a deleted item.
    connect(mConfig->layouts(), &QQmlObjectListModelBase::countChanged, this, [&] {
        if (mConfig->layouts()->count() == 0)
            aliveWhenEmptied = int(std::count_if(layouts.begin(), layouts.end(), [](auto& p) { return !p.isNull(); }));
    });
    mConfig->Reset(false);
    QCOMPARE(aliveWhenEmptied, 5);
    for (const QPointer<cRunnerLayout>& layout : layouts)
        QVERIFY(layout.isNull());
    QCOMPARE(mConfig->units()->count(), 0);
    // Reset(false) clears layouts and units but keeps the two resources. Reset(true) clears those
    // as well.
    QCOMPARE(mConfig->resources()->count(), 2);
    mConfig->Reset(true);
    QCOMPARE(mConfig->resources()->count(), 0);
}

void tst_RunnerConfig::unitsBroughtOnLine_data()
{
    QTest::addColumn<QString>("primaryAddress");
    QTest::addColumn<QStringList>("connected");
    QTest::addColumn<QStringList>("servedByPrimary");

    // Unit 1 is the configuration's record of the primary, unit 2 is at 127.0.0.2, unit 3 at
    // 127.0.0.3 and unit 4 a name no finder resolves.
    QTest::newRow("signed in at unit 2's address")
        << "127.0.0.2" << QStringList { "127.0.0.2", "127.0.0.3", "mixer-far" } << QStringList { "1", "2" };
    QTest::newRow("signed in at an address no unit has")
        << "127.0.0.9" << QStringList { "127.0.0.2", "127.0.0.3", "127.0.0.9", "mixer-far" } << QStringList { "1" };
    // Two addresses that cannot be found are not the same unit: unit 4 keeps its own connection.
    QTest::newRow("signed in by a name no finder resolves")
        << "mixer-near" << QStringList { "127.0.0.2", "127.0.0.3", "mixer-far", "mixer-near" } << QStringList { "1" };
}

void tst_RunnerConfig::unitsBroughtOnLine()
{
    QFETCH(QString, primaryAddress);
    QFETCH(QStringList, connected);
    QFETCH(QStringList, servedByPrimary);

    QVERIFY(Read("<QuendleConfig version=\"1.3.1\"><Units>"
                 "<Unit id=\"1\" nameOrIpAddress=\"10.77.0.1\" type=\"tarvo\" primaryUnit=\"1\"/>"
                 "<Unit id=\"2\" nameOrIpAddress=\"127.0.0.2\" type=\"corvo32\" primaryUnit=\"0\"/>"
                 "<Unit id=\"3\" nameOrIpAddress=\"127.0.0.3\" type=\"corvo16\" primaryUnit=\"0\"/>"
                 "<Unit id=\"4\" nameOrIpAddress=\"mixer-far\" type=\"tarvo\" primaryUnit=\"0\"/>"
                 "</Units><Layouts><Layout/></Layouts></QuendleConfig>"));
    // The signed-in unit, made with the row's address and placed where the configuration looks up
    // the primary through the application.
    cConnectionUnit primary(nullptr, primaryAddress, QStringLiteral("tarvo"), mConfig.get());
    mApplication->mPrimary = &primary;

    cConfigConnectionInterface* connections = mConfig->ConnectionInterface();
    QCOMPARE(mConfig->connectionInterface(), connections);
    mConfig->setOnline();
    QVERIFY(mConfig->IsOnline());
    QStringList names;
    for (cConnectionUnit* unit : connections->Units()->toList())
        names << unit->NameOrIpAddress();
    names.sort();
    // The sorted addresses of every connection the interface holds after going on line. The
    // primary is among them.
    QCOMPARE(names, connected);
    QVERIFY(connections->Units()->contains(&primary));

    // Once per off-line period.
    mConfig->setOnline();
    QCOMPARE(connections->Units()->count(), connected.size());

    for (int id = 1; id <= 4; ++id) {
        cConnectionUnit* unit = mConfig->GetUnit(id);
        QVERIFY(unit);
        if (servedByPrimary.contains(QString::number(id))) {
            // A record served by the primary returns the primary's connection itself, not a copy.
            QCOMPARE(unit, &primary);
        } else {
            QVERIFY(unit != &primary);
            QCOMPARE(qobject_cast<cConfigUnit*>(unit)->unitId(), id);
        }
    }
    // An id the configuration does not have gives null.
    QCOMPARE(mConfig->GetUnit(99), nullptr);

    // Without a signed-in unit every record stands for itself, the primary's record for nobody.
    mApplication->mPrimary = nullptr;
    QCOMPARE(mConfig->GetUnit(1), nullptr);
    QCOMPARE(qobject_cast<cConfigUnit*>(mConfig->GetUnit(2))->unitId(), 2);
    mApplication->mPrimary = &primary;

    mConfig->SetOffline();
    QVERIFY(!mConfig->IsOnline());
    for (cConfigUnit* unit : mConfig->units()->toList())
        QVERIFY(!unit->connected());
    // Reset(true) also empties the connection interface.
    mConfig->Reset(true);
    QCOMPARE(connections->Units()->count(), 0);
    mApplication->mPrimary = nullptr;
}

void tst_RunnerConfig::widgetsFollowTheirUnits()
{
    QVERIFY(Read("<QuendleConfig version=\"1.3.1\"><Units>"
                 "<Unit id=\"1\" nameOrIpAddress=\"10.77.0.1\" type=\"tarvo\" primaryUnit=\"1\"/>"
                 "<Unit id=\"2\" nameOrIpAddress=\"127.0.0.2\" type=\"tarvo\" primaryUnit=\"0\"/>"
                 "<Unit id=\"3\" nameOrIpAddress=\"127.0.0.3\" type=\"tarvo\" primaryUnit=\"0\"/>"
                 "</Units></QuendleConfig>"));
    auto* unit2 = qobject_cast<cConfigUnit*>(mConfig->GetUnit(2));
    auto* unit3 = qobject_cast<cConfigUnit*>(mConfig->GetUnit(3));
    QVERIFY(unit2 && unit3);

    // A page with a widget of unit 2 on top, one of unit 3 inside a tab container, and one whose
    // unit the configuration does not have.
    auto* layout = new cRunnerLayout(mConfig.get());
    mConfig->layouts()->append(layout);
    auto* top = new cTestControlWidget(1, layout, *mConfig);
    top->Init();
    top->SetCurrentUnitId(2);
    auto* tabs = new cTabContainer(2, layout, *mConfig);
    auto* nested = new cTestControlWidget(3, layout, *mConfig);
    nested->Init();
    nested->SetCurrentUnitId(3);
    tabs->AddContainerChild(nested, 0);
    auto* orphan = new cTestControlWidget(4, layout, *mConfig);
    orphan->Init();
    orphan->SetCurrentUnitId(7);
    layout->AddWidget(top);
    layout->AddWidget(tabs);
    layout->AddWidget(orphan);

    QList<cZUNetWidget*> found;
    // The search descends into containers and returns only control widgets, in the order top,
    // nested, orphan. The tab container is missing from this list but is counted in the total of
    // four.
    layout->GetAllZUNetWidgets(found);
    QCOMPARE(found, (QList<cZUNetWidget*> { top, nested, orphan }));
    QCOMPARE(layout->getTotalNumWidgets(), 4);

    auto states = [&] {
        QStringList list;
        for (cZUNetWidget* widget : found)
            list << QStringLiteral("%1%2").arg(widget->IsOnline() ? "on" : "off").arg(widget->disabled() ? "/x" : "");
        return list;
    };

    // No signed-in unit: nothing is touched.
    mConfig->SetLayoutsOnline();
    QCOMPARE(states(), (QStringList { "off", "off", "off" }));

    cConnectionUnit primary(nullptr, QStringLiteral("127.0.0.9"), QStringLiteral("tarvo"), mConfig.get());
    mApplication->mPrimary = &primary;
    mConfig->SetLayoutsOnline();
    // With a signed-in unit but none of the widgets' units up, every widget stays off line and is
    // shown disabled, the orphan of unit 7 included.
    QCOMPARE(states(), (QStringList { "off/x", "off/x", "off/x" }));

    unit2->SetConnected(true);
    unit2->SetAuthenticated(true);
    unit3->SetConnected(true); // connected, not yet signed in
    // Unit 2 is connected and signed in, so the top widget goes on line. Unit 3 is only connected,
    // so the nested widget stays off.
    mConfig->SetLayoutsOnline();
    // On line, and shown disabled until the unit names its objects.
    QCOMPARE(states(), (QStringList { "on/x", "off/x", "off/x" }));

    // The interface tells of each unit that comes or goes, the last one included.
    unit3->SetAuthenticated(true);
    // The signal alone drives a pass; no SetLayoutsOnline call is needed.
    Q_EMIT mConfig->ConnectionInterface()->UnitUpChanged(unit3, true);
    QCOMPARE(states(), (QStringList { "on/x", "on/x", "off/x" }));
    unit2->SetAuthenticated(false);
    unit3->SetConnected(false);
    // A signal about unit 3 also takes the top widget off line after unit 2 lost its sign-in, so a
    // pass checks every widget, not only those of the unit named.
    Q_EMIT mConfig->ConnectionInterface()->UnitUpChanged(unit3, false);
    QCOMPARE(states(), (QStringList { "off/x", "off/x", "off/x" }));

    // An old single-unit configuration binds every widget to its one unit.
    layout->SetUnitForAllZUNetWidgets(3);
    for (cZUNetWidget* widget : found)
        QCOMPARE(widget->CurrentUnitId(), 3);

    mConfig->Reset(true);
    mApplication->mPrimary = nullptr;
}

void tst_RunnerConfig::namesAskedOncePerReconnect_data()
{
    QTest::addColumn<QStringList>("reports");
    // What the interface emits when a unit signs in again, and later while another is retried.
    QTest::newRow("unit, then all units") << QStringList { "unit", "all" };
    QTest::newRow("unit, then some units, retried") << QStringList { "unit", "some", "some", "some" };
    QTest::newRow("all units first") << QStringList { "all", "unit", "some" };
}

// Each pass over the layouts has every widget on line ask its unit for its names again, so one
// reconnect reported by several signals, or a retry of another unit, must not pass again.
void tst_RunnerConfig::namesAskedOncePerReconnect()
{
    QFETCH(QStringList, reports);
    QVERIFY(Read("<QuendleConfig version=\"1.3.1\"><Units>"
                 "<Unit id=\"1\" nameOrIpAddress=\"10.77.0.1\" type=\"tarvo\" primaryUnit=\"1\"/>"
                 "<Unit id=\"2\" nameOrIpAddress=\"127.0.0.2\" type=\"tarvo\" primaryUnit=\"0\"/>"
                 "<Unit id=\"3\" nameOrIpAddress=\"127.0.0.3\" type=\"tarvo\" primaryUnit=\"0\"/>"
                 "</Units></QuendleConfig>"));
    auto* unit2 = qobject_cast<cConfigUnit*>(mConfig->GetUnit(2));
    QVERIFY(unit2);
    auto* layout = new cRunnerLayout(mConfig.get());
    mConfig->layouts()->append(layout);
    QList<cCountingLevelWidget*> widgets;
    for (int id = 1; id <= 3; ++id) {
        auto* widget = new cCountingLevelWidget(id, layout, *mConfig);
        widget->Init();
        widget->SetCurrentUnitId(2);
        layout->AddWidget(widget);
        widgets << widget;
    }
    cConnectionUnit primary(nullptr, QStringLiteral("127.0.0.9"), QStringLiteral("tarvo"), mConfig.get());
    mApplication->mPrimary = &primary;
    cConfigConnectionInterface* connections = mConfig->ConnectionInterface();
    // Maps each word of a row onto one of the interface's three signals; "unit" names unit 2 and
    // passes the up flag.
    auto report = [&](const QString& what, bool up) {
        if (what == QLatin1String("unit"))
            Q_EMIT connections->UnitUpChanged(unit2, up);
        else if (what == QLatin1String("all"))
            Q_EMIT connections->allUnitsConnectedAndAuthenticatedChanged();
        else
            Q_EMIT connections->someUnitsConnectedAndAuthenticatedChanged();
    };
    auto requests = [&] {
        QList<int> counts;
        for (const cCountingLevelWidget* widget : widgets)
            counts << widget->mNameRequests;
        return counts;
    };

    // Each round signs unit 2 in and sends the row's reports, then loses it. After round r every
    // widget has asked r times, however many signals reported the same reconnect.
    for (int round = 1; round <= 2; ++round) {
        unit2->SetConnected(true);
        unit2->SetAuthenticated(true);
        for (const QString& what : reports)
            report(what, true);
        QCOMPARE(requests(), (QList<int> { round, round, round }));
        for (cCountingLevelWidget* widget : widgets)
            QVERIFY(widget->IsOnline());

        // Lost: off line, with no request.
        unit2->SetAuthenticated(false);
        unit2->SetConnected(false);
        report(QStringLiteral("unit"), false);
        report(QStringLiteral("some"), false);
        // Losing the unit takes the widgets off line without a new request.
        QCOMPARE(requests(), (QList<int> { round, round, round }));
        for (cCountingLevelWidget* widget : widgets)
            QVERIFY(!widget->IsOnline());
    }

    // A direct pass still asks again.
    unit2->SetConnected(true);
    unit2->SetAuthenticated(true);
    mConfig->SetLayoutsOnline();
    // The third sign-in is followed by a direct SetLayoutsOnline, which asks again: 3 each.
    QCOMPARE(requests(), (QList<int> { 3, 3, 3 }));
    mConfig->Reset(true);
    mApplication->mPrimary = nullptr;
}

// A page of many widgets goes on line in slices of at most a frame: the first slice at once, the
// others on later turns of the event loop, each widget once; a pass asked for meanwhile starts
// over, and one whose layout goes meanwhile ends.
void tst_RunnerConfig::onlineInSlices()
{
    QVERIFY(Read("<QuendleConfig version=\"1.3.1\"><Units>"
                 "<Unit id=\"1\" nameOrIpAddress=\"10.77.0.1\" type=\"tarvo\" primaryUnit=\"1\"/>"
                 "<Unit id=\"2\" nameOrIpAddress=\"127.0.0.2\" type=\"tarvo\" primaryUnit=\"0\"/>"
                 "</Units></QuendleConfig>"));
    auto* unit2 = qobject_cast<cConfigUnit*>(mConfig->GetUnit(2));
    QVERIFY(unit2);
    unit2->SetConnected(true);
    unit2->SetAuthenticated(true);
    auto* layout = new cRunnerLayout(mConfig.get());
    mConfig->layouts()->append(layout);
    // Two hundred widgets at one millisecond each take about 200 ms, many frames, so the pass must
    // be split.
    const int count = 200;
    QList<QPointer<cSlowLevelWidget>> widgets;
    for (int id = 1; id <= count; ++id) {
        auto* widget = new cSlowLevelWidget(id, layout, *mConfig);
        widget->Init();
        widget->SetCurrentUnitId(2);
        layout->AddWidget(widget);
        widgets << widget;
    }
    cConnectionUnit primary(nullptr, QStringLiteral("127.0.0.9"), QStringLiteral("tarvo"), mConfig.get());
    mApplication->mPrimary = &primary;
    auto online = [&] {
        int on = 0;
        for (const auto& widget : widgets)
            on += widget && widget->IsOnline() ? 1 : 0;
        return on;
    };

    mConfig->SetLayoutsOnline();
    const int first = online();
    // The first slice runs at once and covers some widgets, but less than half of the page.
    QVERIFY2(first > 0 && first < count / 2, qPrintable(QString::number(first)));
    QVERIFY(layout->GoingOnline());
    // QTRY_VERIFY keeps the event loop running until the pass ends, so the later slices can run.
    QTRY_VERIFY(!layout->GoingOnline());
    QCOMPARE(online(), count);
    for (const auto& widget : widgets)
        QCOMPARE(widget->mNameRequests, 1);

    // Asked again halfway through: every widget once more, none twice.
    mConfig->SetLayoutsOnline();
    QVERIFY(layout->GoingOnline());
    // A pass asked for while one runs starts over. Each widget is asked at least once more and at
    // most twice more: none reaches four.
    layout->SetOnline();
    QTRY_VERIFY(!layout->GoingOnline());
    int twice = 0;
    int thrice = 0;
    for (const auto& widget : widgets) {
        twice += widget->mNameRequests >= 2 ? 1 : 0;
        thrice += widget->mNameRequests >= 4 ? 1 : 0;
    }
    QCOMPARE(twice, count);
    QCOMPARE(thrice, 0);

    // The layout goes, its widgets with it, halfway through a pass: the rest is not done.
    mConfig->SetLayoutsOnline();
    QVERIFY(layout->GoingOnline());
    // The layout is deleted mid-pass. Two rounds of events let any pending slice and deferred
    // deletion run, after which every QPointer is null.
    mConfig->Reset(true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (const auto& widget : widgets)
        QVERIFY(!widget);
    mApplication->mPrimary = nullptr;
}

// Sizes and places no page can show are refused as they are read (a fader a billion pages wide, a
// panel LED 10^38 pages off, a rotary 16,000 pages wide through two containers), and numbers are
// held to their ranges: what stays is a view of bounded size.
void tst_RunnerConfig::absurdGeometry()
{
    QVERIFY(Read(ReadData(QStringLiteral("absurd-geometry.xml"))));
    QCOMPARE(mConfig->layouts()->count(), 1);
    const cRunnerLayout* layout = mConfig->layouts()->at(0);
    // Only the tab container and the meter remain. The container is kept at four pages wide and
    // tall.
    QCOMPARE(Describe(layout), (QStringList { "5:tab_container@0,0,4,4", "8:zunet_meter@0,0,0.5,0.5" }));
    auto* container = qobject_cast<cContainer*>(layout->widgets()->at(0));
    QVERIFY(container);
    QList<cWidget*> children;
    container->GetAllChildren(children);
    // None of the container's children survived the read.
    QVERIFY(children.isEmpty());
    mConfig->Reset(true);
}

QTEST_MAIN(tst_RunnerConfig)
#include "tst_runnerconfig.moc"

void tst_RunnerConfig::readInTurnsAsAtOnce_data()
{
    // Reuses every refused row, whose error and trace columns go unread here, and adds documents
    // that read well.
    refusedDocuments_data();
    const QByteArray whole = ReadData(QStringLiteral("layouts.xml"));
    QTest::newRow("whole") << whole << QString() << QStringList();
    QTest::newRow("large bitmaps") << Document(SlowImages(3, 1500)) << QString() << QStringList();
    QTest::newRow("entity declared") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE QuendleConfig [<!ENTITY band "
                                                   "\"Band &amp; more\">]><QuendleConfig version=\"1.3.1\"><Layouts>"
                                                   "<Layout><Widget id=\"1\" type=\"text\" x=\"0\" y=\"0\" "
                                                   "width=\"1\" height=\"1\" text=\"&band;\"/></Layout></Layouts>"
                                                   "</QuendleConfig>")
                                     << QString() << QStringList();
    // Moves the resources section ahead of the layouts. 12 is the length of "</Resources>" and 10
    // that of "</Layouts>", so each slice ends just after its end tag.
    QTest::newRow("resources before the layouts") << whole.left(whole.indexOf("<Layouts>"))
            + whole.mid(whole.indexOf("<Resources>"), whole.indexOf("</Resources>") + 12 - whole.indexOf("<Resources>"))
            + whole.mid(whole.indexOf("<Layouts>"), whole.indexOf("</Layouts>") + 10 - whole.indexOf("<Layouts>"))
            + "</QuendleConfig>" << QString() << QStringList();
}

void tst_RunnerConfig::readInTurnsAsAtOnce()
{
    QFETCH(QByteArray, document);
    const bool atOnce = Read(document);
    // The read at once sets what the read in turns must match, refused or not.
    const QStringList expected = Snapshot(*mConfig);
    mConfig->Reset(true);
    QCOMPARE(ReadInTurns(*mConfig, document), std::optional<bool>(atOnce));
    QCOMPARE(Snapshot(*mConfig), expected);
    // Reading() is false once the callback has run.
    QVERIFY(!mConfig->Reading());
}

void tst_RunnerConfig::eventsServedWhileReading()
{
    cOneDecoderConfig config(*mApplication);
    mApplication->mImages = &config;
    // Within the budget of decoded images, and seconds of decoding on one thread.
    const QByteArray document = Document(SlowImages(6, 4000));

    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(config.ReadXml(buffer));
    const qint64 atOnceMs = clock.elapsed();
    const QStringList expected = Snapshot(config);
    QCOMPARE(config.resources()->count(), 6);
    config.Reset(true);

    // A timer on the GUI thread keeps its period while the same document is read.
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticks;
    ticks.setInterval(5);
    // Records the longest time between two timer ticks while the read in turns runs.
    connect(&ticks, &QTimer::timeout, this, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
    ticks.start();
    // Restarted just before the read, so setup time is not counted as a gap.
    sinceTick.restart();
    clock.restart();
    QCOMPARE(ReadInTurns(config, document), std::optional<bool>(true));
    ticks.stop();
    const qint64 inTurnsMs = clock.elapsed();
    qInfo("read at once %lld ms, in turns %lld ms, the longest gap between ticks %lld ms", atOnceMs, inTurnsMs,
        longestGapMs);
    QCOMPARE(Snapshot(config), expected);
    // A read so short that it could not show a held thread proves nothing.
    QVERIFY2(atOnceMs > 400, qPrintable(QString::number(atOnceMs)));
    // A held thread would show a gap as long as the read; a loaded machine's scheduler alone can add a
    // few frames, so the bound grows with the read it is set against.
    QVERIFY2(longestGapMs < std::max<qint64>(150, atOnceMs / 4), qPrintable(QString::number(longestGapMs)));
    config.Reset(true);
    // Gives the application back the configuration cleanup will delete.
    mApplication->mImages = mConfig.get();
}

void tst_RunnerConfig::largeLayoutMadeInTurns()
{
    // One page of as many widgets as a configuration may have, with no bitmap to wait for.
    const QByteArray document
        = Document("<Layouts><Layout>" + Rectangles(cRunnerConfig::kMaxWidgets) + "</Layout></Layouts>");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Read(document));
    const qint64 atOnceMs = clock.elapsed();
    const QStringList expected = Snapshot(*mConfig);
    mConfig->Reset(true);

    int ticksWhileMaking = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    // Ticks every 2 ms, finer than a frame, so a turn of half a frame leaves room for one.
    ticks.setInterval(2);
    connect(&ticks, &QTimer::timeout, this, [&] {
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
        // Counted once the page is being made, not while the document is parsed off this thread.
        if (mConfig->Reading() && mConfig->version() == QLatin1String("1.3.1"))
            ++ticksWhileMaking;
    });
    QElapsedTimer making;
    // The version is told when the page starts being made. Both clocks restart there, so parsing
    // off the GUI thread is not counted as making time or as a gap.
    connect(mConfig.get(), &cConfigBase::versionStringChanged, this, [&] {
        sinceTick.restart();
        making.start();
    });
    ticks.start();
    sinceTick.start();
    QCOMPARE(ReadInTurns(*mConfig, document), std::optional<bool>(true));
    ticks.stop();
    const qint64 makingMs = making.isValid() ? making.elapsed() : 0;
    qInfo("made at once in %lld ms; in turns in %lld ms, %d ticks while making, the longest gap %lld ms", atOnceMs,
        makingMs, ticksWhileMaking, longestGapMs);
    QCOMPARE(Snapshot(*mConfig), expected);
    // Made in one piece, the page would leave no tick between its first widget and its last; made in
    // turns of half a frame, a page that takes two frames leaves at least one. (How many depends on how
    // fast the machine makes widgets, not on the turns.)
    if (makingMs > 2 * 16)
        QVERIFY2(ticksWhileMaking >= 1, qPrintable(QString::number(ticksWhileMaking)));
    // A 400 ms at-once read, for instance, allows a gap of 200 ms; any read shorter than 300 ms
    // allows 150.
    QVERIFY2(longestGapMs < std::max<qint64>(150, atOnceMs / 2), qPrintable(QString::number(longestGapMs)));
}

void tst_RunnerConfig::readEndedByReset_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("while the document is checked") << QStringLiteral("checking");
    QTest::newRow("when the version is told") << QStringLiteral("version");
    QTest::newRow("between widgets") << QStringLiteral("turn");
    QTest::newRow("configuration deleted while checking") << QStringLiteral("deleted");
}

void tst_RunnerConfig::readEndedByReset()
{
    QFETCH(QString, when);
    // Enough widgets to take more than one turn, and bitmaps still decoding.
    QByteArray layouts = "<Layouts>";
    // Forty layouts of a hundred faders each: 4000 widgets.
    for (int layout = 0; layout < 40; ++layout)
        layouts += "<Layout>" + Faders(100) + "</Layout>";
    const QByteArray images = SlowImages(4, 2000);
    // Only the resources of SlowImages are kept; its own layouts are dropped from the text.
    const QByteArray document = Document(layouts + "</Layouts>" + images.mid(images.indexOf("<Resources>")));

    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(document);
    file.flush();
    int ended = 0;
    // A direct connection resets the configuration inside the signal, as the version is told.
    if (when == QLatin1String("version"))
        connect(mConfig.get(), &cConfigBase::versionStringChanged, this, [this] { mConfig->Reset(true); });
    // A queued connection resets on a later turn of the event loop, while the widgets are being
    // made.
    if (when == QLatin1String("turn"))
        connect(
            mConfig.get(), &cConfigBase::versionStringChanged, this, [this] { mConfig->Reset(true); },
            Qt::QueuedConnection);
    mConfig->StartReadXml(file.fileName(), [&ended](bool) { ++ended; });
    QVERIFY(mConfig->Reading());
    // Resetting right after the start ends the read while the document is still checked off this
    // thread.
    if (when == QLatin1String("checking")) {
        mConfig->Reset(true);
    } else if (when == QLatin1String("deleted")) {
        // The configuration is deleted during the read, and the application's image source is
        // cleared with it. Fifty milliseconds later the callback has still not run.
        mConfig.reset();
        mApplication->mImages = nullptr;
        QTest::qWait(50);
        QCOMPARE(ended, 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!mConfig->Reading(), 30000);
    QTest::qWait(50);
    // A read ended by Reset has not called its callback after the wait, and it leaves nothing
    // behind.
    QCOMPARE(ended, 0);
    QCOMPARE(mConfig->layouts()->count(), 0);
    QCOMPARE(mConfig->units()->count(), 0);
    QCOMPARE(mConfig->resources()->count(), 0);
    // Removes the resetting handler so that the next read is not ended as well.
    disconnect(mConfig.get(), &cConfigBase::versionStringChanged, this, nullptr);

    // The next read is whole.
    QCOMPARE(ReadInTurns(*mConfig, document), std::optional<bool>(true));
    QCOMPARE(mConfig->layouts()->count(), 40);
    QCOMPARE(mConfig->resources()->count(), 4);
}
