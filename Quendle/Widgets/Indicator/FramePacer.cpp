#include "Quendle/Widgets/Indicator/FramePacer.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

namespace
{

const QString kPacerName = QStringLiteral("framePacer");
bool gPacing = true;

} // namespace

void cFramePacer::SetPacing(bool on)
{
    gPacing = on;
}

bool cFramePacer::Pacing()
{
    return gPacing;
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
    // On the render thread in Qt's threaded loop, on this one in the basic loop: whichever draws.
    connect(
        window, &QQuickWindow::beforeRendering, this, [this] { mDrawing = true; }, Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            mDrawing = false;
            if (mHolding)
                QMetaObject::invokeMethod(this, &cFramePacer::Release, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void cFramePacer::Update(QQuickItem* item)
{
    if (!item)
        return;
    if (!gPacing || !Drawing() || !mWindow->isExposed()) {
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
}
