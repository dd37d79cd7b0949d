/*
 * Drives a separate unit program from a test and watches both of its output streams. cUnitProcess
 * splits standard output into lines that WaitForLine and Command poll for. The unit answers "unit:
 * ready" after start and "unit: done <command>" after each command line written to its standard
 * input, and closing that input asks it to stop. The owned cPeerErrors forwards standard error as
 * it arrives, looks for sanitizer reports and sanitizer exit codes, and fails the running test
 * function at most once.
 */
#include "tests/support/UnitProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <signal.h>

#ifndef ZUNET_TEST_UNIT
#define ZUNET_TEST_UNIT ""
#endif

namespace
{
// The first line of every report of AddressSanitizer, LeakSanitizer, ThreadSanitizer and
// UndefinedBehaviorSanitizer.
const char* const kReportMarks[]
    = { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer", ": runtime error: " };
// Exit codes of a sanitizer that stopped the process: AddressSanitizer and UndefinedBehaviorSanitizer
// (1 is too common to tell), LeakSanitizer alone, ThreadSanitizer.
constexpr int kSanitizerExitCodes[] = { 23, 66 };
} // namespace

cPeerErrors::cPeerErrors(QProcess& process, const QString& name)
    : mProcess(process)
    , mName(name)
{
    // Separate channels keep standard error out of the standard output that cUnitProcess splits
    // into reply lines.
    mProcess.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&mProcess, &QProcess::readyReadStandardError, this, &cPeerErrors::Read);
    connect(&mProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &cPeerErrors::Finished);
}

void cPeerErrors::Read()
{
    const QByteArray data = mProcess.readAllStandardError();
    if (data.isEmpty())
        return;
    std::fwrite(data.constData(), 1, size_t(data.size()), stderr);
    std::fflush(stderr);
    // An unfinished line waits in mPartial, so a mark split across two reads is still found once
    // its line is complete.
    mPartial += data;
    int end;
    while ((end = mPartial.indexOf('\n')) >= 0) {
        const QByteArray line = mPartial.left(end);
        mPartial.remove(0, end + 1);
        for (const char* mark : kReportMarks) {
            if (line.contains(mark))
                mReported = true;
        }
    }
    // mReported stays set, so each later read calls Fail again; mFailed inside Fail keeps that to
    // one failure.
    if (mReported)
        Fail(QStringLiteral("sanitizer report"));
}

void cPeerErrors::Finished(int exitCode, QProcess::ExitStatus status)
{
    // Drains what standard error still holds before the exit is judged, so a report printed just
    // before exiting is seen.
    Read();
    for (int code : kSanitizerExitCodes) {
        if (status == QProcess::NormalExit && exitCode == code) {
            mReported = true;
            Fail(QStringLiteral("exit code %1 of a sanitizer").arg(code));
        }
    }
}

void cPeerErrors::Fail(const QString& why)
{
    // Outside a test function the report itself, in the test's output, fails the test (CTest).
    if (mFailed || !QTest::currentTestFunction())
        return;
    mFailed = true;
    const QByteArray message = QStringLiteral("%1 in %2 (see its standard error above)").arg(why, mName).toUtf8();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

bool cPeerErrors::Check()
{
    Read();
    return !mReported;
}

// mErrors is declared after mProgram and mProcess, so both exist before its constructor connects
// to the process and takes the program's file name.
cUnitProcess::cUnitProcess(const QString& program)
    : mProgram(program.isEmpty() ? QStringLiteral(ZUNET_TEST_UNIT) : program)
    , mErrors(mProcess, QFileInfo(mProgram).fileName())
{
    connect(&mProcess, &QProcess::readyReadStandardOutput, this, &cUnitProcess::ReadOutput);
}

cUnitProcess::~cUnitProcess()
{
    if (IsRunning())
        Kill();
    mErrors.Check();
}

bool cUnitProcess::Start(const QStringList& arguments, int timeoutMs)
{
    mLines.clear();
    mPartial.clear();
    mProcess.start(mProgram, arguments);
    if (!mProcess.waitForStarted(timeoutMs))
        return false;
    return WaitForLine(QStringLiteral("unit: ready"), 1, timeoutMs);
}

void cUnitProcess::ReadOutput()
{
    mPartial += mProcess.readAllStandardOutput();
    int end;
    while ((end = mPartial.indexOf('\n')) >= 0) {
        mLines.append(QString::fromUtf8(mPartial.left(end)));
        mPartial.remove(0, end + 1);
    }
}

int cUnitProcess::CountLines(const QString& fragment) const
{
    int n = 0;
    for (const QString& line : mLines)
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

bool cUnitProcess::WaitForLine(const QString& fragment, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (CountLines(fragment) < count) {
        // A finished process with nothing left unread cannot produce the line, so the wait ends
        // early; the count is taken once more in case the last wait read it.
        if (timer.elapsed() > timeoutMs || (!IsRunning() && mProcess.bytesAvailable() == 0))
            return CountLines(fragment) >= count;
        // qWait runs the event loop, which delivers readyReadStandardOutput to ReadOutput; without
        // it mLines would not grow here.
        QTest::qWait(5);
    }
    return true;
}

bool cUnitProcess::Command(const QString& line, int timeoutMs)
{
    const QString done = QStringLiteral("unit: done ") + line;
    // Counting earlier replies to the same text makes a repeated command wait for a new reply: a
    // second "x" finds before = 1 and waits for 2.
    const int before = CountLines(done);
    mProcess.write(line.toUtf8() + '\n');
    return WaitForLine(done, before + 1, timeoutMs);
}

void cUnitProcess::Signal(int signalNumber)
{
    // A process that is not running has processId 0, and kill with pid 0 would signal this test's
    // own process group.
    if (IsRunning())
        ::kill(pid_t(mProcess.processId()), signalNumber);
}

bool cUnitProcess::Freeze(int timeoutMs)
{
    if (!IsRunning())
        return false;
    Signal(SIGSTOP);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(Pid());
    auto allStopped = [&tasks] {
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString& thread : threads) {
            QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // "pid (name) S ...": the state follows the name's closing parenthesis.
            const QByteArray line = stat.readAll();
            // The last parenthesis is used because the name may itself contain one; in "123 (unit)
            // T 1 ..." the state T (stopped) sits two characters after it.
            const int close = line.lastIndexOf(')');
            if (close < 0 || close + 2 >= line.size() || line[close + 2] != 'T')
                return false;
        }
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    while (!allStopped()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

bool cUnitProcess::Stop(int timeoutMs)
{
    if (!IsRunning())
        return true;
    // End of standard input is the unit's request to shut down in order.
    mProcess.closeWriteChannel();
    QElapsedTimer timer;
    timer.start();
    while (IsRunning() && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    ReadOutput();
    const bool clean = mErrors.Check();
    // Clean only when no sanitizer reported and the unit exited by itself, not by signal or
    // time-out, with exit code 0.
    return clean && !IsRunning() && mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0;
}

void cUnitProcess::Kill()
{
    if (!IsRunning())
        return;
    // SIGKILL ends a stopped process too; a SIGCONT first would let it run on for a moment and
    // answer what waited for it.
    mProcess.kill();
    mProcess.waitForFinished(5000);
    ReadOutput();
}
