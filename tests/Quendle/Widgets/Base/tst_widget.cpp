/*
 * Tests the base widget through cUnknownWidget: reading the base XML attributes, the lazily built
 * property tree and its order, change signals, online and disabled state, QML completion items,
 * writing back to XML, and the number readers ReadFiniteFloat and ReadInt measured against Qt's
 * own QStringRef parsing. Data-driven slots pair a _data function that adds rows with a body that
 * QFETCHes them. cTraceCapture collects error trace lines, so a test can demand none or exactly
 * one. Every QML item comes from one small component whose forceCompletion records the id it
 * receives and can take another item off the widget during that call.
 */
#include "Quendle/Properties/Properties.h"
#include "Quendle/Properties/PropertyGroup.h"
#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/Base/Widget.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace
{

// An unknown widget loaded from a `Widget` element with these attributes.
std::unique_ptr<cUnknownWidget> LoadWidget(const QString& attributes)
{
    // The last argument becomes the widget's type whatever the element's type attribute says:
    // writeAndReadBack loads type="t" and expects "unknown_kind" in the written element.
    return WidgetTest::Make<cUnknownWidget>(
        QStringLiteral("<Widget %1/>").arg(attributes), 1, nullptr, QStringLiteral("unknown_kind"));
}

// A factory that must not be asked: plain widgets have no children to build.
class cRefusingFactory : public cWidgetFactoryBase
{
public:
    // Counts each call and builds nothing, so loadSubXmlSkipsChildren can require the count to
    // stay 0 and catch any attempt to build a child.
    cWidget* CreateFromXml(const cLayoutReader&, QSet<int>&, const cConfigBase&, QObject*) const override
    {
        ++mCalls;
        return nullptr;
    }
    // Mutable because CreateFromXml is const and must still count.
    mutable int mCalls = 0;
};

// calls gathers every id passed to forceCompletion and is read back through the item's "calls"
// property; when other is set, the call removes that item from widget, which lets a test change
// the widget's list while the widget is calling its items.
const char* kCompletionItemQml = R"(
import QtQuick 2.15
Item {
    property var calls: []
    property var widget: null
    property var other: null
    function forceCompletion(id) {
        calls.push(id);
        if (other !== null)
            widget.removeCompletionItem(other);
    }
})";

/// What a number attribute reads as through Qt's own parse: 0 for text that is not a finite float.
float QtFiniteFloat(const QString& text, bool& nonFinite)
{
    // ok starts false so text Qt rejects counts as a failure; nonFinite comes from the value
    // alone, so NaN or infinity is flagged even when Qt reports success.
    bool ok = false;
    const float value = QStringRef(&text).toFloat(&ok);
    nonFinite = !std::isfinite(value);
    // Rejected text and non-finite values both give 0, so the expectation does not depend on how
    // Qt reports either case.
    return nonFinite || !ok ? 0.0f : value;
}

/// The same float, bit for bit (minus zero apart from zero).
bool SameFloat(float a, float b)
{
    // Bytes are compared instead of using ==, so a reader that gives +0 where Qt gives -0 fails,
    // as would any difference in the last bit.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// QtTest runs the private slots in the order declared here and runs each _data slot before the
// slot of the same name.
class tst_Widget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadBaseAttributes_data();
    void loadBaseAttributes();
    void geometry_data();
    void geometry();
    void contentSizeMode_data();
    void contentSizeMode();
    void positionLock_data();
    void positionLock();
    void layoutGroups_data();
    void layoutGroups();
    void layoutGroupEditing();
    void defaultsAndPropertyTree();
    void propertyTreeMadeOnFirstUse_data();
    void propertyTreeMadeOnFirstUse();
    void listInOrder_data();
    void listInOrder();
    void setterSignals_data();
    void setterSignals();
    void disabledAndOffline();
    void completionItems();
    void completionItemRemovedDuringCall();
    void completionItemAddedAgain();
    void comboIndexFromCode_data();
    void comboIndexFromCode();
    void loadFloatProperty_data();
    void loadFloatProperty();
    void aspectLock();
    void groupRect();
    void writeAndReadBack();
    void loadSubXmlSkipsChildren();
    void finiteFloatAsQtReadsIt_data();
    void finiteFloatAsQtReadsIt();
    void finiteFloatOfManyDecimals();
    void wholeNumberAsQtReadsIt_data();
    void wholeNumberAsQtReadsIt();
};

void tst_Widget::loadBaseAttributes_data()
{
    // trace is the expected error text without the "ERROR: " prefix that the capture adds; an
    // empty trace means no line at all.
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("trace");

    QTest::newRow("id and type") << R"(<Widget id="7" type="text"/>)" << true << 7 << "text"
                                 << "";
    QTest::newRow("type first, others around")
        << R"(<Widget a="1" type="rect" b="2" id="12" x="0.5"/>)" << true << 12 << "rect"
        << "";
    // A missing id leaves -1 and fails with the id error, yet the type is still read.
    QTest::newRow("only type") << R"(<Widget type="text"/>)" << false << -1 << "text"
                               << "Error loading widget id";
    QTest::newRow("only id") << R"(<Widget id="3"/>)" << false << 3 << ""
                             << "Error loading widget type";
    QTest::newRow("empty type") << R"(<Widget id="3" type=""/>)" << false << 3 << ""
                                << "Error loading widget type";
    // A non-numeric id reads as 0 and loads with no error, while the -1 in the next row fails just
    // as a missing id does.
    QTest::newRow("id not a number") << R"(<Widget id="abc" type="text"/>)" << true << 0 << "text"
                                     << "";
    QTest::newRow("id -1") << R"(<Widget id="-1" type="text"/>)" << false << -1 << "text"
                           << "Error loading widget id";
    // With both names in the wrong case, only the id error is traced and the type stays empty, so
    // one failed load gives one error line.
    QTest::newRow("names are case-sensitive") << R"(<Widget ID="4" Type="text"/>)" << false << -1 << ""
                                              << "Error loading widget id";
    QTest::newRow("nothing") << R"(<Widget/>)" << false << -1 << ""
                             << "Error loading widget id";
}

