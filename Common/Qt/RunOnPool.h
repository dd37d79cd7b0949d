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
/// QtConcurrent. What the call writes for the waiter is the caller's to hand over.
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
                mInterface.reportResult(result);
            }
        }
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
