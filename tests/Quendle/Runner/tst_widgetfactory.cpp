/*
 * Tests the runner's widget factory, which turns XML widget elements into cWidget objects and
 * checks their type, id, geometry, nesting and number properties. CreateFirst wraps one element
 * between a layout root and a sentinel sibling, so every test also checks that the factory reads
 * exactly that element, even when it refuses it. The tests cover the type table and its views,
 * unknown types, the geometry rules and their traced errors, ids kept unique per caller-owned set,
 * the nesting limit, sizes multiplied through containers, and numbers held to range. The
 * application and config are made once in initTestCase and shared by every factory call, and
 * cleanup clears the factory's static demo flag after each test function. cTraceCapture gathers
 * the trace lines a call emits, and each test compares them in full.
 */
#include "Quendle/Properties/Properties.h"
#include "Quendle/Runner/RunnerConfig.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/Container.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"
#include "tests/Quendle/Runner/RunnerTestApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/TraceCapture.h"

#include <QtTest>

#include <memory>

namespace
{
// Expected trace lines, compared as whole strings against cTraceCapture::Lines, so the prefix and
// wording must match exactly.
const QString kCoordsError = QStringLiteral("ERROR: Error loading widget coords");
const QString kIdError = QStringLiteral("ERROR: Error loading widget id");
const QString kTypeError = QStringLiteral("ERROR: Error loading widget type");

// Expected fractions of a created widget. Rows that expect refusal carry zeros that are never
// read, because elements() returns before comparing geometry.
struct sGeometry {
    float mX, mY, mWidth, mHeight;
};
} // namespace
// Lets sGeometry serve as a QTest column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(sGeometry)

class tst_WidgetFactory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void typeTable_data();
    void typeTable();
    void oneClassPerRow();
    void unknownKeys_data();
    void unknownKeys();
    void elements_data();
    void elements();
    void repeatedIds();
    void nesting_data();
    void nesting();
    void nestedSpans_data();
    void nestedSpans();
    void numbersHeldToRange_data();
    void numbersHeldToRange();

private:
    /// Runs the factory over the first element inside a wrapper and checks that the reader is left
    /// just before the sentinel sibling that follows it.
    cWidget* CreateFirst(const QByteArray& element, QSet<int>& ids, QObject* parent, bool& consumed);

    // Mixer-bound widgets create their drivers as they are made: they need the local registry.
    cLocalNetwork mNetwork { true };
    std::unique_ptr<cRunnerTestApplication> mApplication;
    // The config is built from raw pointers to mApplication, so it must be destroyed first.
    // Declaring it later gives that order at destruction, and cleanupTestCase resets it earlier
    // still.
    std::unique_ptr<cRunnerConfig> mConfig;
};

void tst_WidgetFactory::initTestCase()
{
    // Made once for all test functions; every factory call below reads the config built over it.
    mApplication = std::make_unique<cRunnerTestApplication>();
    mConfig = std::make_unique<cRunnerConfig>(nullptr, mApplication.get(), mApplication.get());
}

void tst_WidgetFactory::cleanupTestCase()
{
    // Only the config is released here; the application lives until the test object goes, so the
    // config never outlives the object it points to.
    mConfig.reset();
}

void tst_WidgetFactory::cleanup()
{
    // mDemoMode is static and shared by all factories, so clearing it after each test function
    // keeps one function's setting out of the next.
    cRunnerWidgetFactory::mDemoMode = false;
}

