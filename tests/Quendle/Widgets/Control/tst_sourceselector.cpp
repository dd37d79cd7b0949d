// The source selector of both families on the real registry and system builder, the unit's source
// objects standing in as one local object: request keys, the per-source drivers and items that
// follow the number of sources, their links, names and colours, the current source written once,
// short and failed answers, attributes and demo mode.
#include "Quendle/AppCommon/SourceInfo.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Control/SourceSelectorWidgetTarvo.h"
#include "Quendle/Widgets/Control/SourceSelectorWidgetVespril.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "tests/support/Connections.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <memory>
#include <set>

namespace
{

using WidgetTest::WaitForBuilder;

/// The unit's source-selector objects as one object with enough parameters; counts what it is sent.
class cSourcesObject : public cNetObject
{
public:
    // Has 32 parameters, enough for the number and current source at 0 and 1, names from 2 and
    // colours from 12.
    explicit cSourcesObject(const char* name)
        : cNetObject(name, 32)
    {
    }
    ~cSourcesObject() override { Unregister(); }
    /// Counts the values sent to its parameters; link requests go to the object as a unit's do.
    void EntrypointMessage(cZUNetMessage& message) override
    {
        // Methods below PARAMETER_BASE are object requests such as links and go to the base class;
        // writes to parameters are only counted, never stored.
        if (message.mMethod < PARAMETER_BASE) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        ++mMessages;
    }
    /// Counts the links made with Sync, each asking for the parameter's value.
    void UpdateNewObject(UWORD, UWORD, UWORD, UWORD sourceMethod) override
    {
        // Turns the linked source method into a parameter index and ignores anything outside 0 to
        // 31 rather than index past the array.
        const int parameter = int(sourceMethod) - int(PARAMETER_BASE);
        if (parameter >= 0 && parameter < int(mSyncs.size()))
            ++mSyncs[std::size_t(parameter)];
    }
    int Syncs(int parameter) const { return mSyncs[std::size_t(parameter)]; }
    // Atomic, so the test reads the counts with load() while messages arrive.
    std::atomic<int> mMessages { 0 };
    std::array<std::atomic<int>, 32> mSyncs {};
};

// Builds the answer to the widget's name request in binding order: number of sources, current
// source, first name (2) and first colour (12). count cuts the list short for the short-answer
// tests.
cZUNetWidget::tNamesAndParameters Pairs(const cSourcesObject& unit, int count = 4)
{
    cZUNetWidget::tNamesAndParameters pairs;
    // Per-source parameters are the first name's and first colour's plus the source's index.
    const UWORD parameters[] = { PARAMETER_BASE, PARAMETER_BASE + 1, PARAMETER_BASE + 2, PARAMETER_BASE + 12 };
    for (int i = 0; i < count; ++i)
        pairs.emplace_back(unit.GetName(), parameters[i]);
    return pairs;
}

// Reads each item as "name/colour", so an item with neither set reads "/".
QStringList Names(const cZUNetSourceSelectorWidget& selector)
{
    QStringList names;
    for (int i = 0; i < selector.SourceList()->count(); ++i)
        names << selector.SourceList()->at(i)->sourceName() + '/' + selector.SourceList()->at(i)->sourceColour();
    return names;
}

} // namespace

class tst_SourceSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void requestKeys_data();
    void requestKeys();
    void sourcesFollowTheirNumber();
    void keptSourcesLinkedAgain();
    void twoSelectorsShareNoName();
    void currentSourceSentOnce();
    void answersThatCannotBind_data();
    void answersThatCannotBind();
    void attributes_data();
    void attributes();
    void demoMode();

private:
    // id also ends each per-source driver name, so two selectors can be given the same one.
    std::unique_ptr<cZUNetSourceSelectorWidget> Make(const QString& attributes, bool vespril = false, int id = 1);

    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_SourceSelector::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
}

