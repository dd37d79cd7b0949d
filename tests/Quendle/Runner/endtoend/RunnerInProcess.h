#pragma once

// The runner program entry run whole in the test's process, with a scenario played inside its
// event loop once the window and the network exist, and what a scenario needs to act as a person
// does: find the window's items and the views of the shown layout's widgets, read QML expressions,
// click, type, sign in, and record what a view shows over time.
// The program's application object is a QGuiApplication: include this before anything that brings
// QtWidgets, with QT_WIDGETS_LIB undefined (see tst_runner_endtoend.cpp). A test that includes it
// lists it among its sources, for the recorder's meta-object.

#include "Quendle/Runner/ApplicationMain.h"
#include "tests/support/FindIn.h"

#include <QGuiApplication>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

#include <functional>

/// Every value one property of a view item takes, in order, from when it is made.
class cShownValues : public QObject
{
    Q_OBJECT
public:
    cShownValues(QObject* item, const char* property)
        : mItem(item)
        , mProperty(property)
    {
        const QMetaProperty meta = item->metaObject()->property(item->metaObject()->indexOfProperty(property));
        connect(item, meta.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("Record()")));
    }
    QVariantList mSeen;

    /// The values seen, for a failure message.
    QString Text() const
    {
        QStringList values;
        for (const QVariant& value : mSeen)
            values << value.toString();
        return values.join(QLatin1Char(' '));
    }

public Q_SLOTS:
    void Record() { mSeen.append(mItem->property(mProperty)); }

private:
    QObject* mItem;
    const char* mProperty;
};

class cRunnerInProcess
{
public:
    /// Network steps on a loaded machine: discovery, probes, sign-in, download, retries every 2 s.
    static constexpr int kSlow = 40000;

    /// Once, before the first run: settings under `configHome`, drawing without OpenGL, the hook
    /// that starts each run's scenario.
    static void Prepare(const QString& configHome)
    {
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        qputenv("QT_QUICK_BACKEND", "software");
        qAddPreRoutine(&cRunnerInProcess::QueueScenario);
    }

    /// Settings as a person's earlier run left them: the licence accepted, nothing else.
    static void ClearSettings()
    {
        QSettings settings(QStringLiteral("Quendle Audio"), QStringLiteral("Quendle App"));
        settings.clear();
        settings.setValue(QStringLiteral("EU"), true);
    }

