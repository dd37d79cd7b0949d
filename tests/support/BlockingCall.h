#pragma once

#include "ZUNet/Core/HandOver.h"

#include <QMetaObject>
#include <QObject>

/// Runs `call` on `context`'s thread and waits for it: both ways the order Qt's blocking call makes
/// is told to the thread sanitizer.
template <typename F> void RunOnThreadOf(QObject& context, F call)
{
    QMetaObject::invokeMethod(&context, HandedOver([&context, &call] {
        call();
        HandOverRelease(&context);
    }),
        Qt::BlockingQueuedConnection);
    HandOverAcquire(&context);
}