void tst_Widget::loadBaseAttributes()
{
    QFETCH(QString, element);
    QFETCH(bool, ok);
    QFETCH(int, id);
    QFETCH(QString, type);
    QFETCH(QString, trace);

    cTraceCapture traces;
    QXmlStreamReader reader(element);
    QVERIFY(reader.readNextStartElement());
    // Both outputs start at values no row expects, so each row shows LoadBaseAttributes overwrites
    // them even on failure: "only id" expects "" rather than "stale", and "only type" expects -1
    // rather than 99.
    int readId = 99;
    QString readType = QStringLiteral("stale");
    QCOMPARE(cWidget::LoadBaseAttributes(reader, readId, readType), ok);
    QCOMPARE(readId, id);
    QCOMPARE(readType, type);
    // The reader stays on the start tag.
    QVERIFY(reader.isStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("Widget"));
    // On the empty-trace branch any stray line fails, and its text is printed.
    if (trace.isEmpty())
        QVERIFY2(traces.Lines().isEmpty(), qPrintable(traces.Lines().join('\n')));
    else
        QCOMPARE(traces.Lines(), QStringList { QStringLiteral("ERROR: ") + trace });
}

void tst_Widget::geometry_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");

    // Each coordinate gets the same rows: missing gives -1; non-numbers, empty text, NaN and
    // infinities give 0; values outside 0..1 are kept as read.
    const QStringList coordinates { "x", "y", "width", "height" };
    for (const QString& name : coordinates) {
        const QByteArray n = name.toLatin1();
        QTest::newRow(n + " missing") << name << QString() << -1.0f;
        QTest::newRow(n + " fraction") << name << "0.25" << 0.25f;
        QTest::newRow(n + " not a number") << name << "abc" << 0.0f;
        QTest::newRow(n + " empty") << name << "" << 0.0f;
        QTest::newRow(n + " above range, kept") << name << "5" << 5.0f;
        QTest::newRow(n + " below range, kept") << name << "-3.5" << -3.5f;
        QTest::newRow(n + " nan") << name << "nan" << 0.0f;
        QTest::newRow(n + " inf") << name << "inf" << 0.0f;
        QTest::newRow(n + " -inf") << name << "-inf" << 0.0f;
        // 1e40 is beyond the largest float (about 3.4e38), so it is read like infinity and becomes
        // 0.
        QTest::newRow(n + " beyond float") << name << "1e40" << 0.0f;
    }
    // z differs from the four fractions only in its default, 0 instead of -1.
    QTest::newRow("z missing") << "z" << QString() << 0.0f;
    QTest::newRow("z") << "z"
                       << "1.5" << 1.5f;
    QTest::newRow("z not a number") << "z"
                                    << "top" << 0.0f;
    QTest::newRow("z nan") << "z"
                           << "NaN" << 0.0f;
}

void tst_Widget::geometry()
{
    QFETCH(QString, attribute);
    QFETCH(QString, text);
    QFETCH(float, expected);

    // Null text in a row leaves the attribute out entirely; "" is not null, so the "empty" row
    // writes the attribute with an empty value.
    const QString attributes = text.isNull() ? QStringLiteral("id=\"1\" type=\"t\"")
                                             : QStringLiteral("id=\"1\" type=\"t\" %1=\"%2\"").arg(attribute, text);
    cTraceCapture traces;
    auto widget = LoadWidget(attributes);
    QVERIFY(widget);
    // Keyed by attribute name so the fetched name picks its getter, and the remaining keys can be
    // checked against their defaults.
    const QHash<QString, float> values { { "x", widget->xFraction() }, { "y", widget->yFraction() },
        { "width", widget->widthFraction() }, { "height", widget->heightFraction() }, { "z", widget->z() } };
    QCOMPARE(values.value(attribute), expected);
    // The value must also come out through Qt's property system under the name QML uses:
    // "xFraction" for x, and so on, but plain "z" for z.
    QCOMPARE(widget->property(attribute == "z" ? "z" : qPrintable(attribute + "Fraction")).toFloat(), expected);
    // The other coordinates keep their defaults.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key() != attribute)
            QCOMPARE(it.value(), it.key() == "z" ? 0.0f : -1.0f);
    }
    // Even bad or out-of-range numbers are read without any trace.
    QVERIFY(traces.Lines().isEmpty());
}

void tst_Widget::contentSizeMode_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("pixelAspect");

    // A missing attribute or the exact word "fill" means mode 0 with aspect -1; any other text
    // means mode 1 with the text read as a number, and non-numbers or non-finite values give 0.
    QTest::newRow("missing") << "" << 0 << -1.0f;
    QTest::newRow("fill") << R"(contentSizeMode="fill")" << 0 << -1.0f;
    QTest::newRow("aspect") << R"(contentSizeMode="0.5625")" << 1 << 0.5625f;
    // The comparison with "fill" is case-sensitive, so "Fill" is taken as an aspect and, not being
    // a number, reads as 0.
    QTest::newRow("Fill is a number") << R"(contentSizeMode="Fill")" << 1 << 0.0f;
    QTest::newRow("nan") << R"(contentSizeMode="nan")" << 1 << 0.0f;
    QTest::newRow("inf") << R"(contentSizeMode="inf")" << 1 << 0.0f;
    // Loading keeps 30000 even though PixelAspectProperty's Max() is 20000 in
    // defaultsAndPropertyTree.
    QTest::newRow("large aspect kept") << R"(contentSizeMode="30000")" << 1 << 30000.0f;
}

void tst_Widget::contentSizeMode()
{
    QFETCH(QString, attributes);
    QFETCH(int, mode);
    QFETCH(float, pixelAspect);

    auto widget = LoadWidget(QStringLiteral("id=\"1\" type=\"t\" ") + attributes);
    QVERIFY(widget);
    QCOMPARE(widget->ContentSizeModeProperty()->Index(), mode);
    QCOMPARE(widget->pixelAspect(), pixelAspect);
}

