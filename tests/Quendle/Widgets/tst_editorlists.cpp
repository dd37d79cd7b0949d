// What the layout editor lists for each widget type the runner's factory makes, in the order its
// class appends them: a property moved, lost or added shows here as a changed row.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Properties/PropertyGroup.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Base/Widget.h"
#include "tests/support/Connections.h"
#include "tests/support/quendle/TestConfig.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{

// visualGroup compares the names of every property under the Visual group, in this order, with
// this list; it checks one type only, so this order is expected to hold for each type.
const QStringList kGeometry { "X", "Y", "Width", "Height", "Z", "Content Size Mode", "PixelAspect", "PositionLock" };

/// The top of a widget's list: the group of its place on the page, or the unit then that group.
QStringList Top(bool bound)
{
    // Expected passes true for every zunet_ and vsp_zunet_ type and false for the five plain
    // types, so only the bound types start with "Unit". For example, image gives Visual, Image,
    // Colour, Opacity.
    return bound ? QStringList { "Unit", "Visual" } : QStringList { "Visual" };
}

// The argument is the one label that differs between the two families, "Scene Number" or "Preset
// Number", and it sits between "PAFL Number" and "Mute Group". "Press", "Release" and "Source"
// each occur twice, so the check compares ordered label lists rather than sets.
QStringList ButtonList(const char* sceneLabel)
{
    return { "Radius", "Text", "Font", "Text Colour", "Off Colour", "Off Image", "On Colour", "On Image",
        "Press/Hold Time (ms)", "Function", "Channel Type", "Channel Number", "Dest Channel Type",
        "Dest Channel Number", "PAFL Number", sceneLabel, "Mute Group", "AMM Number", "Min Gain", "Max Gain",
        "Min = -inf", "Press", "Release", "Press", "Release", "FX Unit", "Source", "Source" };
}

// Unlike ButtonList, the scene or preset label here comes straight after "Function", not after
// "PAFL Number".
QStringList LedList(const char* sceneLabel)
{
    return { "Radius", "Text", "Font", "Text Colour", "Off Colour", "Off Image", "On Colour", "On Image", "Function",
        sceneLabel, "Channel Type", "Channel Number", "Dest Channel Type", "Dest Channel Number", "PAFL Number",
        "Mute Group", "AMM Number", "FX Unit", "Source", "Source" };
}

// Labels are compared exactly, so "Min = -Inf" here and "Min = -inf" in ButtonList are different
// strings.
const QStringList kFader { "Overlay Colour", "Text", "Font", "Text Colour", "Knob Colour", "Knob Image",
    "Background Image", "Show Scale", "Orientation", "Level Type", "Channel Type", "Channel Number",
    "Dest Channel Type", "Dest Channel Number", "Audio Taper", "Min Gain", "Max Gain", "Min = -Inf" };

// Differs from kFader only where "Control Type" takes the place of "Show Scale" and "Orientation".
const QStringList kRotary { "Overlay Colour", "Text", "Font", "Text Colour", "Knob Colour", "Knob Image",
    "Background Image", "Control Type", "Level Type", "Channel Type", "Channel Number", "Dest Channel Type",
    "Dest Channel Number", "Audio Taper", "Min Gain", "Max Gain", "Min = -Inf" };

// The second family's Selector Type is the widget's but is not listed.
const QStringList kSourceSelector { "Interface Type", "Source Selector", "Confirm Text", "Font", "Text Colour",
    "Confirm Button Style", "Arrow Style", "Arrow Alignment", "Background Image", "Background Colour",
    "Border Colour Mode", "Border Colour", "Item Colour", "Item Image", "Radius" };

// The shared head of the meter, gain-reduction meter and chromatic meter lists.
const QStringList kMeterBase { "Radius", "Text", "Font", "Text Colour" };

