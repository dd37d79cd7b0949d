#include "Common/Qt/ThreadController.h"

#include "ZUNet/Core/HandOver.h"

cThreadWorker::cThreadWorker()
    : QObject(nullptr)
{
}

void cThreadWorker::InitOnThread() { }

cThreadController::cThreadController(QThread::Priority priority)
    : QObject(nullptr)
    , mPriority(priority)
{
}

cThreadController::~cThreadController()
{
    // Qt's quit and wait order the worker's last run against this thread; the sanitizer learns it here.
    HandOverRelease(&mThread);
    mThread.quit();
    mThread.wait();
    HandOverAcquire(&mThread);
}

void cThreadController::SetThreadWorkerAndStartThread(cThreadWorker* worker)
{
    worker->moveToThread(&mThread);
    connect(&mThread, &QThread::started, worker, &cThreadWorker::InitOnThread);
    // Deleted on its thread as that ends, after what the controller did before it quit.
    connect(
        &mThread, &QThread::finished, &mThread,
        [this, worker] {
            HandOverAcquire(&mThread);
            delete worker;
            HandOverRelease(&mThread);
        },
        Qt::DirectConnection);
    mThread.start(mPriority);
}
