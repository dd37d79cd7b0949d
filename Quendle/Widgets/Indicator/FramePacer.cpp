#include "Quendle/Widgets/Indicator/FramePacer.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <utility>

namespace
{

const QString kPacerName = QStringLiteral("framePacer");
cFramePacer::ePacing gPacing = cFramePacer::ePacing::Window;

} // namespace

void cFramePacer::SetPacing(ePacing pacing)
{
    gPacing = pacing;
}

cFramePacer::ePacing cFramePacer::Pacing()
{
    return gPacing;
}

bool cFramePacer::SetPacingNamed(const QByteArray& name)
{
    for (const auto& [text, pacing] : { std::pair<const char*, ePacing> { "off", ePacing::Off },
             { "levels", ePacing::Levels }, { "window", ePacing::Window } }) {
        if (name == text) {
            gPacing = pacing;
            return true;
        }
    }
    return false;
}

cFramePacer* cFramePacer::Of(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    auto* pacer = window->findChild<cFramePacer*>(kPacerName, Qt::FindDirectChildrenOnly);
    return pacer ? pacer : new cFramePacer(window);
}

cFramePacer::cFramePacer(QQuickWindow* window)
    : QObject(window)
    , mWindow(window)
{
    setObjectName(kPacerName);
    mHoldLimit.setSingleShot(true);
    mHoldLimit.setInterval(kHoldLimitMs);
    // Past the limit the frame is taken as ended: a grab, for one, draws without presenting.
    connect(&mHoldLimit, &QTimer::timeout, this, [this] {
        mDrawing = false;
        ReleaseAll();
    });
    // Only a render thread of its own draws while this thread goes on: where this thread draws
    // (the basic loops), nothing is held.
    connect(
        window, &QQuickWindow::beforeRendering, this,
        [this] {
            if (QThread::currentThread() != thread())
                mDrawing = true;
        },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            mDrawing = false;
            if (mHolding)
                QMetaObject::invokeMethod(this, &cFramePacer::Release, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // The window's synchronisation starts from its update request.
    window->installEventFilter(this);
}

bool cFramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest || watched != mWindow || gPacing != ePacing::Window || !Drawing()
        || !mWindow->isExposed())
        return QObject::eventFilter(watched, event);
    mSyncHeld = true;
    if (!mHolding) {
        mHolding = true;
        mHoldLimit.start();
        // As for a held item: the frame may have ended before the render thread saw the hold.
        if (!Drawing()) {
            ReleaseAll();
            return true;
        }
    }
    return true;
}

void cFramePacer::Update(QQuickItem* item)
{
    if (!item)
        return;
    if (gPacing == ePacing::Off || !Drawing() || !mWindow->isExposed()) {
        item->update();
        return;
    }
    mHeld.insert(item);
    if (mHolding)
        return;
    mHolding = true;
    mHoldLimit.start();
    // The frame may have been presented since it was asked, before the render thread could see
    // anything held: then nothing else would release it.
    if (!Drawing())
        ReleaseAll();
}

void cFramePacer::Forget(QQuickItem* item)
{
    mHeld.remove(item);
}

void cFramePacer::Release()
{
    // Another frame began before this thread came to it: that frame's end releases them.
    if (Drawing())
        return;
    ReleaseAll();
}

void cFramePacer::ReleaseAll()
{
    mHoldLimit.stop();
    mHolding = false;
    const QSet<QQuickItem*> held = std::exchange(mHeld, {});
    for (QQuickItem* item : held)
        item->update();
    // Asked for again, not made here: the window takes a request a few milliseconds on, with
    // whatever else came by then (levels that arrived during a long frame); one it has pending
    // already stands for it, so no second synchronisation follows with nothing to draw (after
    // which the render thread would sleep out the rest of a display frame).
    if (std::exchange(mSyncHeld, false))
        mWindow->requestUpdate();
}
