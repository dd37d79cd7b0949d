#pragma once

#include "ZUNet/Core/HandOver.h"

#include <QList>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QVariant>

#include <type_traits>

/// A signal spy for a signal emitted on another thread (the syscall thread, a connection's or the
/// lost-comms thread). QSignalSpy records on the emitting thread while the test reads its list on
/// its own, with no lock between them; here an emission from another thread is queued to the spy's
/// thread and recorded there, one on the spy's thread at once, as QSignalSpy does.
class cThreadSignalSpy : public QObject, public QList<QList<QVariant>>
{
public:
    template <typename Sender, typename Object, typename... Args>
    cThreadSignalSpy(const Sender* sender, void (Object::*signal)(Args...))
    {
        // The arguments are copied on the emitting thread and handed over to this one as a call the
        // thread sanitizer sees handed over: a queued connection's copies are made and read inside
        // Qt, whose locks it cannot see.
        connect(
            sender, signal, this,
            [this](Args... args) {
                QList<QVariant> row { QVariant::fromValue(std::decay_t<Args>(args))... };
                if (QThread::currentThread() == thread())
                    append(row);
                else
                    QMetaObject::invokeMethod(this, HandedOver([this, row] { append(row); }), Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }

    /// True once a further emission was recorded within `timeout` milliseconds.
    bool wait(int timeout = 5000)
    {
        const int before = size();
        return QTest::qWaitFor([this, before] { return size() > before; }, timeout);
    }
};
