/*
 * Tests QQmlObjectListModel with QtTest by filling models with cListItem objects and driving their
 * insert, move, remove, setData, ownership and JavaScript paths. Each step is checked against the
 * model signals caught by QSignalSpy. Roles come from the item type's properties in declaration
 * order from Qt::UserRole upward, so the tests reach them through kNameRole, kLevelRole and
 * kQuietRole. Most tests build their model with MakeModel, which attaches a fatal
 * QAbstractItemModelTester held by the fixture. cleanup releases that tester after each test
 * function.
 */
#include "Quendle/ObjectListModel/QQmlObjectListModel.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Test item with two properties that notify on change and one, quiet, that has no notify signal,
// so the model's reporting of both kinds can be checked.
class cListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(int quiet READ quiet WRITE setQuiet)

public:
    // Defaults to an empty name and no parent; a parentless item is adopted by the model on
    // append, as ownership shows.
    explicit cListItem(const QString& name = QString(), QObject* parent = nullptr)
        : QObject(parent)
        , mName(name)
    {
    }
    QString name() const { return mName; }
    int level() const { return mLevel; }
    int quiet() const { return mQuiet; }
    void setName(const QString& name)
    {
        // Setting the current value emits nothing, so spies count only real changes.
        if (name != mName) {
            mName = name;
            Q_EMIT nameChanged();
        }
    }
    void setLevel(int level)
    {
        // Same guard as setName: setLevel(0) on a fresh item is silent.
        if (level != mLevel) {
            mLevel = level;
            Q_EMIT levelChanged();
        }
    }
    // No signal here, so the model cannot learn of this change; propertyChangesShowAsDataChanged
    // relies on that.
    void setQuiet(int quiet) { mQuiet = quiet; }

Q_SIGNALS:
    void nameChanged();
    void levelChanged();

private:
    QString mName;
    int mLevel = 0;
    int mQuiet = 0;
};

// A QObject of another type: append ignores it, contains/indexOf do not find it, and a model of
// this type still gets the objectName role.
class cOtherItem : public QObject
{
    Q_OBJECT
};

// "index" is a name QML keeps for itself.
class cIndexedItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(int after READ after CONSTANT)
public:
    // Fixed values; only the property name "index" matters to
    // forbiddenRoleNameWarnsAndKeepsItsNumber.
    int index() const { return 0; }
    int after() const { return 1; }
};

using tModel = QQmlObjectListModel<cListItem>;

namespace
{
// Role of the first property of cListItem: after "objectName".
constexpr int kNameRole = Qt::UserRole + 2;
// Roles follow declaration order: qtObject at Qt::UserRole, objectName at +1, name +2, level +3,
// quiet +4.
constexpr int kLevelRole = Qt::UserRole + 3;
constexpr int kQuietRole = Qt::UserRole + 4;

// Collects the names in list order so a whole ordering can be checked in one QCOMPARE.
QStringList Names(const tModel& model)
{
    QStringList names;
    for (cListItem* item : model.toList())
        names << item->name();
    return names;
}
} // namespace

class tst_ObjectListModel : public QObject
{
    Q_OBJECT

private:
    // Every model of a test runs under the tester, which aborts on any broken model contract.
    std::unique_ptr<tModel> MakeModel(QStringList names = {})
    {
        auto model = std::make_unique<tModel>();
        // The tester is attached before any item goes in, so the insert signals of the initial
        // names are checked too; each call replaces the previous test's tester.
        mTester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Appended one at a time, so each name gives its own rowsInserted and countChanged.
        for (const QString& name : names)
            model->append(new cListItem(name));
        return model;
    }
    std::unique_ptr<QAbstractItemModelTester> mTester;

private Q_SLOTS:
    // Drops the tester after every test function so it does not carry over to the next one.
    void cleanup() { mTester.reset(); }