cWidget* tst_WidgetFactory::CreateFirst(const QByteArray& element, QSet<int>& ids, QObject* parent, bool& consumed)
{
    // For example, "<Widget .../>" becomes "<Layout><Widget .../><Next/></Layout>"; the Next
    // element is the sentinel the position check looks for.
    QXmlStreamReader reader("<Layout>" + element + "<Next/></Layout>");
    // Stays false on the early return, so callers' QVERIFY(consumed) fails when the element could
    // not even be entered.
    consumed = false;
    // The first call enters Layout and the second enters the tested element; malformed input stops
    // here with a null result.
    if (!reader.readNextStartElement() || !reader.readNextStartElement())
        return nullptr;
    // A fresh factory per call: used ids live in the caller's set, not in the factory, which is
    // what lets repeatedIds start a new layout with a new set.
    const cRunnerWidgetFactory factory;
    cWidget* widget = factory.CreateFromXml(reader, ids, *mConfig, parent);
    // The next start element is the sentinel only if the factory stopped at the end of the tested
    // element. Stopping inside a child would yield that child's name, and reading on past it would
    // miss Next, so refused elements must have their whole subtree skipped too.
    consumed = reader.readNextStartElement() && reader.name() == QLatin1String("Next") && !reader.hasError();
    return widget;
}

void tst_WidgetFactory::typeTable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("qmlFile");

    // Every row of the factory's table, read from the factory: a new widget class is one row there.
    const QMap<QString, QString>& rows = cRunnerWidgetFactory::QmlFilesByType();
    // One data row per table entry, named by its type key; a class added to the factory's table is
    // tested here with no change to this file.
    for (auto row = rows.cbegin(); row != rows.cend(); ++row)
        QTest::newRow(qPrintable(row.key())) << row.key() << row.value();
}

void tst_WidgetFactory::typeTable()
{
    QFETCH(QString, type);
    QFETCH(QString, qmlFile);

    QObject parent;
    // CreateWidget builds from a type string alone, with no XML and no geometry or id checks.
    cWidget* widget = cRunnerWidgetFactory::CreateWidget(type, 7, *mConfig, &parent);
    QVERIFY(widget);
    // A row makes its own class, never the stand-in for keys without one.
    QVERIFY(!qobject_cast<cUnknownWidget*>(widget));
    QVERIFY(widget->metaObject()->className() != QByteArray("cUnknownWidget"));
    // The widget reports the key it was made from, both through Type() and as a QObject property.
    QCOMPARE(widget->Type(), type);
    QCOMPARE(widget->property("type").toString(), type);
    QCOMPARE(widget->property("widgetId").toInt(), 7);
    QCOMPARE(widget->parent(), &parent);
    // Every view path is relative, under "../Widgets/", and names a .qml file.
    QVERIFY2(qmlFile.startsWith(QLatin1String("../Widgets/")) && qmlFile.endsWith(QLatin1String(".qml")),
        qPrintable(qmlFile));
    // The view the content page is given must exist in the resources, where its relative path leads
    // ("../Widgets/X.qml" from a page one folder down).
    const QString url = cRunnerWidgetFactory::QmlUrlForType(type);
    QCOMPARE(url, qmlFile);
    QVERIFY(url != cRunnerWidgetFactory::UnknownWidgetQmlUrl());
    // The relative prefix is stripped and the rest looked up under the ":/Widgets/" resource root,
    // so "../Widgets/X.qml" must exist as ":/Widgets/X.qml".
    QVERIFY2(QFile::exists(QStringLiteral(":/Widgets/") + url.mid(int(qstrlen("../Widgets/")))), qPrintable(url));
}

void tst_WidgetFactory::oneClassPerRow()
{
    // Each key makes a class of its own (both family variants of a type are two classes sharing
    // one view), so a row copied with another row's class shows here.
    const QStringList types = cRunnerWidgetFactory::QmlFilesByType().keys();
    // A lower bound on the table size keeps this test from passing trivially if the table came
    // back short or empty.
    QVERIFY(types.size() >= 26);
    QSet<QByteArray> classes;
    QObject parent;
    for (const QString& type : types)
        classes.insert(cRunnerWidgetFactory::CreateWidget(type, 7, *mConfig, &parent)->metaObject()->className());
    // The set matches the key count only if no two keys produced the same class name.
    QCOMPARE(classes.size(), types.size());
}