void tst_SourceSelector::cleanupTestCase()
{
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetSourceSelectorWidget> tst_SourceSelector::Make(const QString& attributes, bool vespril, int id)
{
    // id is substituted first and then attributes, which the rows supply already quoted.
    const QString element = QStringLiteral("<Widget id=\"%1\" type=\"s\" %2/>").arg(id).arg(attributes);
    if (vespril)
        return WidgetTest::Make<cZUNetSourceSelectorWidgetVespril>(element, id, nullptr, *mConfig);
    return WidgetTest::Make<cZUNetSourceSelectorWidgetTarvo>(element, id, nullptr, *mConfig);
}

void tst_SourceSelector::requestKeys_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");

    // sourceNumber is 1-based and the key 0-based; with no attribute it is 1, giving sourcesel/0.
    QTest::newRow("first") << false << ""
                           << "sourcesel/0";
    QTest::newRow("last") << false << "sourceNumber=\"100\""
                          << "sourcesel/99";
    // 0 is kept on load, so the key carries -1; a non-number is read as 0 and gives the same.
    QTest::newRow("zero, stored as it is") << false << "sourceNumber=\"0\""
                                           << "sourcesel/-1";
    QTest::newRow("not a number") << false << "sourceNumber=\"two\""
                                  << "sourcesel/-1";
    QTest::newRow("second family, zone") << true << "sourceNumber=\"3\" selectorType=\"zone\""
                                         << "sourcesel/2";
    // An unknown selector type keeps the default source number.
    QTest::newRow("second family, unknown type") << true << "selectorType=\"room\""
                                                 << "sourcesel/0";
}

void tst_SourceSelector::requestKeys()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    auto selector = Make(attributes, vespril);
    QCOMPARE(QString::fromStdString(selector->RequestKey()), key);
    // The second family answers to two expressions and the first family to one.
    QCOMPARE(selector->GetAllObjectRequestRegExps().size(), std::size_t(vespril ? 2 : 1));
    QCOMPARE(selector->Type(), vespril ? QStringLiteral("vsp_zunet_source_sel") : QStringLiteral("zunet_source_sel"));
}

// 0 to 3 makes three driver pairs and three empty items, each pair linked; names and colours fill in;
// 5 to 2 keeps the first two items and their links; an equal count changes nothing.
void tst_SourceSelector::sourcesFollowTheirNumber()
{
    cSourcesObject unit("unit sources");
    auto selector = Make(QString());
    selector->SetOnline();
    // Binding all four pairs creates drivers for the number and the current source and links both,
    // before any source exists.
    selector->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    QVERIFY(selector->NumberOfSourcesDriver() && selector->CurrentSourceDriver());
    QCOMPARE(selector->Links().size(), std::size_t(2));
    QCOMPARE(selector->SourceList()->count(), 0);

    QSignalSpy inserted(selector->SourceList(), &QAbstractItemModel::rowsInserted);
    // 3 creates a name and a colour driver for each source, adds all three items in one row
    // insertion and adds six links.
    selector->NumberOfSourcesDriver()->SetValue(3);
    QCOMPARE(selector->SourceDriverCount(), 3);
    QCOMPARE(selector->SourceList()->count(), 3);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(selector->Links().size(), std::size_t(2 + 6));
    const QString first = QString::fromLatin1(selector->NameDriver(0)->GetName());
    // Per-source names end in the widget id, 1 here, after a number taken from a process-wide
    // counter.
    QVERIFY2(first.startsWith("zunet_source_sel source name ") && first.endsWith(" 1"), qPrintable(first));
    // Field 3 of the space-separated name is the counter's value.
    const int n = first.section(' ', 3, 3).toInt();
    // The colour driver of index 2 carries n + 2, so the counter advances once per source.
    QCOMPARE(QString::fromLatin1(selector->ColourDriver(2)->GetName()),
        QStringLiteral("zunet_source_sel source colour %1 1").arg(n + 2));
    // Parameters: the first name's plus the source's index, the first colour's likewise.
    const auto& links = selector->Links();
    // Exactly one link reads parameter 14, the third source's colour (12 + 2): one-way, with Sync
    // so the unit answers with its value.
    QCOMPARE(std::count_if(links.begin(), links.end(),
                 [](const cZUNetWidget::sLink& link) {
                     return link.mSourceParameter == PARAMETER_BASE + 14 && !link.mBidirect && link.mSync;
                 }),
        1);
    WaitForBuilder();
    QVERIFY(!selector->disabled());

    selector->NameDriver(0)->SetValue("TV");
    selector->ColourDriver(0)->SetValue(4);
    selector->ColourDriver(1)->SetValue(9);
    // Colour code 4 reads as blue and 9 as darkgrey; a colour or name never sent stays empty.
    QCOMPARE(Names(*selector), QStringList({ "TV/blue", "/darkgrey", "/" }));

    selector->NumberOfSourcesDriver()->SetValue(5);
    // Grown to five, then shrunk to two: the item at index 1 must be the same object.
    cSourceInfo* kept = selector->SourceList()->at(1);
    selector->NumberOfSourcesDriver()->SetValue(2);
    QCOMPARE(selector->SourceDriverCount(), 2);
    QCOMPARE(selector->SourceList()->at(1), kept);
    QCOMPARE(Names(*selector), QStringList({ "TV/blue", "/darkgrey" }));
    // The two fixed links plus one name and one colour link for each of the two sources.
    QCOMPARE(selector->Links().size(), std::size_t(2 + 4));
    WaitForBuilder();
    QVERIFY(!selector->disabled());
    selector->SetOffline();
    // Going offline drops the current source back to -1.
    QCOMPARE(selector->currentSourceIndex(), -1);
    WaitForBuilder();
}

