// Fakes for the list-model QML test: a list of named rows that the test changes from QML.

#include "Quendle/AppCommon/AppCommonQml.h"
#include "Quendle/ObjectListModel/QQmlObjectListModel.h"
#include "tests/support/QuickTestMain.h"

#include <QtQml>

class cFixtureRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)

public:
    // Stores the name given at construction; QML reads it through the read-only name property.
    explicit cFixtureRow(const QString& name)
        : mName(name)
    {
    }
    QString name() const { return mName; }
    void SetName(const QString& name)
    {
        // Emits nameChanged only when the text differs, so renaming a row to its current name
        // sends no notification.
        if (name != mName) {
            mName = name;
            Q_EMIT nameChanged();
        }
    }

Q_SIGNALS:
    void nameChanged();

private:
    QString mName;
};

class cListFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* model READ model CONSTANT)

public:
    QQmlObjectListModelBase* model() { return &mModel; }

    // Creates the row with no QObject parent and hands the pointer to the model at position idx.
    Q_INVOKABLE void insertRow(int idx, const QString& name) { mModel.insert(idx, new cFixtureRow(name)); }
    Q_INVOKABLE void rename(int idx, const QString& name)
    {
        // A null row from at() is skipped, so rename does nothing for it.
        if (cFixtureRow* row = mModel.at(idx))
            row->SetName(name);
    }

private:
    QQmlObjectListModel<cFixtureRow> mModel { this };
};

void RegisterQuickTestTypes(QQmlEngine*)
{
    Quendle::RegisterAppCommonQmlTypes();
    // Registers the app's shared QML types first, then makes the fixture creatable in QML as
    // ListFixture from module ZUQmlTest 1.0.
    qmlRegisterType<cListFixture>("ZUQmlTest", 1, 0, "ListFixture");
}

#include "qml_objectlistmodel.moc"