void tst_Widget::positionLock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("locked");

    // The lock is read as a base-10 integer that is kept as read, and any nonzero value locks: "7"
    // stays 7 and locks, while "0x1" is not decimal and reads as 0.
    QTest::newRow("missing") << QString() << 0 << false;
    QTest::newRow("locked") << "1" << 1 << true;
    QTest::newRow("unlocked") << "0" << 0 << false;
    QTest::newRow("not a number") << "yes" << 0 << false;
    QTest::newRow("above range, kept") << "7" << 7 << true;
    QTest::newRow("not decimal") << "0x1" << 0 << false;
}

void tst_Widget::positionLock()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, locked);

    auto widget = LoadWidget(text.isNull() ? QStringLiteral("id=\"1\" type=\"t\"")
                                           : QStringLiteral("id=\"1\" type=\"t\" positionLock=\"%1\"").arg(text));
    QVERIFY(widget);
    QCOMPARE(widget->PositionLockProperty()->IntValue(), value);
    QCOMPARE(widget->positionLocked(), locked);
    QCOMPARE(widget->property("positionLocked").toBool(), locked);
}

void tst_Widget::layoutGroups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("subgroup");
    QTest::addColumn<QString>("written");

    // Parts split at commas are read as integers, with empty or non-numeric parts stored as 0;
    // group is the last entry and subgroup the one before it, -1 when absent; minimum is INT_MAX
    // for an empty list; the written form joins the stored numbers again.
    QTest::newRow("two") << "2,5" << QList<int> { 2, 5 } << 2 << 5 << 2 << "2,5";
    QTest::newRow("empty") << "" << QList<int>() << INT_MAX << -1 << -1 << "";
    QTest::newRow("one") << "4" << QList<int> { 4 } << 4 << 4 << -1 << "4";
    // The empty part is stored as 0 yet the minimum is still 1, and in "7," the minimum stays 7
    // although 0 is stored too.
    QTest::newRow("empty part") << "1,,3" << QList<int> { 1, 0, 3 } << 1 << 3 << 0 << "1,0,3";
    QTest::newRow("not numbers") << "a,b" << QList<int> { 0, 0 } << 0 << 0 << 0 << "0,0";
    QTest::newRow("trailing comma") << "7," << QList<int> { 7, 0 } << 7 << 0 << 7 << "7,0";
}

void tst_Widget::layoutGroups()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, groups);
    QFETCH(int, minimum);
    QFETCH(int, group);
    QFETCH(int, subgroup);
    QFETCH(QString, written);

    // The group attribute is always written here, so the "empty" row loads group="".
    auto widget = LoadWidget(QStringLiteral("id=\"1\" type=\"t\" group=\"%1\"").arg(text));
    QVERIFY(widget);
    QCOMPARE(widget->LayoutGroups(), groups);
    QCOMPARE(widget->MinimumLayoutGroup(), minimum);
    QCOMPARE(widget->LayoutGroup(), group);
    QCOMPARE(widget->LayoutSubgroup(), subgroup);
    // inGroup is true exactly when the list holds at least one entry.
    QCOMPARE(widget->inGroup(), !groups.isEmpty());
    QCOMPARE(widget->LayoutGroupString(), written);
}

void tst_Widget::layoutGroupEditing()
{
    cUnknownWidget widget(1, nullptr, "t");
    QSignalSpy inGroup(&widget, &cWidget::inGroupChanged);

    // Neither SetLayoutGroupString call in this test emits inGroupChanged, though the first groups
    // the widget and the second ungroups it.
    widget.SetLayoutGroupString("1,3");
    // The shift adds 10 to every entry, {1,3} becoming {11,13}, with no signal because membership
    // does not change.
    widget.ShiftGroupIndices(10);
    QCOMPARE(widget.LayoutGroups(), (QList<int> { 11, 13 }));
    QCOMPARE(inGroup.count(), 0);

    widget.SetLayoutGroupString(QString());
    // Removing from an empty list is silent.
    widget.RemoveFromLayoutGroup();
    QCOMPARE(inGroup.count(), 0);
    // AddToLayoutGroup appends, and only the step from empty to non-empty signals;
    // RemoveFromLayoutGroup takes off the last entry, so {4,6} becomes {4}, and only the step back
    // to empty signals.
    widget.AddToLayoutGroup(4);
    QCOMPARE(inGroup.count(), 1);
    widget.AddToLayoutGroup(6);
    QCOMPARE(inGroup.count(), 1);
    widget.RemoveFromLayoutGroup();
    QCOMPARE(inGroup.count(), 1);
    QCOMPARE(widget.LayoutGroups(), QList<int> { 4 });
    widget.RemoveFromLayoutGroup();
    QCOMPARE(inGroup.count(), 2);
    QVERIFY(!widget.inGroup());
}