void tst_WidgetFactory::unknownKeys_data()
{
    QTest::addColumn<QString>("type");
    // Lookups are exact: no trimming and no case folding, so each of these falls back to the
    // unknown view.
    QTest::newRow("empty") << QString();
    QTest::newRow("knob") << QStringLiteral("knob");
    QTest::newRow("keys are case-sensitive") << QStringLiteral("Image");
    QTest::newRow("trailing space") << QStringLiteral("rect ");
}

void tst_WidgetFactory::unknownKeys()
{
    QFETCH(QString, type);
    // Every unmatched key gives the same fixed view path, and that view must exist in the
    // resources.
    QCOMPARE(cRunnerWidgetFactory::QmlUrlForType(type), QStringLiteral("../Widgets/UnknownWidget.qml"));
    QVERIFY(QFile::exists(QStringLiteral(":/Widgets/UnknownWidget.qml")));
    QObject parent;
    cWidget* widget = cRunnerWidgetFactory::CreateWidget(type, 3, *mConfig, &parent);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), QStringLiteral("cUnknownWidget"));
    // The fallback widget keeps the type string it was asked for instead of replacing it with its
    // own name.
    QCOMPARE(widget->Type(), type);
    // The unknown widget's own type string has no view either.
    QCOMPARE(cRunnerWidgetFactory::QmlUrlForType(widget->Type()), QStringLiteral("../Widgets/UnknownWidget.qml"));
}