// After the meter head and its channel labels come six level and colour pairs, each level label
// followed by its colour.
QStringList ChromaticMeterList()
{
    QStringList list
        = kMeterBase + QStringList { "LED Image", "Channel Type", "Channel Number", "Source", "Meter Type" };
    return list
        + QStringList { "Upper Nominal Level", "Colour Upp Nom", "Nominal Level", "Colour Nom", "Lower Nominal Level",
              "Colour Low Nom", "Signal Present", "Colour Sig Pres", "Active 'Open Mic'", "Colour Active", "Inactive",
              "Colour Inactive" };
}

// Expected appends "Scene Number" or "Preset Number" to this list, depending on the family.
const QStringList kZUNetText { "Font", "Text Colour", "Background Colour", "Function", "Channel Colour", "Level Type",
    "Channel Type", "Channel Number", "Dest Channel Type", "Dest Channel Number" };

// Five fixed labels plus one per room. For example, room 3 adds "Room 3 Colour ", so the list has
// 21 entries.
QStringList RoomsList()
{
    // The colour labels end in a blank.
    QStringList list { "Room Labels", "Zone Labels", "Dividers", "Divider Size", "Border Colour " };
    for (int room = 1; room <= 16; ++room)
        list << QStringLiteral("Room %1 Colour ").arg(room);
    return list;
}

} // namespace

class tst_EditorLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyType_data();
    void everyType();
    void everyTypeHasARow();
    void visualGroup();

private:
    /// Each type the factory makes, with the top of its list.
    static QList<QPair<QString, QStringList>> Expected();
    /// The labels of the top of the widget's list; a group by its name.
    static QStringList Labels(const cWidget& widget)
    {
        // Only the root group's direct contents are read, so a group's members are not expanded
        // here. A property moved inside Visual changes visualGroup's result, not this one.
        QStringList labels;
        for (const cPropertyBase* item : widget.RootGroup()->Contents())
            labels << item->name();
        return labels;
    }

    // The widgets made in each row take mParent as their QObject parent; the config carries the
    // one unit that initTestCase inserts.
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
    std::unique_ptr<QObject> mParent;
};

void tst_EditorLists::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.53"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    // InsertNewUnit must report a non-negative result; otherwise every row would run without the
    // unit.
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
    mParent = std::make_unique<QObject>();
}

void tst_EditorLists::cleanupTestCase()
{
    // Torn down in the reverse order of creation: the parent object first, then the config that
    // owns the unit, then the application the config was built with.
    mParent.reset();
    mConfig.reset();
    mApplication.reset();
}