void tst_Widget::defaultsAndPropertyTree()
{
    // A freshly made widget is visible, enabled, not a container and offline, with aspect -1 and
    // an editor aspect of 1.
    cUnknownWidget widget(42, nullptr, "mystery");
    QCOMPARE(widget.Type(), QStringLiteral("mystery"));
    QCOMPARE(widget.property("type").toString(), QStringLiteral("mystery"));
    QCOMPARE(widget.property("widgetId").toInt(), 42);
    QCOMPARE(widget.property("isContainer").toBool(), false);
    QCOMPARE(widget.property("isVisible").toBool(), true);
    QCOMPARE(widget.property("disabled").toBool(), false);
    QCOMPARE(widget.property("pixelAspect").toFloat(), -1.0f);
    QVERIFY(!widget.IsOnline());
    QCOMPARE(widget.EditorAspect(), 1.0f);
    QCOMPARE(cWidget::mMultipleTypeName, QStringLiteral("multiple"));

    // Before a subclass adds anything, the root group holds only the Visual group, and both start
    // expanded.
    const QList<cPropertyBase*> root = widget.RootGroup()->Contents();
    QCOMPARE(root.count(), 1);
    QCOMPARE(root.first()->name(), QStringLiteral("Visual"));
    QVERIFY(widget.VisualGroup()->expanded());
    QVERIFY(widget.RootGroup()->expanded());

    QStringList names;
    QStringList hidden;
    // AllProperties yields the eight base properties in a fixed order, each owned by the widget;
    // Z, PixelAspect and PositionLock exist but are hidden.
    for (cProperty* property : widget.AllProperties()) {
        names << property->name();
        if (!property->visible())
            hidden << property->name();
        QCOMPARE(property->parent(), &widget);
    }
    QCOMPARE(
        names, (QStringList { "X", "Y", "Width", "Height", "Z", "Content Size Mode", "PixelAspect", "PositionLock" }));
    QCOMPARE(hidden, (QStringList { "Z", "PixelAspect", "PositionLock" }));
    QCOMPARE(widget.WidthProperty()->Min(), 0.000999f);
    QCOMPARE(widget.XProperty()->Min(), -2.0f);
    QCOMPARE(widget.PixelAspectProperty()->Max(), 20000.0f);
    QCOMPARE(widget.ContentSizeModeProperty()->comboValues(), (QStringList { "Fill", "Lock Aspect" }));

    // back is appended before front is prepended, yet front ends up first and back last, around
    // the base properties.
    auto* front = new cIntProperty("Unit", 0, &widget, 0, 10);
    auto* back = new cStringProperty("Text", "", &widget);
    widget.AppendPropertyOrGroup(back);
    widget.PrependPropertyOrGroup(front);
    const QList<cProperty*> all = widget.AllProperties();
    QCOMPARE(all.first(), front);
    QCOMPARE(all.last(), back);
}

void tst_Widget::propertyTreeMadeOnFirstUse_data()
{
    // Rows differ only in whether the first RootGroup() call builds the tree before the extra
    // properties exist and before loading.
    QTest::addColumn<bool>("treeFirst");
    QTest::newRow("tree asked for before loading") << true;
    QTest::newRow("tree asked for after loading") << false;
}

void tst_Widget::propertyTreeMadeOnFirstUse()
{
    QFETCH(bool, treeFirst);

    // Whenever the tree is made, it holds what was read and the order the subclass asked for.
    cUnknownWidget widget(1, nullptr, "t");
    // Without this call the tree is first built by a later accessor, after loading.
    if (treeFirst)
        QVERIFY(widget.RootGroup() != nullptr);
    auto* front = new cIntProperty("Unit", 0, &widget, 0, 10);
    auto* back = new cStringProperty("Text", "", &widget);
    widget.AppendPropertyOrGroup(back);
    widget.PrependPropertyOrGroup(front);
    // back is appended a second time, yet the root contents hold it only once, at the end.
    widget.AppendPropertyOrGroup(back);
    QSignalSpy aspect(&widget, &cWidget::pixelAspectChanged);
    QSignalSpy locked(&widget, &cWidget::positionLockedChanged);
    QXmlStreamReader reader(QStringLiteral(
        R"(<Widget id="1" type="t" x="0.25" y="0.5" width="0.125" height="0.75" z="0.3" contentSizeMode="0.5625" positionLock="1"/>)"));
    QVERIFY(reader.readNextStartElement());
    widget.LoadAttributes(reader);
    // Loading emits one aspect signal and one lock signal.
    QCOMPARE(aspect.count(), 1);
    QCOMPARE(locked.count(), 1);

    QCOMPARE(widget.XProperty()->FloatValue(), 0.25f);
    QCOMPARE(widget.YProperty()->FloatValue(), 0.5f);
    QCOMPARE(widget.WidthProperty()->FloatValue(), 0.125f);
    QCOMPARE(widget.HeightProperty()->FloatValue(), 0.75f);
    QCOMPARE(widget.ZProperty()->FloatValue(), 0.3f);
    QCOMPARE(widget.PixelAspectProperty()->FloatValue(), 0.5625f);
    QCOMPARE(widget.ContentSizeModeProperty()->Index(), 1);
    QCOMPARE(widget.PositionLockProperty()->IntValue(), 1);
    QVERIFY(widget.positionLocked());
    // The order asked for holds whichever row ran: the prepended item, then Visual, then the
    // appended one.
    QCOMPARE(widget.RootGroup()->Contents(), (QList<cPropertyBase*> { front, widget.VisualGroup(), back }));
    // Ten means the eight base properties plus front and back.
    QCOMPARE(widget.AllProperties().count(), 10);
    QVERIFY(!widget.ZProperty()->visible());

    // From now on a change through the widget or the property is one change of both.
    QSignalSpy x(&widget, &cWidget::xFractionChanged);
    QSignalSpy property(widget.XProperty(), &cProperty::valueChanged);
    QSignalSpy aboutToChange(widget.XProperty(), &cProperty::ValueAboutToChange);
    widget.setXFraction(0.75f);
    widget.XProperty()->setFloatValue(0.5f);
    // Each write, whether through the setter or the property, gives exactly one signal on each
    // spy, with no echo between widget and property.
    QCOMPARE(x.count(), 2);
    QCOMPARE(property.count(), 2);
    QCOMPARE(aboutToChange.count(), 2);
    QCOMPARE(widget.xFraction(), 0.5f);
    // Switching the mode back to fill sets the aspect back to -1.
    widget.ContentSizeModeProperty()->setIntValue(0);
    QCOMPARE(widget.pixelAspect(), -1.0f);
}

void tst_Widget::listInOrder_data()
{
    QTest::addColumn<bool>("treeFirst");
    QTest::newRow("tree made before") << true;
    QTest::newRow("tree made after") << false;
}