void tst_WidgetFactory::elements_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("type");
    QTest::addColumn<sGeometry>("geometry");
    QTest::addColumn<QStringList>("traces");

    const QStringList none;
    const sGeometry unused { 0, 0, 0, 0 };
    // Builds an element with id 7 and the given type, inserting the geometry attributes verbatim;
    // an empty type gives type="".
    auto widget = [](const char* type, const char* geometry) {
        return QByteArray("<Widget id=\"7\" type=\"") + type + "\" " + geometry + "/>";
    };

    QTest::newRow("plain") << widget("rect", "x=\"0.1\" y=\"0.2\" width=\"0.3\" height=\"0.4\"") << true << "rect"
                           << sGeometry { 0.1f, 0.2f, 0.3f, 0.4f } << none;
    QTest::newRow("type before id, more after")
        << QByteArray("<Widget type=\"rect\" id=\"7\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" colour=\"#fff\"/>")
        << true << "rect" << sGeometry { 0, 0, 1, 1 } << none;
    // An unknown type is still created, keeping its key and geometry, as long as its other
    // attributes pass.
    QTest::newRow("unknown key keeps its key and geometry")
        << widget("knob", "x=\"0.5\" y=\"0.5\" width=\"0.25\" height=\"0.25\"") << true << "knob"
        << sGeometry { 0.5f, 0.5f, 0.25f, 0.25f } << none;
    // The fallback widget's children, including a nested widget and a text-bearing element, must
    // be skipped so that the reader lands on the sentinel.
    QTest::newRow("unknown key with children")
        << QByteArray("<Widget id=\"7\" type=\"knob\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><Tab><Widget id=\"8\" "
                      "type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></Tab><Other>text</Other></Widget>")
        << true << "knob" << sGeometry { 0, 0, 1, 1 } << none;
    // The child element checks that a refusal before the type is read still skips the subtree.
    QTest::newRow("no id") << QByteArray("<Widget type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><a/></Widget>")
                           << false << QString() << unused << QStringList { kIdError };
    QTest::newRow("empty type") << widget("", "x=\"0\" y=\"0\" width=\"1\" height=\"1\"") << false << QString()
                                << unused << QStringList { kTypeError };
    QTest::newRow("no type") << QByteArray("<Widget id=\"7\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>") << false
                             << QString() << unused << QStringList { kTypeError };
    // Missing size, negative or non-finite values and values past float range are all refused with
    // the coords trace line.
    QTest::newRow("no size") << widget("rect", "x=\"0\" y=\"0\"") << false << QString() << unused
                             << QStringList { kCoordsError };
    QTest::newRow("negative width") << widget("rect", "x=\"0\" y=\"0\" width=\"-0.01\" height=\"1\"") << false
                                    << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("negative height") << widget("rect", "x=\"0\" y=\"0\" width=\"1\" height=\"-1\"") << false
                                     << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("nan width") << widget("rect", "x=\"0\" y=\"0\" width=\"nan\" height=\"1\"") << false << QString()
                               << unused << QStringList { kCoordsError };
    QTest::newRow("nan x") << widget("rect", "x=\"nan\" y=\"0\" width=\"1\" height=\"1\"") << false << QString()
                           << unused << QStringList { kCoordsError };
    QTest::newRow("infinite height") << widget("rect", "x=\"0\" y=\"0\" width=\"1\" height=\"inf\"") << false
                                     << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("minus infinite y") << widget("rect", "x=\"0\" y=\"-inf\" width=\"1\" height=\"1\"") << false
                                      << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("height beyond float range") << widget("rect", "x=\"0\" y=\"0\" width=\"1\" height=\"1e39\"") << false
                                               << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("panel LED with nan x") << widget("zunet_panel_led", "x=\"nan\" y=\"0\" width=\"1\" height=\"1\"")
                                          << false << QString() << unused << QStringList { kCoordsError };
    // These rows pin the page test: a widget is kept only if x < 1, y < 1, x + width > 0 and y +
    // height > 0. Width 0 at x 0.5 gives 0.5 > 0 and is kept, while width 0 at x 0 gives 0, which
    // is not > 0, and is refused without a trace.
    QTest::newRow("zero width inside") << widget("rect", "x=\"0.5\" y=\"0\" width=\"0\" height=\"1\"") << true << "rect"
                                       << sGeometry { 0.5f, 0, 0, 1 } << none;
    QTest::newRow("zero width at left edge")
        << widget("rect", "x=\"0\" y=\"0\" width=\"0\" height=\"1\"") << false << QString() << unused << none;
    QTest::newRow("x at 1") << widget("rect", "x=\"1.0\" y=\"0\" width=\"0.1\" height=\"1\"") << false << QString()
                            << unused << none;
    QTest::newRow("y at 1") << widget("rect", "x=\"0\" y=\"1\" width=\"0.1\" height=\"0.1\"") << false << QString()
                            << unused << none;
    // Here y + height = -0.5 + 0.5 = 0, so the widget touches the page edge without overlapping it
    // and is dropped silently.
    QTest::newRow("above the page") << widget("rect", "x=\"0\" y=\"-0.5\" width=\"0.1\" height=\"0.5\"") << false
                                    << QString() << unused << none;
    QTest::newRow("x just inside") << widget("rect", "x=\"0.999\" y=\"0\" width=\"0.1\" height=\"1\"") << true << "rect"
                                   << sGeometry { 0.999f, 0, 0.1f, 1 } << none;
    // Here x + width = -0.5 + 0.6 = 0.1 > 0, so part of the widget is on the page and it is kept.
    QTest::newRow("reaching in from the left") << widget("rect", "x=\"-0.5\" y=\"0\" width=\"0.6\" height=\"1\"")
                                               << true << "rect" << sGeometry { -0.5f, 0, 0.6f, 1 } << none;
    // Panel LEDs of both families skip the on-page test, while an image two pages off is still
    // dropped.
    QTest::newRow("panel LED off the page")
        << widget("zunet_panel_led", "x=\"2.0\" y=\"0\" width=\"0.1\" height=\"0.1\"") << true << "zunet_panel_led"
        << sGeometry { 2, 0, 0.1f, 0.1f } << none;
    QTest::newRow("second family panel LED off the page")
        << widget("vsp_zunet_panel_led", "x=\"0\" y=\"-3\" width=\"0.1\" height=\"0.1\"") << true
        << "vsp_zunet_panel_led" << sGeometry { 0, -3, 0.1f, 0.1f } << none;
    QTest::newRow("image off the page") << widget("image", "x=\"2.0\" y=\"0\" width=\"0.1\" height=\"0.1\"") << false
                                        << QString() << unused << none;
    // An attribute that is not a number reads as 0 rather than refusing the widget.
    QTest::newRow("number that is a word reads as 0") << widget("rect", "x=\"left\" y=\"0\" width=\"0.5\" height=\"1\"")
                                                      << true << "rect" << sGeometry { 0, 0, 0.5f, 1 } << none;
    // A page shows one page: geometry far beyond it is refused before any view sizes itself by it.
    QTest::newRow("a billion pages wide") << widget("rect", "x=\"0\" y=\"0\" width=\"1e9\" height=\"1\"") << false
                                          << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("largest float high") << widget("zunet_fader", "x=\"0\" y=\"0\" width=\"1\" height=\"3.4e38\"")
                                        << false << QString() << unused << QStringList { kCoordsError };
    QTest::newRow("just over four pages high") << widget("rect", "x=\"0\" y=\"-3\" width=\"1\" height=\"4.01\"")
                                               << false << QString() << unused << QStringList { kCoordsError };
    // Spans are bounded as well as placed: an extent of 4 is kept, while 4.01, 1e9 and the largest
    // float are refused with a trace.
    QTest::newRow("four pages wide reaching in") << widget("rect", "x=\"-3\" y=\"0\" width=\"4\" height=\"1\"") << true
                                                 << "rect" << sGeometry { -3, 0, 4, 1 } << none;
    // The exemption from the page test does not lift the bounds: an LED ten pages off is refused
    // with a trace.
    QTest::newRow("panel LED ten pages off")
        << widget("zunet_panel_led", "x=\"10\" y=\"0\" width=\"0.1\" height=\"0.1\"") << false << QString() << unused
        << QStringList { kCoordsError };
    // The outer container sits at x = 3, so it is dropped without a trace; none of its nested tabs
    // or widgets may be created, yet the reader must end past all of them.
    QTest::newRow("refused container with nested tabs")
        << QByteArray("<Widget id=\"7\" type=\"tab_container\" x=\"3\" y=\"0\" width=\"1\" height=\"1\">"
                      "<Tab tabName=\"a\"><Widget id=\"8\" type=\"tab_container\" x=\"0\" y=\"0\" width=\"1\" "
                      "height=\"1\"><Tab><Widget id=\"9\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
                      "</Tab></Widget></Tab><Tab tabName=\"b\"/></Widget>")
        << false << QString() << unused << none;
    // The nested rect has no geometry and would add its own coords line if it were read; only one
    // line is expected, so a refused parent's children are skipped unread, along with text and
    // comments.
    QTest::newRow("refused for its size with children")
        << QByteArray("<Widget id=\"7\" type=\"tab_container\" x=\"0\" y=\"0\" width=\"-1\" height=\"1\">"
                      "<Tab><Widget id=\"8\" type=\"rect\"/></Tab>text<!-- note --></Widget>")
        << false << QString() << unused << QStringList { kCoordsError };
}