// Whenever the number of sources changes, every source kept is linked again (its name and colour
// asked for afresh) after its old link is removed, names first, then colours; the unit ends with one
// link per parameter of the sources there are and none for those removed. Fewer sources empty the
// list and fill it again with the kept items.
void tst_SourceSelector::keptSourcesLinkedAgain()
{
    cSourcesObject unit("unit sources relinked");
    auto selector = Make(QString());
    selector->SetOnline();
    selector->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    selector->NumberOfSourcesDriver()->SetValue(2);
    WaitForBuilder();
    // Parameters of the unit object: 2 + i the names, 12 + i the colours.
    QCOMPARE(unit.Syncs(2), 1);
    QCOMPARE(unit.Syncs(13), 1);

    selector->NumberOfSourcesDriver()->SetValue(3);
    WaitForBuilder();
    // Growing to three relinks both kept sources, whose counts reach 2, and links the new one
    // once.
    QCOMPARE(unit.Syncs(2), 2);
    QCOMPARE(unit.Syncs(3), 2);
    QCOMPARE(unit.Syncs(13), 2);
    QCOMPARE(unit.Syncs(4), 1);
    QCOMPARE(unit.Syncs(14), 1);
    // Each old link is removed before its new one is made, so every parameter has exactly one link
    // at the unit.
    for (int parameter : { 2, 3, 4, 12, 13, 14 })
        QCOMPARE(int(WidgetTest::InformCount(unit, UWORD(parameter))), 1);
    QVERIFY(!selector->disabled());

    cSourceInfo* first = selector->SourceList()->at(0);
    QSignalSpy removed(selector->SourceList(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(selector->SourceList(), &QAbstractItemModel::rowsInserted);
    // Shrinking to one removes rows 0 to 2 in one step, then inserts row 0 again with the kept
    // item.
    selector->NumberOfSourcesDriver()->SetValue(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 0);
    QCOMPARE(selector->SourceList()->at(0), first);
    std::vector<int> parameters;
    for (const cZUNetWidget::sLink& link : selector->Links())
        parameters.push_back(link.mSourceParameter - PARAMETER_BASE);
    // The links left are the number (0), the current source (1), and the one name (2) and its
    // colour (12).
    QCOMPARE(parameters, std::vector<int>({ 0, 1, 2, 12 }));
    WaitForBuilder();
    // The kept source was relinked a third time.
    QCOMPARE(unit.Syncs(2), 3);
    QCOMPARE(unit.Syncs(12), 3);
    QCOMPARE(int(WidgetTest::InformCount(unit, 2)), 1);
    QCOMPARE(int(WidgetTest::InformCount(unit, 12)), 1);
    // The removed sources' links are gone from the unit.
    for (int parameter : { 3, 4, 13, 14 })
        QCOMPARE(int(WidgetTest::InformCount(unit, UWORD(parameter))), 0);

    // An equal count links nothing again.
    selector->NumberOfSourcesDriver()->SetValue(1);
    WaitForBuilder();
    QCOMPARE(unit.Syncs(2), 3);
    QVERIFY(!selector->disabled());
    selector->SetOffline();
    WaitForBuilder();
    // Going offline removes the remaining links from the unit as well.
    for (int parameter : { 0, 1, 2, 12 })
        QCOMPARE(int(WidgetTest::InformCount(unit, UWORD(parameter))), 0);
}

// Per-source driver names come from one counter for the whole process.
void tst_SourceSelector::twoSelectorsShareNoName()
{
    cSourcesObject unit("unit sources two");
    // Both selectors get id 7, so their driver names can differ only through the counter.
    auto one = Make(QString(), false, 7);
    auto two = Make(QString(), false, 7);
    std::set<std::string> names;
    for (auto* selector : { one.get(), two.get() }) {
        selector->SetOnline();
        selector->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
        selector->NumberOfSourcesDriver()->SetValue(2);
        for (int i = 0; i < 2; ++i) {
            names.insert(selector->NameDriver(i)->GetName());
            names.insert(selector->ColourDriver(i)->GetName());
        }
        names.insert(selector->NumberOfSourcesDriver()->GetName());
        names.insert(selector->CurrentSourceDriver()->GetName());
    }
    // 2 × (2 names + 2 colours + number + current) = 12 distinct names.
    QCOMPARE(names.size(), std::size_t(12));
    one->SetOffline();
    two->SetOffline();
    WaitForBuilder();
}

// Without a driver nothing is written; with one, a choice reaches the unit once, and only a change.
void tst_SourceSelector::currentSourceSentOnce()
{
    cSourcesObject unit("unit sources current");
    auto selector = Make(QString());
    // Before binding there is no current-source driver, so writing the property changes nothing.
    QCOMPARE(selector->currentSourceIndex(), -1);
    selector->setProperty("currentSourceIndex", 2);
    QCOMPARE(selector->currentSourceIndex(), -1);
    selector->SetOnline();
    selector->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    WaitForBuilder();
    // Once bound, the index reads 0 from the linked current-source parameter.
    QCOMPARE(selector->currentSourceIndex(), 0);
    QSignalSpy changed(selector.get(), &cZUNetSourceSelectorWidget::currentSourceIndexChanged);
    const int before = unit.mMessages;
    // The repeated 2 is no change, and 300 and -1 are out of range and turned away, so only the
    // first write counts.
    selector->setProperty("currentSourceIndex", 2);
    selector->setProperty("currentSourceIndex", 2);
    selector->setProperty("currentSourceIndex", 300);
    selector->setProperty("currentSourceIndex", -1);
    QCOMPARE(selector->currentSourceIndex(), 2);
    QCOMPARE(changed.count(), 1);
    // One write reaches the unit; the wait after it checks that no second write arrives late.
    QTRY_COMPARE(unit.mMessages.load(), before + 1);
    QTest::qWait(20);
    QCOMPARE(unit.mMessages.load(), before + 1);
    selector->SetOffline();
    WaitForBuilder();
}

void tst_SourceSelector::answersThatCannotBind_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pairs");

    // Status 2 is the failed answer; the other rows succeed but carry fewer than four pairs.
    QTest::newRow("failed") << 2 << 4;
    QTest::newRow("three pairs") << 0 << 3;
    QTest::newRow("one pair") << 0 << 1;
    QTest::newRow("none") << 0 << 0;
}

// A failed answer, or one without all four pairs, disables the widget and empties its list (no read
// past the answer's end), whatever it held before.
void tst_SourceSelector::answersThatCannotBind()
{
    QFETCH(int, status);
    QFETCH(int, pairs);
    cSourcesObject unit("unit sources short");
    auto selector = Make(QString());
    selector->SetOnline();
    selector->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    // Three sources are in place first, so the bad answer must clear a filled state.
    selector->NumberOfSourcesDriver()->SetValue(3);
    selector->NetObjectNamesAndParametersReceived(Quendle::eRequestNameParamStatusCode(status), Pairs(unit, pairs));
    QVERIFY(selector->disabled());
    QVERIFY(!selector->NumberOfSourcesDriver() && !selector->CurrentSourceDriver());
    QCOMPARE(selector->SourceList()->count(), 0);
    QCOMPARE(selector->SourceDriverCount(), 0);
    QVERIFY(selector->Links().empty());
    QCOMPARE(selector->currentSourceIndex(), -1);
    // The stored names and parameters are cleared too.
    QVERIFY(selector->NamesAndParameters().empty());
    selector->SetOffline();
    WaitForBuilder();
}

void tst_SourceSelector::attributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("arrowStyle");
    QTest::addColumn<bool>("swipeBox");
    QTest::addColumn<bool>("customBackground");

    QTest::newRow("defaults") << "" << 0 << true << false;
    // "on" shows the arrows, style 0 as by default; "no" hides them, style 2.
    QTest::newRow("arrows shown") << "showArrows=\"on\"" << 0 << true << false;
    QTest::newRow("arrows hidden") << "showArrows=\"no\"" << 2 << true << false;
    // showArrows and arrowStyle both set the style, and whichever comes later in the element wins.
    QTest::newRow("later style wins") << "showArrows=\"on\" arrowStyle=\"contrast\"" << 1 << true << false;
    QTest::newRow("later arrows win") << "arrowStyle=\"contrast\" showArrows=\"on\"" << 0 << true << false;
    // Unknown codes fall back to the defaults.
    QTest::newRow("unknown codes") << "arrowStyle=\"fancy\" controlType=\"wheel\"" << 0 << true << false;
    // Only the combobox control type turns the swipe box off, and the confirm text and item colour
    // settings swap visibility with it.
    QTest::newRow("combo box") << "controlType=\"combobox\"" << 0 << false << false;
    // The default background image counts as no custom background; any other resource turns it on.
    QTest::newRow("default background") << "offImageResourceId=\"default_source_selector_background_0\"" << 0 << true
                                        << false;
    QTest::newRow("own background") << "offImageResourceId=\"panel_3\"" << 0 << true << true;
}

void tst_SourceSelector::attributes()
{
    QFETCH(QString, attributes);
    QFETCH(int, arrowStyle);
    QFETCH(bool, swipeBox);
    QFETCH(bool, customBackground);
    auto selector = Make(attributes);
    QCOMPARE(selector->arrowStyleComboIndex(), arrowStyle);
    QCOMPARE(selector->isSwipeBox(), swipeBox);
    QCOMPARE(selector->useCustomBackground(), customBackground);
    QCOMPARE(selector->mConfirmText.visible(), swipeBox);
    QCOMPARE(selector->mItemColour.visible(), !swipeBox);
    QVERIFY(WidgetTest::RoundTripDifferences(*selector, *Make(QString())).isEmpty());
}

void tst_SourceSelector::demoMode()
{
    auto selector = Make(QString(), true);
    // Demo mode fills four named, coloured sources with no unit behind them and leaves no current
    // source.
    selector->SetWidgetToDemoMode();
    QCOMPARE(Names(*selector), QStringList({ "TV/blue", "CD/cyan", "Stream/yellow", "Mic/red" }));
    QCOMPARE(selector->currentSourceIndex(), -1);
}

QTEST_MAIN(tst_SourceSelector)
#include "tst_sourceselector.moc"