// A class puts its properties in its own order whenever the tree is made; one taken off the list
// is still the widget's; one never declared is passed over.
void tst_Widget::listInOrder()
{
    QFETCH(bool, treeFirst);
    cUnknownWidget widget(1, nullptr, "t");
    if (treeFirst)
        QVERIFY(widget.RootGroup() != nullptr);
    // never is not declared, so it has no object for the widget.
    cLazyString a, b, c, d, kept, never;
    a.Declare(widget, "A", QString());
    b.Declare(widget, "B", QString());
    c.Declare(widget, "C", QString());
    d.Declare(widget, "D", QString());
    kept.Declare(widget, "Kept", QString());
    // Listed items move to the end in the given order, and never is skipped; declared items not
    // listed keep their declaration order before them, and Kept is dropped, giving Visual, B, D,
    // C, A.
    widget.ListInOrder({ &c, &never, &a });
    widget.Unlist(kept);
    auto labels = [&widget] {
        QStringList names;
        for (const cPropertyBase* item : widget.RootGroup()->Contents())
            names << item->name();
        return names;
    };
    QCOMPARE(labels(), (QStringList { "Visual", "B", "D", "C", "A" }));
    // A second call moves its items to the end again, A now after C and B last, so each call
    // reorders rather than only the first.
    widget.ListInOrder({ &a, &b });
    QCOMPARE(labels(), (QStringList { "Visual", "D", "C", "A", "B" }));
    // Unlist leaves the object made and owned by the widget but keeps it out of AllProperties.
    QVERIFY(kept.Object());
    QCOMPARE(kept.Object()->parent(), &widget);
    QVERIFY(!widget.AllProperties().contains(kept.Object()));
    // Naming an undeclared item in ListInOrder does not make its object.
    QVERIFY(!never.IsMade());
}

void tst_Widget::setterSignals_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("x") << "x";
    QTest::newRow("y") << "y";
    QTest::newRow("width") << "width";
    QTest::newRow("height") << "height";
    QTest::newRow("z") << "z";
}

void tst_Widget::setterSignals()
{
    QFETCH(QString, name);

    cUnknownWidget widget(1, nullptr, "t");
    // Maps each row's name to its setter, so one body covers all five coordinates.
    const QHash<QString, std::function<void(float)>> setters {
        { "x", [&](float v) { widget.setXFraction(v); } },
        { "y", [&](float v) { widget.setYFraction(v); } },
        { "width", [&](float v) { widget.setWidthFraction(v); } },
        { "height", [&](float v) { widget.setHeightFraction(v); } },
        { "z", [&](float v) { widget.SetZ(v); } },
    };
    // QSignalSpy is a QObject and cannot be copied, so each spy sits in a list behind a
    // shared_ptr.
    QList<std::shared_ptr<QSignalSpy>> spies;
    const QStringList names { "x", "y", "width", "height", "z" };
    spies << std::make_shared<QSignalSpy>(&widget, &cWidget::xFractionChanged)
          << std::make_shared<QSignalSpy>(&widget, &cWidget::yFractionChanged)
          << std::make_shared<QSignalSpy>(&widget, &cWidget::widthFractionChanged)
          << std::make_shared<QSignalSpy>(&widget, &cWidget::heightFractionChanged)
          << std::make_shared<QSignalSpy>(&widget, &cWidget::zChanged);
    QSignalSpy pixelAspect(&widget, &cWidget::pixelAspectChanged);

    // Writing 0.75 twice gives one signal: a second write of the same value is silent, and no
    // other coordinate's signal or the aspect signal fires.
    setters.value(name)(0.75f);
    setters.value(name)(0.75f);
    for (int i = 0; i < names.count(); ++i)
        QCOMPARE(spies.at(i)->count(), names.at(i) == name ? 1 : 0);
    QCOMPARE(pixelAspect.count(), 0);

    // QML writes the fractions through the properties.
    if (name != "z") {
        // Writing through the meta property by name works like the setter; the count reaches 2
        // because 0.5 differs from the earlier 0.75.
        QVERIFY(widget.setProperty(qPrintable(name + "Fraction"), 0.5f));
        QCOMPARE(spies.at(names.indexOf(name))->count(), 2);
    }
}

void tst_Widget::disabledAndOffline()
{
    cUnknownWidget widget(1, nullptr, "t");
    QSignalSpy disabled(&widget, &cWidget::disabledChanged);

    // Going offline while already offline and enabled changes nothing.
    widget.SetOffline();
    QCOMPARE(disabled.count(), 0);

    widget.SetOnline();
    QVERIFY(widget.IsOnline());
    // The second identical SetDisabled(true) is silent.
    widget.SetDisabled(true);
    widget.SetDisabled(true);
    QCOMPARE(disabled.count(), 1);
    QVERIFY(widget.disabled());

    // Going offline also clears disabled, and that emits disabledChanged; a further SetOffline
    // emits nothing.
    widget.SetOffline();
    QCOMPARE(disabled.count(), 2);
    QVERIFY(!widget.disabled());
    QVERIFY(!widget.IsOnline());
    widget.SetOffline();
    QCOMPARE(disabled.count(), 2);
}