void tst_WidgetFactory::elements()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, created);
    QFETCH(QString, type);
    QFETCH(sGeometry, geometry);
    QFETCH(QStringList, traces);

    // The capture only collects lines emitted while it exists, so it is made before the factory
    // call.
    cTraceCapture trace;
    QObject parent;
    QSet<int> ids;
    bool consumed = false;
    cWidget* widget = CreateFirst(element, ids, &parent, consumed);
    // Checked first, so a badly positioned reader fails even on rows that expect refusal.
    QVERIFY2(consumed, "the next sibling must follow the element");
    QCOMPARE(trace.Lines(), traces);
    QCOMPARE(widget != nullptr, created);
    // Refused widgets are deleted, not left on the parent.
    QCOMPARE(parent.findChildren<cWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), created ? 1 : 0);
    if (!widget)
        return;
    QCOMPARE(widget->parent(), &parent);
    QCOMPARE(widget->Type(), type);
    QCOMPARE(widget->property("widgetId").toInt(), 7);
    QCOMPARE(widget->xFraction(), geometry.mX);
    QCOMPARE(widget->yFraction(), geometry.mY);
    QCOMPARE(widget->widthFraction(), geometry.mWidth);
    QCOMPARE(widget->heightFraction(), geometry.mHeight);
    // A created widget records its id in the caller's set.
    QVERIFY(ids.contains(7));
}

