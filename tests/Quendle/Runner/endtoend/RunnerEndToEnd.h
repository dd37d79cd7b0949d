#pragma once

// What the end-to-end tests of the shown layouts share: a home for the runner's settings, the runner
// in this process, the unit program it signs in to with a stored layout, and the QML warnings counted
// per test function. A test class derives from QObject and from this, and calls the four fixture
// steps from its own initTestCase, cleanupTestCase, init and cleanup.

#include "tests/Quendle/Runner/endtoend/RunnerInProcess.h"
#include "tests/support/QmlWarnings.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/quendle/QuendleUnit.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class cRunnerEndToEnd
{
protected:
    static inline const QString kUnitName = QStringLiteral("e2e.unit");
    static inline const QString kFindString = QStringLiteral("Frell Find");

    void InitTestCase()
    {
        ZU_REQUIRE_PRIVATE_TEST_NETWORK();
        QVERIFY(mConfigHome.isValid());
        cRunnerInProcess::Prepare(mConfigHome.path());
        mQmlWarnings = std::make_unique<cQmlWarningCounter>();
    }
    void CleanupTestCase() { mQmlWarnings.reset(); }
    void Init()
    {
        cRunnerInProcess::ClearSettings();
        mQmlWarnings->Reset();
    }
    void Cleanup()
    {
        mUnit.reset();
        QCOMPARE(mQmlWarnings->Count(), 0);
    }

    /// Starts the unit program, found by discovery, with `layout` stored and `description`'s objects.
    bool StartUnit(const QString& layout, const QJsonObject& description)
    {
        mUnit = std::make_unique<cQuendleUnit>();
        return mUnit->Start(QStringLiteral("0.0.0.0"), layout,
            QStringList { "--announce", kFindString, "--unit-name", kUnitName }, description);
    }

    /// Signs in as the user would and waits for the content page and for the view of each of `ids`
    /// to be there with its widget enabled.
    void SignInAndShow(const std::vector<int>& ids)
    {
        mRunner.SignIn(kUnitName, QStringLiteral("Alice"), QStringLiteral("wonder"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(mRunner.InState(QStringLiteral("contentPageOpen")), cRunnerInProcess::kSlow);
        for (int id : ids) {
            QQuickItem* view = nullptr;
            QTRY_VERIFY2_WITH_TIMEOUT(
                (view = mRunner.WidgetView(id)) != nullptr, qPrintable(QString::number(id)), cRunnerInProcess::kSlow);
            QTRY_VERIFY2_WITH_TIMEOUT(!cRunnerInProcess::WidgetOf(view)->property("disabled").toBool(),
                qPrintable(QString::number(id)), cRunnerInProcess::kSlow);
        }
    }

    QTemporaryDir mConfigHome;
    cRunnerInProcess mRunner;
    std::unique_ptr<cQuendleUnit> mUnit;
    std::unique_ptr<cQmlWarningCounter> mQmlWarnings;
};