    void rolesFollowTheItemProperties()
    {
        auto model = MakeModel();
        const QHash<int, QByteArray> roles = model->roleNames();
        // The item itself sits at Qt::UserRole, ahead of every property role.
        QCOMPARE(roles.value(Qt::UserRole), QByteArray("qtObject"));
        QCOMPARE(roles.value(Qt::UserRole + 1), QByteArray("objectName"));
        QCOMPARE(roles.value(kNameRole), QByteArray("name"));
        QCOMPARE(roles.value(kLevelRole), QByteArray("level"));
        QCOMPARE(roles.value(kQuietRole), QByteArray("quiet"));
        // No display role is made unless a display property is named in the constructor, as
        // displayAndUidRoles does.
        QVERIFY(!roles.contains(Qt::DisplayRole));
        // 257 is Qt::UserRole + 1; the next line shows it also holds for a type with no properties
        // of its own.
        QCOMPARE(model->roleForName("objectName"), 257);
        QCOMPARE(model->roleForName("name"), kNameRole);
        // Lookup is case-sensitive and unknown names give -1.
        QCOMPARE(model->roleForName("Name"), -1);
        QCOMPARE(QQmlObjectListModel<cOtherItem>().roleForName("objectName"), 257);
    }

    void forbiddenRoleNameWarnsAndKeepsItsNumber()
    {
        // ignoreMessage makes the test fail if this exact warning is not printed.
        QTest::ignoreMessage(QtWarningMsg, "Can't have index as a role name in QQmlObjectListModel<cIndexedItem>");
        QQmlObjectListModel<cIndexedItem> model;
        QCOMPARE(model.roleForName("index"), -1);
        // "index" still takes Qt::UserRole + 2, so "after" lands at + 3 and the numbers stay those
        // of the declaration order.
        QCOMPARE(model.roleForName("after"), Qt::UserRole + 3);
        // Once per model made.
        QTest::ignoreMessage(QtWarningMsg, "Can't have index as a role name in QQmlObjectListModel<cIndexedItem>");
        // A second instance prints the warning again, so the role table is built per model, not
        // per type.
        QQmlObjectListModel<cIndexedItem> second;
        QCOMPARE(second.roleForName("after"), Qt::UserRole + 3);
    }

    void dataAndSetData()
    {
        auto model = MakeModel({ "a", "b" });
        const QModelIndex second = model->index(1, 0);
        QCOMPARE(model->data(second, kNameRole).toString(), QString("b"));
        // The qtObject role hands back the item pointer itself.
        QCOMPARE(model->data(second, Qt::UserRole).value<QObject*>(), model->get(1));
        QVERIFY(!model->data(second, Qt::DisplayRole).isValid());
        QVERIFY(!model->data(second, 9999).isValid());
        // Row 2 is past the two items, so the result is an invalid QVariant rather than an error.
        QVERIFY(!model->data(model->index(2, 0), kNameRole).isValid());

        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // The write goes through the item's property setter, so nameChanged fires.
        QVERIFY(model->setData(second, "B", kNameRole));
        QCOMPARE(model->toList().at(1)->name(), QString("B"));
        // The item's own signal reports it, once.
        QCOMPARE(changed.count(), 1);
        // The qtObject role, an unknown role and a row out of range all make setData return false.
        QVERIFY(!model->setData(second, QVariant(), Qt::UserRole));
        QVERIFY(!model->setData(second, 1, 9999));
        QVERIFY(!model->setData(model->index(5, 0), "x", kNameRole));
    }