QList<QPair<QString, QStringList>> tst_EditorLists::Expected()
{
    QList<QPair<QString, QStringList>> rows;
    // Puts Top(bound) in front of the type's own labels. For example, row("text", false, …)
    // expects Visual followed by the six text labels.
    auto row = [&rows](const char* type, bool bound, const QStringList& own) {
        rows.append({ QString::fromLatin1(type), Top(bound) + own });
    };
    row("image", false, { "Image", "Colour", "Opacity" });
    // Seven fixed labels, then "Tab 1" to "Tab 10", give 17 labels after Visual.
    QStringList tabs { "Tab Position", "Font", "Colour Off", "Off Image", "Colour On", "On Image", "Number Of Tabs" };
    for (int tab = 1; tab <= 10; ++tab)
        tabs << QStringLiteral("Tab %1").arg(tab);
    row("tab_container", false, tabs);
    row("text", false, { "Radius", "Text", "Align", "Font", "Text Colour", "Background Colour" });
    row("rect", false, { "Radius", "Colour", "Colour Mode", "Gradient Style", "Gradient Start", "Gradient End" });
    row("datetime", false,
        { "Face Format", "Digital Time", "Analogue Time", "Date Format", "Custom Date Format", "Font", "Colour",
            "Background Colour", "Show Border", "Border Colour", "Radius" });
    row("zunet_button", true, ButtonList("Scene Number"));
    row("vsp_zunet_button", true,
        ButtonList("Preset Number")
            + QStringList { "Dest Channels", "Room A", "Room B", "Paused Image", "Paused Colour", "Track Number",
                "Playback Channel" });
    row("zunet_fader", true, kFader);
    row("vsp_zunet_fader", true, kFader);
    row("zunet_rotary", true, kRotary);
    row("vsp_zunet_rotary", true, kRotary);
    row("zunet_source_sel", true, kSourceSelector);
    row("vsp_zunet_source_sel", true, kSourceSelector);
    row("zunet_led", true, LedList("Scene Number"));
    row("vsp_zunet_led", true, LedList("Preset Number"));
    // The panel LED lists its own three labels before the full LED list.
    row("zunet_panel_led", true, QStringList { "On Colour", "Off Colour", "Mode" } + LedList("Scene Number"));
    row("vsp_zunet_panel_led", true, QStringList { "On Colour", "Off Colour", "Mode" } + LedList("Preset Number"));
    const QStringList meter = kMeterBase
        + QStringList { "Image", "Show Scale", "Orientation", "Channel Type", "Channel Number", "Source",
              "Meter Type" };
    row("zunet_meter", true, meter);
    row("vsp_zunet_meter", true, meter);
    const QStringList grMeter = kMeterBase
        + QStringList { "Image", "Show Scale", "Orientation", "Channel Type", "Channel Number", "Meter Type" };
    row("zunet_grmeter", true, grMeter);
    row("vsp_zunet_grmeter", true, grMeter);
    row("zunet_chrom_meter", true, ChromaticMeterList());
    row("vsp_zunet_chrom_meter", true, ChromaticMeterList());
    row("zunet_text", true, kZUNetText + QStringList { "Scene Number" });
    row("vsp_zunet_text", true, kZUNetText + QStringList { "Preset Number" });
    row("vsp_zunet_rooms", true, RoomsList());
    return rows;
}

void tst_EditorLists::everyType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("labels");
    // The type name is the row tag, so a failing row names the type.
    for (const auto& row : Expected())
        QTest::newRow(qPrintable(row.first)) << row.first << row.second;
}

// Made by the factory as a layout makes them (construction and `Init`); the editor shows the top of
// the list in this order, each property once.
void tst_EditorLists::everyType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, labels);
    // The unique_ptr deletes the widget when the row ends; id 7 is the same in every row.
    std::unique_ptr<cWidget> widget(cRunnerWidgetFactory::CreateWidget(type, 7, *mConfig, mParent.get()));
    QVERIFY(widget);
    // Type() must give back exactly the string the factory was asked for.
    QCOMPARE(widget->Type(), type);
    QCOMPARE(Labels(*widget), labels);
    // Each listed property is the widget's own, listed once.
    const QList<cProperty*> all = widget->AllProperties();
    // The set is smaller than the list only if some property pointer occurs twice, so this check
    // catches a property appended twice. Two properties with the same label, as in ButtonList,
    // still pass.
    QCOMPARE(QSet<cProperty*>(all.begin(), all.end()).size(), all.size());
    for (const cProperty* property : all)
        QCOMPARE(property->parent(), widget.get());
}

// A type added to the factory gets its row here.
void tst_EditorLists::everyTypeHasARow()
{
    QStringList rows;
    for (const auto& row : Expected())
        rows << row.first;
    // Both lists are sorted before comparing, so their order does not matter, but a type listed
    // twice in Expected still fails the comparison.
    QStringList types = cRunnerWidgetFactory::QmlFilesByType().keys();
    std::sort(rows.begin(), rows.end());
    std::sort(types.begin(), types.end());
    QCOMPARE(rows, types);
}

// Every type's place on the page, in the one order, under one group.
void tst_EditorLists::visualGroup()
{
    std::unique_ptr<cWidget> widget(
        cRunnerWidgetFactory::CreateWidget(QStringLiteral("zunet_led"), 8, *mConfig, mParent.get()));
    QStringList labels;
    for (const cProperty* property : widget->VisualGroup()->AllProperties())
        labels << property->name();
    QCOMPARE(labels, kGeometry);
}

QTEST_MAIN(tst_EditorLists)
#include "tst_editorlists.moc"