void tst_WidgetFactory::repeatedIds()
{
    cTraceCapture trace;
    QObject parent;
    QSet<int> ids;
    bool consumed = false;

    // The first id 7 is refused for its geometry; the id stays taken in this layout.
    QVERIFY(!CreateFirst(
        "<Widget id=\"7\" type=\"rect\" x=\"5\" y=\"0\" width=\"1\" height=\"1\"/>", ids, &parent, consumed));
    QVERIFY(consumed);
    QVERIFY(ids.contains(7));
    const QByteArray good = "<Widget id=\"7\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><x/></Widget>";
    // The same id again is refused even though this element is valid and nothing with id 7 was
    // kept.
    QVERIFY(!CreateFirst(good, ids, &parent, consumed));
    QVERIFY(consumed);
    // Neither refusal traced: dropping an off-page widget and dropping a repeated id are both
    // silent.
    QVERIFY(trace.Lines().isEmpty());

    // Another layout starts a fresh set.
    QSet<int> otherLayout;
    // With a new set, the same element is accepted.
    QVERIFY(CreateFirst(good, otherLayout, &parent, consumed));
    QVERIFY(consumed);
    QVERIFY(CreateFirst(
        "<Widget id=\"8\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>", otherLayout, &parent, consumed));
    // Both accepted ids were recorded in the set that was passed in.
    QCOMPARE(otherLayout, (QSet<int> { 7, 8 }));
}

void tst_WidgetFactory::nesting_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("created");
    QTest::addColumn<QStringList>("traces");

    // Rows use the factory's own limit, so the expected counts follow it if it changes.
    const int most = cRunnerWidgetFactory::kMaxNesting;
    const QStringList tooDeep { QStringLiteral("ERROR: Widgets nested too deeply") };
    // Exactly at the limit every level is made and nothing is traced.
    QTest::newRow("deepest allowed") << most << most << QStringList();
    // One more level: only the innermost widget is refused, with a single trace line.
    QTest::newRow("one level deeper") << most + 1 << most << tooDeep;
    // Far beyond any stack: refused at the limit, the rest skipped without recursion.
    QTest::newRow("twenty thousand levels") << 20000 << most << tooDeep;
}

void tst_WidgetFactory::nesting()
{
    QFETCH(int, levels);
    QFETCH(int, created);
    QFETCH(QStringList, traces);

    // Tab containers inside each other, a rectangle innermost.
    QByteArray element;
    // levels - 1 containers, each with one Tab, then a rect, with ids 1 to levels; for example,
    // levels 3 gives containers 1 and 2 and rect 3, three widgets in all.
    for (int level = 1; level < levels; ++level)
        element += "<Widget id=\"" + QByteArray::number(level)
            + "\" type=\"tab_container\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" numTabs=\"1\"><Tab>";
    element
        += "<Widget id=\"" + QByteArray::number(levels) + "\" type=\"rect\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    // Closes each Tab and container opened above, so the element is well-formed at any depth.
    for (int level = 1; level < levels; ++level)
        element += "</Tab></Widget>";

    cTraceCapture trace;
    QObject parent;
    QSet<int> ids;
    bool consumed = false;
    auto* top = qobject_cast<cContainer*>(CreateFirst(element, ids, &parent, consumed));
    QVERIFY(consumed);
    // The outer container itself is never refused, even when the deepest level is.
    QVERIFY(top);
    QList<cWidget*> children;
    top->GetAllChildren(children);
    // The top container plus the widgets GetAllChildren lists must equal the expected total.
    QCOMPARE(children.size() + 1, created);
    // Even at twenty thousand levels there is one line, so the levels past the limit are skipped
    // rather than each refused.
    QCOMPARE(trace.Lines(), traces);
}

