#pragma once

#include "ZUNet/Core/HandOver.h"

#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThreadPool>

#include <type_traits>
#include <utility>

/// One call on a thread pool, as QtConcurrent::run makes it, whose start the thread sanitizer
/// sees: the task is written here and read on the pool's thread, handed over through the pool's
/// queue under Qt's own lock. A waiter that finds it not started yet runs it itself, as with
/// QtConcurrent. What the call wrote is seen by a thread that waits for it with WaitForPool or
/// PoolResult, which tell the sanitizer too; the key is the result store every copy of the future
/// shares.
template <typename R, typename F> class cPoolTask final : public QRunnable
{
public:
    cPoolTask(QThreadPool& pool, F call)
        : mCall(std::move(call))
    {
        mInterface.setThreadPool(&pool);
        mInterface.setRunnable(this);
        mInterface.reportStarted();
    }

    QFuture<R> Future() { return mInterface.future(); }

    void run() override
    {
        HandOverAcquire(this);
        if (!mInterface.isCanceled()) {
            if constexpr (std::is_void_v<R>) {
                mCall();
            } else {
                const R result = mCall();
                HandOverRelease(&mInterface.resultStoreBase());
                mInterface.reportResult(result);
            }
        }
        HandOverRelease(&mInterface.resultStoreBase());
        mInterface.reportFinished();
    }

private:
    QFutureInterface<R> mInterface;
    F mCall;
};

template <typename F> QFuture<std::invoke_result_t<F&>> RunOnPool(QThreadPool& pool, F call)
{
    auto* task = new cPoolTask<std::invoke_result_t<F&>, F>(pool, std::move(call));
    QFuture<std::invoke_result_t<F&>> future = task->Future();
    HandOverRelease(task);
    pool.start(task);
    return future;
}

/// Waits until the call of `future` ended; this thread then sees what it wrote.
template <typename R> void WaitForPool(QFuture<R> future)
{
    future.waitForFinished();
    HandOverAcquire(&future.d.resultStoreBase());
}

/// The result of `future`, waiting for it; this thread then sees what the call wrote.
template <typename R> R PoolResult(QFuture<R> future)
{
    R result = future.result();
    HandOverAcquire(&future.d.resultStoreBase());
    return result;
}
