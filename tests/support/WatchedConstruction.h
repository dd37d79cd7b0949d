#pragma once

#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/RegistryRouter.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

/// Records, from another thread, whether the poll lock stays held from before the object is
/// registered until its most derived constructor has ended, as whoever makes the object leaves it
/// to the type. The most derived class here is the test's, built the way the product's are: `T`
/// takes its `cBuiltUnderPollLock` last. `seen` becomes 2 when the watcher got the lock only after
/// the whole construction, 1 during it, 0 when the object was not registered.
template <typename T> class cWatchedConstruction : public T
{
public:
    template <typename... Args>
    cWatchedConstruction(std::thread& watcher, std::atomic<int>& seen, Args&&... args)
        : cWatchedConstruction(sLocked(), cBuiltUnderPollLock(), watcher, seen, std::forward<Args>(args)...)
    {
    }

private:
    struct sLocked {
    };
    template <typename... Args>
    cWatchedConstruction(
        sLocked, const cBuiltUnderPollLock& lock, std::thread& watcher, std::atomic<int>& seen, Args&&... args)
        : T(std::forward<Args>(args)..., lock)
    {
        // Registered now: the syscall thread could dispatch to it from here on.
        const bool registered = gRegistryRouter->GetHandle(this->GetName()) == this->GetHandle();
        watcher = std::thread([this, &seen, registered] {
            cPollLocker locker;
            seen = registered ? (mBodyEnded.load() ? 2 : 1) : 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mBodyEnded = true;
    }

    std::atomic<bool> mBodyEnded { false };
};
