#pragma once

// Marks the points where Qt hands data from one thread to another with locks and queues the thread
// sanitizer cannot see (Qt is built without it): a call or event posted to an object's thread, a
// result handed back from a thread pool, a thread joined with QThread::wait. The thread that hands
// over calls HandOverRelease(key) before it posts or ends, the thread that takes over calls
// HandOverAcquire(key) once it runs; the key is any address both know (the object, the watcher).
// Without the thread sanitizer both compile to nothing.

#if defined(__SANITIZE_THREAD__)
#define ZUNET_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUNET_TSAN 1
#endif
#endif

#ifdef ZUNET_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

/// What this thread wrote so far is seen by the thread that next calls HandOverAcquire(key).
inline void HandOverRelease(const void* key)
{
#ifdef ZUNET_TSAN
    __tsan_release(const_cast<void*>(key));
#else
    (void)key;
#endif
}

/// This thread sees what was written before every HandOverRelease(key) so far.
inline void HandOverAcquire(const void* key)
{
#ifdef ZUNET_TSAN
    __tsan_acquire(const_cast<void*>(key));
#else
    (void)key;
#endif
}

/// Both ends at once, for code that Qt runs on two threads in turn and never at the same time (an
/// item's setters on the GUI thread, its paint-node update on the render thread while the GUI
/// thread waits): sees what the other side handed over at `key`, hands over what it wrote as the
/// scope ends.
class cHandOverScope
{
public:
    explicit cHandOverScope(const void* key)
        : mKey(key)
    {
        HandOverAcquire(mKey);
    }
    ~cHandOverScope() { HandOverRelease(mKey); }
    cHandOverScope(const cHandOverScope&) = delete;
    cHandOverScope& operator=(const cHandOverScope&) = delete;

private:
    const void* mKey;
};

#include <utility>

/// A callable handed to another thread through Qt (QMetaObject::invokeMethod, QtConcurrent::run):
/// the copy Qt stores is the last thing this thread writes before Qt queues it, so each copy
/// releases at its own address and the call acquires there first.
template <typename F> class cHandedOver
{
public:
    explicit cHandedOver(F call)
        : mCall(std::move(call))
    {
        HandOverRelease(this);
    }
    cHandedOver(const cHandedOver& other)
        : mCall(other.mCall)
    {
        HandOverRelease(this);
    }
    cHandedOver(cHandedOver&& other)
        : mCall(std::move(other.mCall))
    {
        HandOverRelease(this);
    }
    cHandedOver& operator=(const cHandedOver&) = delete;
    cHandedOver& operator=(cHandedOver&&) = delete;
    /// Also where Qt drops a call it never made (its object went first).
    ~cHandedOver() { HandOverAcquire(this); }

    decltype(auto) operator()()
    {
        HandOverAcquire(this);
        return mCall();
    }

private:
    F mCall;
};

template <typename F> cHandedOver<F> HandedOver(F call)
{
    return cHandedOver<F>(std::move(call));
}