    /// The program entry as the executable runs it, with `scenario` run inside its event loop; the
    /// program ends after it as a person ends it. Fails the test when it does not end cleanly.
    void Run(const std::function<void()>& scenario)
    {
        Scenario() = [this, scenario] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (auto* quick = qobject_cast<QQuickWindow*>(window))
                    mWindow = quick;
            }
            QVERIFY(mWindow);
            scenario();
        };
        QByteArray program("quendle_runner");
        char* argv[] = { program.data(), nullptr };
        int argc = 1;
        const int result = Quendle::RunApplication(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
        mWindow = nullptr;
        QVERIFY(!Scenario());
        QCOMPARE(result, 0);
    }

    QQuickWindow* Window() const { return mWindow; }

    QObject* Find(const QString& name) const { return FindIn(mWindow, name); }

    /// A QML expression in the scope of the window's root file: its ids and `_application`.
    QVariant Eval(const QString& expression) const { return EvalIn(mWindow, expression); }
    /// A QML expression in the scope of `object`.
    static QVariant EvalIn(QObject* object, const QString& expression)
    {
        QQmlExpression evaluated(qmlContext(object), object, expression);
        const QVariant value = evaluated.evaluate();
        if (evaluated.hasError())
            qWarning("%s: %s", qPrintable(expression), qPrintable(evaluated.error().toString()));
        return value;
    }

    /// The view item of the shown layout's widget `id`, once made (in a tab too).
    QQuickItem* WidgetView(int id) const
    {
        return qobject_cast<QQuickItem*>(
            Eval(QStringLiteral("contentPage.dynamicallyCreatedLandscapeItems.filter(function (item) {"
                                " return item && item.cppWidget && item.cppWidget.widgetId === %1; })[0] || null")
                     .arg(id))
                .value<QObject*>());
    }
    /// The widget a view shows.
    static QObject* WidgetOf(QObject* view) { return view->property("cppWidget").value<QObject*>(); }
    bool InState(const QString& state) const { return Eval(state + QStringLiteral(".active")).toBool(); }
    bool AllUnitsUp() const
    {
        return Eval(QStringLiteral("_application.currentConfig.connectionInterface.allUnitsConnectedAndAuthenticated"))
            .toBool();
    }

    /// The scene position of a point of `item`, given as fractions of its size.
    static QPoint At(const QQuickItem* item, qreal xFraction = 0.5, qreal yFraction = 0.5)
    {
        return item->mapToScene(QPointF(item->width() * xFraction, item->height() * yFraction)).toPoint();
    }

    void Click(QObject* object, qreal xFraction = 0.5)
    {
        auto* item = qobject_cast<QQuickItem*>(object);
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->isEnabled());
        QTest::mouseClick(mWindow, Qt::LeftButton, Qt::NoModifier, At(item, xFraction));
    }

    void Type(QObject* field, const QString& text)
    {
        QVERIFY(field);
        field->setProperty("text", QString());
        Click(field);
        QTRY_VERIFY(qobject_cast<QQuickItem*>(field)->hasActiveFocus());
        for (const QChar character : text)
            QTest::keyClick(mWindow, character.toLatin1());
        QCOMPARE(field->property("text").toString(), text);
    }

    /// The unit picker's row showing `name`, once it is drawn.
    QQuickItem* UnitRow(const QString& name) const
    {
        QObject* list = Find(QStringLiteral("unitList"));
        if (!list)
            return nullptr;
        const int count = list->property("count").toInt();
        for (int row = 0; row < count; ++row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
            const QObject* unit = item ? item->property("unit").value<QObject*>() : nullptr;
            if (unit && unit->property("name").toString() == name)
                return item;
        }
        return nullptr;
    }

    /// Picks the unit found on the network under `unitName` as `user` from its user list, types
    /// the password and connects.
    void SignIn(const QString& unitName, const QString& user, const QString& password)
    {
        QTRY_VERIFY_WITH_TIMEOUT(InState(QStringLiteral("loginPageOpen")), kSlow);
        QQuickItem* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = UnitRow(unitName)) != nullptr, kSlow);
        Click(row, 0.3);
        // The box is made when the unit's users first come.
        QObject* combo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (combo = Find(QStringLiteral("userCombo"))) != nullptr && combo->property("visible").toBool(), kSlow);
        const int index
            = Eval(QStringLiteral("_application.foundUnitsManager.selectedUnitUserList.indexOf('%1')").arg(user))
                  .toInt();
        QVERIFY(index >= 0);
        combo->setProperty("currentIndex", index);
        QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index)));
        QCOMPARE(Find(QStringLiteral("usernameField"))->property("text").toString(), user);
        QTRY_VERIFY(Find(QStringLiteral("passwordField"))->property("visible").toBool());
        Type(Find(QStringLiteral("passwordField")), password);
        Click(Find(QStringLiteral("connectButton")));
    }

private:
    static std::function<void()>& Scenario()
    {
        static std::function<void()> scenario;
        return scenario;
    }

    /// Runs from every application object's constructor: the scenario starts once the event loop
    /// does, and the program ends after it.
    static void QueueScenario()
    {
        if (!Scenario())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                const std::function<void()> scenario = std::move(Scenario());
                Scenario() = nullptr;
                scenario();
                for (QWindow* window : QGuiApplication::topLevelWindows())
                    window->close();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }

    QQuickWindow* mWindow = nullptr;
};