    void insertsAnnounceRowsAndCount()
    {
        auto model = MakeModel();
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy count(model.get(), &QQmlObjectListModelBase::countChanged);

        model->insert(0, new cListItem("b"));
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries (parent, first, last); argument 1 is the first row, here 0.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(count.count(), 1);
        model->append(new cListItem("d"));
        model->prepend(new cListItem("a"));
        // The QObject* overload of insert takes an item of the right type like the typed one.
        model->insert(2, static_cast<QObject*>(new cListItem("c")));
        QCOMPARE(Names(*model), QStringList({ "a", "b", "c", "d" }));
        QCOMPARE(model->count(), 4);
        QCOMPARE(model->size(), 4);
        // Four single insertions, so four countChanged signals.
        QCOMPARE(count.count(), 4);

        inserted.clear();
        count.clear();
        // A null item, an item of another type and an insert at 9 with only four rows are all
        // ignored without any signal.
        model->append(static_cast<cListItem*>(nullptr));
        cOtherItem other;
        model->append(&other);
        // Parented to the model so this item, refused by insert, is still freed with it.
        model->insert(9, new cListItem("out of range", model.get()));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(count.count(), 0);
        QCOMPARE(model->count(), 4);
    }

    void anItemIsInTheListOnce()
    {
        auto model = MakeModel({ "a" });
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        cListItem* a = model->toList().first();
        // An item already in the list is ignored whether appended alone or inside a list.
        model->append(a);
        model->append(QList<cListItem*> { a });
        QCOMPARE(inserted.count(), 0);
        // One removal empties the list, so only one copy was ever held.
        model->remove(0);
        QCOMPARE(model->count(), 0);
    }

    void appendList()
    {
        auto model = MakeModel({ "a" });
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy count(model.get(), &QQmlObjectListModelBase::countChanged);
        // The null entry is skipped; the two real items arrive in one batch covering rows 1 to 2
        // with a single countChanged.
        model->append(QList<cListItem*> { new cListItem("b"), nullptr, new cListItem("c") });
        QCOMPARE(Names(*model), QStringList({ "a", "b", "c" }));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(count.count(), 1);
        // An empty list emits nothing.
        model->append(QList<cListItem*>());
        QCOMPARE(inserted.count(), 1);
    }

    void move_data()
    {
        QTest::addColumn<int>("idx");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("moved");
        const QStringList same { "A", "B", "C", "D" };
        // pos is the row before which the item lands, counted before it leaves: B from 1 to 3
        // lands before D, giving A C B D.
        QTest::newRow("down two") << 1 << 3 << QStringList({ "A", "C", "B", "D" }) << true;
        // D from 3 to 1 lands before B, giving A D B C.
        QTest::newRow("up two") << 3 << 1 << QStringList({ "A", "D", "B", "C" }) << true;
        // pos equal to the count moves the item after the last row.
        QTest::newRow("to the end") << 0 << 4 << QStringList({ "B", "C", "D", "A" }) << true;
        QTest::newRow("to the front") << 3 << 0 << QStringList({ "D", "A", "B", "C" }) << true;
        QTest::newRow("onto itself") << 2 << 2 << same << false;
        // Before its own successor: no move at all, and no unbalanced begin/end.
        QTest::newRow("before its successor") << 1 << 2 << same << false;
        // Same case as before its successor: 3 to 4 leaves D where it is.
        QTest::newRow("last before the end") << 3 << 4 << same << false;
        QTest::newRow("source out of range") << 4 << 0 << same << false;
        QTest::newRow("negative source") << -1 << 2 << same << false;
        // pos may equal the count of 4 but not exceed it.
        QTest::newRow("destination out of range") << 0 << 5 << same << false;
    }