void tst_Widget::completionItems()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kCompletionItemQml, QUrl());
    // The unique_ptrs delete their items when the test ends; gone is kept raw because the test
    // deletes it by hand.
    std::unique_ptr<QQuickItem> first(qobject_cast<QQuickItem*>(component.create()));
    std::unique_ptr<QQuickItem> second(qobject_cast<QQuickItem*>(component.create()));
    QQuickItem* gone = qobject_cast<QQuickItem*>(component.create());
    std::unique_ptr<QQuickItem> removed(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(first && second && gone && removed, qPrintable(component.errorString()));

    cUnknownWidget widget(17, nullptr, "t");
    QSignalSpy visibleChanged(&widget, &cWidget::isVisibleChanged);
    widget.addCompletionItem(first.get());
    widget.addCompletionItem(gone);
    widget.addCompletionItem(removed.get());
    widget.addCompletionItem(second.get());
    widget.removeCompletionItem(removed.get());
    // Deleting an item takes it off the widget's list just as removeCompletionItem does, and the
    // remaining items keep their order.
    delete gone;
    QCOMPARE(widget.CompletionItems(), (QList<QQuickItem*> { first.get(), second.get() }));

    auto calls = [](QQuickItem* item) { return item->property("calls").toList(); };

    // Setting the value the widget already has emits nothing, and hiding calls no item.
    widget.SetIsVisible(true); // already visible
    QCOMPARE(visibleChanged.count(), 0);
    widget.SetIsVisible(false);
    QCOMPARE(visibleChanged.count(), 1);
    QVERIFY(calls(first.get()).isEmpty());
    QCOMPARE(widget.property("isVisible").toBool(), false);

    // Becoming visible calls forceCompletion once on each listed item with the widget id, 17; the
    // removed item is not called.
    widget.SetIsVisible(true);
    QCOMPARE(visibleChanged.count(), 2);
    QCOMPARE(calls(first.get()), QVariantList { 17 });
    QCOMPARE(calls(second.get()), QVariantList { 17 });
    QVERIFY(calls(removed.get()).isEmpty());
}

void tst_Widget::completionItemRemovedDuringCall()
{
    // The first item's call takes the second out of the list: the second is not called, and nothing
    // reads a changed list.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kCompletionItemQml, QUrl());
    std::unique_ptr<QQuickItem> first(qobject_cast<QQuickItem*>(component.create()));
    std::unique_ptr<QQuickItem> second(qobject_cast<QQuickItem*>(component.create()));
    std::unique_ptr<QQuickItem> third(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY(first && second && third);

    cUnknownWidget widget(5, nullptr, "t");
    // Only first gets widget and other, so only its call removes second.
    first->setProperty("widget", QVariant::fromValue<QObject*>(&widget));
    first->setProperty("other", QVariant::fromValue<QObject*>(second.get()));
    widget.addCompletionItem(first.get());
    widget.addCompletionItem(second.get());
    widget.addCompletionItem(third.get());
    // The hide-then-show pair is what triggers the calls, since the widget starts visible.
    widget.SetIsVisible(false);
    widget.SetIsVisible(true);
    QCOMPARE(first->property("calls").toList(), QVariantList { 5 });
    // second was removed before its turn and is never called; third is still called once, and the
    // list keeps first and third.
    QVERIFY(second->property("calls").toList().isEmpty());
    QCOMPARE(third->property("calls").toList(), QVariantList { 5 });
    QCOMPARE(widget.CompletionItems(), (QList<QQuickItem*> { first.get(), third.get() }));
}

void tst_Widget::completionItemAddedAgain()
{
    // Listed as often as added; its destruction still takes it out after it was removed and added
    // again, and a widget that let go of an item is no longer tied to it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kCompletionItemQml, QUrl());
    QQuickItem* item = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    cUnknownWidget widget(4, nullptr, "t");
    cUnknownWidget other(5, nullptr, "t");
    widget.addCompletionItem(item);
    widget.addCompletionItem(item);
    // Each add lists the item again, so two adds give two entries.
    QCOMPARE(widget.CompletionItems(), (QList<QQuickItem*> { item, item }));
    widget.removeCompletionItem(item);
    // A single remove takes out every entry of that item.
    QVERIFY(widget.CompletionItems().isEmpty());
    other.addCompletionItem(item);
    other.removeCompletionItem(item);
    // disconnect returns false when no such connection exists, so after removing the item, other
    // keeps no connection to its destroyed signal.
    QVERIFY(!QObject::disconnect(item, &QObject::destroyed, &other, nullptr));
    widget.addCompletionItem(item);
    // After a remove and a new add, deleting the item still takes it off the widget's list.
    delete item;
    QVERIFY(widget.CompletionItems().isEmpty());
}

void tst_Widget::comboIndexFromCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");

    // Codes match only exactly and case-sensitively; the label "Bottom", another case, an unknown
    // or an empty code all give index 0.
    QTest::newRow("first") << "top" << 0;
    QTest::newRow("second") << "bottom" << 1;
    QTest::newRow("label is not a code") << "Bottom" << 0;
    QTest::newRow("other case") << "BOTTOM" << 0;
    QTest::newRow("unknown") << "middle" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_Widget::comboIndexFromCode()
{
    QFETCH(QString, code);
    QFETCH(int, index);

    // Each pair is a label and its code; the code, the second member, is what the text is matched
    // against.
    const QList<QPair<QString, QString>> table { { "Top", "top" }, { "Bottom", "bottom" } };
    cComboProperty pairs("Position", 1, { "Top", "Bottom" }, nullptr);
    // The index starts at 1, so a row expecting 0 shows that a failed match resets it rather than
    // leaving it.
    pairs.setIntValue(1);
    cWidget::SetComboPropertyIndex(code, table, &pairs);
    QCOMPARE(pairs.Index(), index);

    cComboProperty plain("Position", 1, { "Top", "Bottom" }, nullptr);
    // The overload that takes a plain list of codes must pick the same index as the paired table.
    cWidget::SetComboPropertyIndex(code, QList<QString> { "top", "bottom" }, &plain);
    QCOMPARE(plain.Index(), index);

    // A null property must be accepted, and the call has to return normally.
    cWidget::SetComboPropertyIndex(code, table, nullptr);
}

void tst_Widget::loadFloatProperty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("traced");

    // Text that is empty, not a number or not finite leaves the property at its constructed 3.0
    // and traces one error; readable numbers replace it.
    QTest::newRow("number") << "0.5" << 0.5f << false;
    QTest::newRow("negative") << "-12" << -12.0f << false;
    QTest::newRow("not a number") << "half" << 3.0f << true;
    QTest::newRow("empty") << "" << 3.0f << true;
    QTest::newRow("nan") << "nan" << 3.0f << true;
    QTest::newRow("inf") << "inf" << 3.0f << true;
}