void tst_WidgetFactory::nestedSpans_data()
{
    QTest::addColumn<QList<float>>("widths");
    QTest::addColumn<int>("created");
    QTest::addColumn<QStringList>("traces");

    const QStringList coords { kCoordsError };
    // The innermost rect spans 2 × 2 × 1 = 4 pages, within bounds, so all three widgets are made.
    QTest::newRow("twice the parent twice over") << QList<float> { 2, 2, 1 } << 3 << QStringList();
    // 2 × 2 × 2 = 8 pages refuses the rect with one trace; the containers at 2 and 4 pages remain,
    // giving 2.
    QTest::newRow("eight pages innermost") << QList<float> { 2, 2, 2 } << 2 << coords;
    // 4 × 0.5 × 2 = 4: a narrow middle container brings the product back within bounds, so all
    // three are kept.
    QTest::newRow("halved inside a wide one") << QList<float> { 4, 0.5f, 2 } << 3 << QStringList();
    // The outer container alone spans 1000 pages and is refused, so nothing is made, and its
    // children are skipped without adding traces.
    QTest::newRow("a million pages through thousands") << QList<float> { 1000, 1000, 1 } << 0 << coords;
}

// Fractions are of the parent: a widget's size in pages is the product through its containers.
void tst_WidgetFactory::nestedSpans()
{
    QFETCH(QList<float>, widths);
    QFETCH(int, created);
    QFETCH(QStringList, traces);

    // Tab containers inside each other, a rectangle innermost, each starting at the parent's corner.
    QByteArray element;
    // Ids run from 1, each level starts at the parent's corner with height 1, and only the last
    // level is a rect without children.
    for (int level = 0; level < widths.size(); ++level) {
        const bool last = level == widths.size() - 1;
        // QByteArray::number writes each float in its shortest general form, for example 0.5 as
        // "0.5" and 1000 as "1000".
        element += "<Widget id=\"" + QByteArray::number(level + 1) + "\" type=\"" + (last ? "rect" : "tab_container")
            + "\" x=\"0\" y=\"0\" width=\"" + QByteArray::number(widths[level]) + "\" height=\"1\""
            + (last ? "/>" : " numTabs=\"1\"><Tab>");
    }
    for (int level = 1; level < widths.size(); ++level)
        element += "</Tab></Widget>";

    cTraceCapture trace;
    QObject parent;
    QSet<int> ids;
    bool consumed = false;
    auto* top = qobject_cast<cContainer*>(CreateFirst(element, ids, &parent, consumed));
    QVERIFY(consumed);
    int made = 0;
    // A refused outer container returns null, which leaves the count at zero.
    if (top) {
        QList<cWidget*> children;
        top->GetAllChildren(children);
        made = children.size() + 1;
    }
    QCOMPARE(made, created);
    QCOMPARE(trace.Lines(), traces);
}