    void move()
    {
        QFETCH(int, idx);
        QFETCH(int, pos);
        QFETCH(QStringList, expected);
        QFETCH(bool, moved);
        auto model = MakeModel({ "A", "B", "C", "D" });
        QSignalSpy aboutToMove(model.get(), &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy movedRows(model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy count(model.get(), &QQmlObjectListModelBase::countChanged);
        // move keeps the tester attached, so any unbalanced begin/end of a move aborts the test.
        model->move(idx, pos);
        QCOMPARE(Names(*model), expected);
        QCOMPARE(aboutToMove.count(), moved ? 1 : 0);
        QCOMPARE(movedRows.count(), moved ? 1 : 0);
        // A move never changes the count.
        QCOMPARE(count.count(), 0);
        // Still a working model afterwards.
        model->append(new cListItem("E"));
        QCOMPARE(model->count(), 5);
    }

    void removeAndClear()
    {
        auto model = MakeModel({ "a", "b", "c" });
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy count(model.get(), &QQmlObjectListModelBase::countChanged);

        // Out-of-range rows, an item not in the list and a null pointer are all no-ops.
        model->remove(5);
        model->remove(-1);
        cListItem stranger("x");
        model->remove(&stranger);
        model->remove(static_cast<QObject*>(nullptr));
        QCOMPARE(removed.count(), 0);
        QCOMPARE(count.count(), 0);

        // Removal by pointer finds the item's row first.
        model->remove(model->get(1));
        QCOMPARE(Names(*model), QStringList({ "a", "c" }));
        QCOMPARE(count.count(), 1);

        removed.clear();
        count.clear();
        model->append(new cListItem("d"));
        // Cleared again after the append so only clear's change is counted.
        count.clear();
        model->clear();
        QCOMPARE(removed.count(), 1);
        // clear drops "a", "c" and "d" as one batch of rows 0 to 2.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 2);
        QCOMPARE(count.count(), 1);
        QVERIFY(model->isEmpty());

        removed.clear();
        count.clear();
        // Clearing an empty model emits nothing.
        model->clear();
        QCOMPARE(removed.count(), 0);
        QCOMPARE(count.count(), 0);
    }

    void ownership()
    {
        auto model = MakeModel();
        QObject owner;
        // QPointer turns null once its item is deleted, which lets the test see deletion.
        QPointer<cListItem> adopted = new cListItem("adopted");
        QPointer<cListItem> foreign = new cListItem("foreign", &owner);
        model->append(adopted.data());
        model->append(foreign.data());
        // A parentless item is adopted by the model; an item with a parent keeps it.
        QCOMPARE(adopted->parent(), model.get());
        QCOMPARE(foreign->parent(), &owner);
        model->clear();
        // clear deletes adopted items later, through deferred deletion, so the item lives until
        // posted DeferredDelete events run.
        QVERIFY(!adopted.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(adopted.isNull());
        // An item owned elsewhere survives clear.
        QVERIFY(!foreign.isNull());
        // A removed item no longer reports to the model.
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        foreign->setName("changed");
        QCOMPARE(changed.count(), 0);
    }

    void propertyChangesShowAsDataChanged()
    {
        auto model = MakeModel({ "a", "b", "c" });
        cListItem* b = model->toList().at(1);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        b->setLevel(7);
        QCOMPARE(changed.count(), 1);
        // The range covers only the item's row and the roles only the changed property.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(1, 0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(1, 0));
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ kLevelRole }));
        // Without a notify signal the data changes silently.
        b->setQuiet(3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->data(model->index(1, 0), kQuietRole).toInt(), 3);
        // After a move the row follows the item.
        model->move(1, 0);
        changed.clear();
        b->setName("B");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 0));
    }

    void listenersThatComeLaterHearChanges_data()
    {
        QTest::addColumn<bool>("listenFirst");
        QTest::addColumn<int>("listeners");
        QTest::newRow("listener before the items") << true << 1;
        QTest::newRow("listener after the items") << false << 1;
        QTest::newRow("two listeners after the items") << false << 2;
    }

    void listenersThatComeLaterHearChanges()
    {
        QFETCH(bool, listenFirst);
        QFETCH(int, listeners);

        // No tester here: it would listen from the start.
        tModel model;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // Adds one dataChanged spy per listener, so several connections can be checked at once.
        auto listen = [&] {
            for (int i = 0; i < listeners; ++i)
                spies.push_back(std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::dataChanged));
        };
        if (listenFirst)
            listen();
        model.append(new cListItem("a"));
        model.append(new cListItem("b"));
        // Before any spy in the listen-after rows, so this change is not counted there.
        model.toList().at(0)->setLevel(1);
        if (!listenFirst)
            listen();
        model.append(new cListItem("c"));

        for (cListItem* item : model.toList())
            item->setLevel(item->level() + 2);
        for (const auto& spy : spies) {
            // With early listeners: one change to "a" plus three level changes makes 4; otherwise
            // only the three later ones, 3.
            QCOMPARE(spy->count(), listenFirst ? 4 : 3);
            // The loop's last change is to "c", row 2.
            QCOMPARE(spy->last().at(0).toModelIndex(), model.index(2, 0));
        }
        // Leaving the list still ends the reports.
        cListItem* b = model.toList().at(1);
        model.remove(1);
        b->setLevel(9);
        QCOMPARE(spies.front()->count(), listenFirst ? 4 : 3);
    }

    void displayAndUidRoles()
    {
        // The two "name" arguments make the name property back Qt::DisplayRole and serve as the
        // key for get(QString), as the checks below show.
        tModel model(nullptr, "name", "name");
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("display"));
        auto* a = new cListItem("a");
        model.append(a);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString("a"));
        QCOMPARE(model.get(QString("a")), a);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        a->setName("z");
        QCOMPARE(changed.count(), 1);
        // A change to the name reports both its own role and the display role it backs.
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ kNameRole, Qt::DisplayRole }));
        // Lookup by key follows the current name, and removal drops the item from the lookup.
        QCOMPARE(model.get(QString("a")), nullptr);
        QCOMPARE(model.get(QString("z")), a);
        model.remove(a);
        QCOMPARE(model.get(QString("z")), nullptr);
    }

    void emptyAccessorsAndArrays()
    {
        auto model = MakeModel();
        // Every accessor on an empty model gives nullptr rather than failing.
        QCOMPARE(model->getFirst(), nullptr);
        QCOMPARE(model->getLast(), nullptr);
        QCOMPARE(model->get(0), nullptr);
        QCOMPARE(model->get(QString("a")), nullptr);
        model->append(new cListItem("a"));
        model->append(new cListItem("b"));
        // Negative and past-the-end rows also give nullptr.
        QCOMPARE(model->get(-1), nullptr);
        QCOMPARE(model->get(2), nullptr);
        // getFirst and getLast return QObject*, hence the qobject_cast.
        QCOMPARE(qobject_cast<cListItem*>(model->getFirst())->name(), QString("a"));
        QCOMPARE(qobject_cast<cListItem*>(model->getLast())->name(), QString("b"));
        QVERIFY(model->contains(model->get(1)));
        QCOMPARE(model->indexOf(model->get(1)), 1);
        cOtherItem other;
        QVERIFY(!model->contains(&other));
        QCOMPARE(model->indexOf(&other), -1);

        // Each entry carries its own item type, as the typeName check shows, not a bare QObject*.
        const QVariantList array = model->toVarArray();
        QCOMPARE(array.count(), 2);
        QCOMPARE(array.at(1).value<cListItem*>(), model->toList().at(1));
        QCOMPARE(QByteArray(array.at(1).typeName()), QByteArray("cListItem*"));
    }

    void mapCallsTheFunctionForEveryItem()
    {
        QJSEngine engine;
        auto model = MakeModel({ "a", "b" });
        // Without C++ ownership the engine would own the parentless model wrapped by newQObject
        // below and could delete it.
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        engine.globalObject().setProperty("model", engine.newQObject(model.get()));
        // map calls the function once per item in list order, so the names join as "a,b".
        QJSValue result = engine.evaluate("var seen = []; model.map(function(item) { seen.push(item.name); }); "
                                          "seen.join(',')");
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), QString("a,b"));
        // The engine did not take the items.
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(model->count(), 2);
        QCOMPARE(model->toList().at(0)->name(), QString("a"));
    }
};

// Runs under a QCoreApplication, which the sendPostedEvents calls need.
QTEST_GUILESS_MAIN(tst_ObjectListModel)
#include "tst_objectlistmodel.moc"