void tst_Widget::loadFloatProperty()
{
    QFETCH(QString, text);
    QFETCH(float, value);
    QFETCH(bool, traced);

    QXmlStreamReader reader(QStringLiteral("<Widget radius=\"%1\"/>").arg(text));
    QVERIFY(reader.readNextStartElement());
    cFloatProperty property("Radius", 3.0f, nullptr, 0.0f, 1.0f);
    cTraceCapture traces;
    // The element has only the radius attribute, so first() is that attribute.
    cWidget::LoadFloatProperty(reader.attributes().first(), property);
    QCOMPARE(property.FloatValue(), value);
    QCOMPARE(traces.Count("ERROR: Could not read float property"), traced ? 1 : 0);
}

void tst_Widget::aspectLock()
{
    cUnknownWidget widget(1, nullptr, "t");
    QSignalSpy aspect(&widget, &cWidget::pixelAspectChanged);
    // The editor aspect is the second size over the first, 100 / 200 = 0.5; the last two sizes are
    // kept as the screen size; none of this emits an aspect signal.
    widget.setCurrentEditorPixelSizes(200.0f, 100.0f, 800.0f, 600.0f);
    QCOMPARE(widget.EditorAspect(), 0.5f);
    QCOMPARE(widget.EditorScreenWidth(), 800.0f);
    QCOMPARE(widget.EditorScreenHeight(), 600.0f);
    QCOMPARE(aspect.count(), 0);

    // Switching to Lock Aspect takes the editor's 0.5 as the widget's aspect and signals;
    // switching back to fill gives -1 again.
    widget.ContentSizeModeProperty()->setIntValue(1);
    QCOMPARE(widget.pixelAspect(), 0.5f);
    QVERIFY(aspect.count() >= 1);
    widget.ContentSizeModeProperty()->setIntValue(0);
    QCOMPARE(widget.pixelAspect(), -1.0f);

    // Read from one element, the aspect is the element's, not the editor's.
    auto loaded = LoadWidget(R"(id="1" type="t" contentSizeMode="2.5")");
    // The editor sizes here would give an aspect of 1, yet the loaded widget keeps 2.5.
    loaded->setCurrentEditorPixelSizes(1.0f, 1.0f, 1.0f, 1.0f);
    QCOMPARE(loaded->pixelAspect(), 2.5f);
}

void tst_Widget::groupRect()
{
    cUnknownWidget widget(1, nullptr, "t");
    QSignalSpy changed(&widget, &cWidget::groupRectChanged);
    // Setting an all-zero rect emits nothing, so that is the rect a new widget starts with.
    widget.SetGroupRect(QRectF(0, 0, 0, 0));
    QCOMPARE(changed.count(), 0);
    widget.SetGroupRect(QRectF(0.1, 0.2, 0.3, 0.4));
    QCOMPARE(changed.count(), 1);
    // A height change of 1e-15 counts as no change: no signal, and the stored rect stays the one
    // set before.
    widget.SetGroupRect(QRectF(0.1, 0.2, 0.3, 0.4 + 1e-15));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget.property("groupRect").toRectF(), QRectF(0.1, 0.2, 0.3, 0.4));
}

void tst_Widget::writeAndReadBack()
{
    auto widget = LoadWidget(
        R"(id="1" type="t" x="0.125" y="0.5" width="0.25" height="0.1" z="1" group="3,4" contentSizeMode="0.75" positionLock="1")");
    QVERIFY(widget);
    const QString text = WidgetTest::Written(*widget);
    // Attributes are written in a fixed order, with the type from construction rather than the
    // element's.
    QCOMPARE(text,
        QStringLiteral(R"(<Widget id="1" type="unknown_kind" x="0.125" y="0.5" width="0.25" height="0.1" z="1" )"
                       R"(group="3,4" contentSizeMode="0.75" positionLock="1"/>)"));

    QXmlStreamReader reader(text);
    QVERIFY(reader.readNextStartElement());
    int id = 0;
    QString type;
    // Reading it back follows the same order as loading: LoadBaseAttributes for id and type, then
    // the constructor, then LoadAttributes for the rest.
    QVERIFY(cWidget::LoadBaseAttributes(reader, id, type));
    cUnknownWidget copy(id, nullptr, type);
    copy.LoadAttributes(reader);
    QCOMPARE(copy.Type(), QStringLiteral("unknown_kind"));
    QCOMPARE(copy.xFraction(), 0.125f);
    QCOMPARE(copy.heightFraction(), 0.1f);
    QCOMPARE(copy.LayoutGroups(), (QList<int> { 3, 4 }));
    QCOMPARE(copy.pixelAspect(), 0.75f);
    QVERIFY(copy.positionLocked());

    cUnknownWidget fresh(2, nullptr, "rect");
    // Defaults are written out too: -1 for fractions, 0 for z, an empty group, "fill" and an
    // unlocked position.
    QCOMPARE(WidgetTest::Written(fresh),
        QStringLiteral(R"(<Widget id="2" type="rect" x="-1" y="-1" width="-1" height="-1" z="0" group="" )"
                       R"(contentSizeMode="fill" positionLock="0"/>)"));
}

void tst_Widget::loadSubXmlSkipsChildren()
{
    cTestApplication application;
    cTestConfig configuration(&application);
    cRefusingFactory factory;
    QSet<int> ids;

    QXmlStreamReader reader(QStringLiteral(
        R"(<Layout><Widget id="1" type="t"><Tab><Widget id="2" type="t"/></Tab>text</Widget><Next/></Layout>)"));
    // The first call stops on Layout, the second on the outer Widget, where LoadAttributes expects
    // the reader to be.
    QVERIFY(reader.readNextStartElement());
    QVERIFY(reader.readNextStartElement());
    cUnknownWidget widget(1, nullptr, "t");
    widget.LoadAttributes(reader);
    // LoadSubXml has to pass over the Tab subtree and the text, build no child through the factory
    // and record no ids, leaving the reader on this Widget's end tag.
    widget.LoadSubXml(reader, ids, configuration, nullptr, factory);
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("Widget"));
    // The next start element is the sibling Next, so nothing after the widget was eaten.
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("Next"));
    QCOMPARE(factory.mCalls, 0);
    QVERIFY(ids.isEmpty());
}

