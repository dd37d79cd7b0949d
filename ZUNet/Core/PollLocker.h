#pragma once

#include "ZUNet/Core/Syscall.h"

/// Holds the registry's poll lock for a scope: registrations, links and sends from threads other
/// than the syscall thread go under it.
class cPollLocker
{
public:
    cPollLocker() { SyscallMessagesPollLock(); }
    ~cPollLocker() { SyscallMessagesPollUnLock(); }
    cPollLocker(const cPollLocker&) = delete;
    cPollLocker& operator=(const cPollLocker&) = delete;
};

/// Holds the poll lock while a net object is built: its base registers it, and from then on the
/// syscall thread may dispatch to it, so nothing may reach it before its most derived constructor
/// has ended. A class that takes one as its constructor's last, defaulted argument is built so
/// whoever makes it: the argument is made in the maker's expression before any base, and goes
/// only at that expression's end. A base that requires one from its derived classes makes each
/// of them pass theirs on.
class cBuiltUnderPollLock
{
public:
    cBuiltUnderPollLock() { SyscallMessagesPollLock(); }
    ~cBuiltUnderPollLock() { SyscallMessagesPollUnLock(); }
    cBuiltUnderPollLock(const cBuiltUnderPollLock&) = delete;
    cBuiltUnderPollLock& operator=(const cBuiltUnderPollLock&) = delete;
};