void tst_WidgetFactory::numbersHeldToRange_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    auto widget = [](const char* type, const char* attributes) {
        // Every row uses the same half-page geometry at the origin, so only the numbers under test
        // can differ.
        return QByteArray("<Widget id=\"7\" type=\"") + type + "\" x=\"0\" y=\"0\" width=\"0.5\" height=\"0.5\" "
            + attributes + "/>";
    };
    // The lowest int, shared by both button families' rows, which expect it held to "0".
    const char* lowestFx = "function=\"taptempo\" fxUnitNumber=\"-2147483648\"";
    QTest::newRow("tap tempo FX unit of the lowest int") << widget("zunet_button", lowestFx) << "FX Unit"
                                                         << "0";
    QTest::newRow("second family tap tempo") << widget("vsp_zunet_button", lowestFx) << "FX Unit"
                                             << "0";
    QTest::newRow("fader channel of the lowest int")
        << widget("zunet_fader", "channelNumber=\"-2147483648\" destChannelNumber=\"-2147483648\"") << "Channel Number"
        << "0";
    QTest::newRow("fader destination of the lowest int")
        << widget("vsp_zunet_fader", "levelType=\"sendlevel\" destChannelNumber=\"-2147483648\"")
        << "Dest Channel Number"
        << "0";
    // The top of the range, as the data expects: both 5000 and the highest int give "1001".
    QTest::newRow("fader channel above the range")
        << widget("zunet_fader", "channelNumber=\"5000\"") << "Channel Number"
        << "1001";
    // Both gain extremes are given, but only the max gain is checked; the highest int is expected
    // to hold at "11".
    QTest::newRow("fader gains of the int extremes")
        << widget("zunet_fader", "minGain=\"-2147483648\" maxGain=\"2147483647\"") << "Max Gain"
        << "11";
    QTest::newRow("meter channel of the lowest int")
        << widget("zunet_meter", "channelNumber=\"-2147483648\"") << "Channel Number"
        << "0";
    QTest::newRow("text channel of the highest int")
        << widget("zunet_text", "channelNumber=\"2147483647\"") << "Channel Number"
        << "1001";
    QTest::newRow("in range stays") << widget("zunet_fader", "channelNumber=\"96\"") << "Channel Number"
                                    << "96";
    // A value far beyond int range is held too, here to "100".
    QTest::newRow("radius held to its range") << widget("zunet_button", "radius=\"1e30\"") << "Radius"
                                              << "100";
    // Numbers of properties made with the widget rather than on first use follow the same rule.
    QTest::newRow("tab count of the lowest int")
        << widget("tab_container", "numTabs=\"-2147483648\"") << "Number Of Tabs"
        << "0";
    QTest::newRow("tab count of the highest int")
        << widget("tab_container", "numTabs=\"2147483647\"") << "Number Of Tabs"
        << "11";
    QTest::newRow("tab count in range stays") << widget("tab_container", "numTabs=\"7\"") << "Number Of Tabs"
                                              << "7";
    // The image opacity rows expect the lowest int to hold at "-1" and the highest at "101".
    QTest::newRow("image opacity of the lowest int") << widget("image", "opacity=\"-2147483648\"") << "Opacity"
                                                     << "-1";
    QTest::newRow("image opacity of the highest int") << widget("image", "opacity=\"2147483647\"") << "Opacity"
                                                      << "101";
}

// A number property holds what it reads within its declared range: the widgets count with these
// numbers as they go on line (a channel counted from zero is one less).
void tst_WidgetFactory::numbersHeldToRange()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, property);
    QFETCH(QString, expected);

    QObject parent;
    QSet<int> ids;
    bool consumed = false;
    cWidget* widget = CreateFirst(element, ids, &parent, consumed);
    // Each row must be created, or no property could be read.
    QVERIFY(consumed);
    QVERIFY(widget);
    // A bound widget builds its request key from the numbers; with no unit, nothing is sent.
    if (auto* bound = qobject_cast<cZUNetWidget*>(widget)) {
        // Going online and then offline runs the key building over the held numbers, and leaves
        // the widget offline before its properties are read.
        bound->SetOnline();
        bound->SetOffline();
    }
    QStringList found;
    // Every property with the name is gathered, so a missing property or the same name twice both
    // fail the one-item compare below.
    for (cProperty* item : widget->AllProperties()) {
        if (item->name() == property)
            found << item->stringValue();
    }
    QCOMPARE(found, QStringList { expected });
}

// QTEST_MAIN creates the application and runs the private slots: initTestCase first, cleanup after
// each test function and cleanupTestCase last; the moc include supplies this file's Q_OBJECT code.
QTEST_MAIN(tst_WidgetFactory)
#include "tst_widgetfactory.moc"