// Texts a layout may hold where a number belongs, read as Qt reads them: the plain decimals of
// layouts and everything around them.
void tst_Widget::finiteFloatAsQtReadsIt_data()
{
    QTest::addColumn<QString>("text");
    // Plain decimals plus forms around them: signs, leading and trailing dots, exponents, spaces,
    // commas, hex, suffixes, overflow and underflow, and long digit runs that test rounding.
    for (const char* text : { "0", "0.05", "0.1", "0.3", "0.7", "1", "-1", "-0", "0.0", "-0.0", "12.5", "0.95",
             "0.123456789012345", "123456789012345", "1234567890123456", "0.1234567890123456", "99999999999999.9",
             "99999999999999999999", "0.99999999999999999999999", "9223372036854775808.5", "3.4028234663852886e38",
             "1e-50", "1e39", "-1e39", "007", "00.5", "0.", ".5", "-.5", "+1", "1e3", "1E-3", " 1", "1 ", "1.5.5",
             "--1", "-", "", "nan", "inf", "-inf", "1,5", "0x10", "1.0f", "٣", "0.00000000000001", "16777217",
             "0.30000000000000004", "340282356779733661637539395458142568448" })
        QTest::newRow(text) << QString::fromUtf8(text);
}

void tst_Widget::finiteFloatAsQtReadsIt()
{
    QFETCH(QString, text);
    bool expectedNonFinite = false;
    const float expected = QtFiniteFloat(text, expectedNonFinite);
    bool nonFinite = false;
    // The flag from ReadFiniteFloat must match whether Qt's reading was non-finite, as well as the
    // value.
    const float value = ReadFiniteFloat(QStringRef(&text), &nonFinite);
    QVERIFY2(SameFloat(value, expected), qPrintable(QStringLiteral("%1 against %2").arg(value).arg(expected)));
    QCOMPARE(nonFinite, expectedNonFinite);
}

// Decimals of every length a layout's numbers take, each read as Qt reads it, bit for bit.
void tst_Widget::finiteFloatOfManyDecimals()
{
    // A fixed seed makes every run test the same texts, so a failure can be repeated.
    std::mt19937_64 random(41);
    for (int i = 0; i < 200000; ++i) {
        // Up to 7 whole digits and up to 11 fraction digits, each sign about half the time.
        const int wholeDigits = int(random() % 8);
        const int fractionDigits = int(random() % 12);
        QString text = random() % 2 ? QStringLiteral("-") : QString();
        // A whole part of zero digits is written as "0"; a random value may have fewer digits than
        // asked, since QString::number writes no leading zeros.
        text += QString::number(wholeDigits == 0 ? 0 : qint64(random() % qint64(std::pow(10, wholeDigits))));
        if (fractionDigits > 0) {
            text += QLatin1Char('.');
            for (int d = 0; d < fractionDigits; ++d)
                text += QLatin1Char(char('0' + random() % 10));
        }
        bool ignored = false;
        const float expected = QtFiniteFloat(text, ignored);
        // This overload takes no flag but must give the same bits.
        const float value = ReadFiniteFloat(QStringRef(&text));
        // Stops at the first mismatch and prints its text, rather than adding a check for each of
        // the 200000 texts.
        if (!SameFloat(value, expected))
            QFAIL(qPrintable(QStringLiteral("%1: %2 against %3").arg(text).arg(value).arg(expected)));
    }
}

// Texts a layout may hold where a whole number belongs, read as Qt reads them in base 10.
void tst_Widget::wholeNumberAsQtReadsIt_data()
{
    QTest::addColumn<QString>("text");
    // Fixed rows cover the int limits and just beyond, leading zeros, signs, spaces, decimals,
    // exponents, hex and stray characters.
    for (const char* text : { "0", "1", "-1", "-0", "7", "42", "999999999", "-999999999", "1000000000", "2147483647",
             "2147483648", "-2147483648", "-2147483649", "99999999999", "007", "00", "-007", "+1", " 1", "1 ", "1.0",
             "1e3", "0x10", "", "-", "--1", "1-", "12a", "a12", "٣", "1,000" })
        QTest::newRow(text) << QString::fromUtf8(text);
    std::mt19937_64 random(41);
    for (int i = 0; i < 50; ++i) {
        // Values between -1e10 and 1e10 shifted right by 0 to 33 bits, so rows range from beyond
        // int to small numbers; each row is named by its text.
        const qint64 number = qint64(random() % 20000000000ULL) - 10000000000LL;
        const QByteArray text = QByteArray::number(number >> (random() % 34));
        QTest::newRow(text.constData()) << QString::fromLatin1(text);
    }
}

void tst_Widget::wholeNumberAsQtReadsIt()
{
    QFETCH(QString, text);
    bool expectedOk = false;
    // Qt's base-10 reading is the reference for both the value and the success flag.
    const int expected = QStringRef(&text).toInt(&expectedOk, 10);
    // The flag starts as the opposite of the expected result, so the check proves ReadInt writes
    // it whether reading succeeds or fails.
    bool ok = !expectedOk;
    QCOMPARE(ReadInt(QStringRef(&text), &ok), expected);
    QCOMPARE(ok, expectedOk);
    // The overload without a flag must return the same value.
    QCOMPARE(ReadInt(QStringRef(&text)), expected);
}

// QTEST_MAIN supplies main and runs the slots; the moc include is needed because this Q_OBJECT
// class is defined in the .cpp file.
QTEST_MAIN(tst_Widget)
#include "tst_widget.moc"
