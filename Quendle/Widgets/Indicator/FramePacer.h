#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>

class QQuickItem;
class QQuickWindow;

/// Holds back, while a window's render thread draws a frame, what would make the GUI thread wait
/// for it, and lets it go once that frame is presented. In Qt's threaded render loop the GUI
/// thread's next synchronisation waits until the render thread has drawn the frame before (tens of
/// milliseconds under a software rasteriser); a level marking its meter dirty mid-frame thus held
/// the GUI thread, and whatever came meanwhile (a control's change, a press), for the rest of that
/// frame. Let go after the frame, the synchronisation finds the render thread idle, and takes every
/// change that came meanwhile. The streaming indicators (meters' levels) hold their repaints here;
/// by default the window's synchronisations are held too, whatever asked for them. Where the GUI
/// thread draws itself (the basic render loops) nothing is held. GUI thread only, but for what the
/// render thread tells it through the window's signals.
class cFramePacer : public QObject
{
    Q_OBJECT

public:
    /// Longest a repaint is held when no frame is presented (a frame abandoned, a window hidden
    /// mid-frame): about three frames, so a level is late at worst, never lost.
    static constexpr int kHoldLimitMs = 50;

    /// The window's pacer, made with its first paced item and deleted with the window; null without
    /// a window.
    static cFramePacer* Of(QQuickWindow* window);

    QQuickWindow* Window() const { return mWindow; }

    /// What a pacer holds while its window's render thread draws.
    enum class ePacing {
        /// Nothing: every repaint at once, as before there was pacing.
        Off,
        /// The paced items' repaints.
        Levels,
        /// Those, and every synchronisation of the window asked for meanwhile (a control's change
        /// included): it is asked for again once the frame is presented, so the GUI thread never
        /// waits in one for the render thread. A control's change is drawn in the frame after the
        /// one being drawn, as before (its synchronisation waited for that frame's end then), a few
        /// milliseconds later at most (the window takes a request that long after it is made).
        Window,
    };
    /// For every pacer; for benchmarks that measure what each saves in the same run.
    static void SetPacing(ePacing pacing);
    static ePacing Pacing();
    /// Sets the pacing named "off", "levels" or "window"; false, changing nothing, for any other.
    static bool SetPacingNamed(const QByteArray& name);
    /// Whether the window's synchronisation waits for the frame being drawn to be presented.
    bool HoldsSync() const { return mSyncHeld; }

    /// Repaints `item` (an item of this window) now when the render thread draws nothing or the
    /// window is not shown, otherwise once the frame it draws is presented.
    void Update(QQuickItem* item);
    /// Drops `item`'s held repaint: the item goes away or moves to another window.
    void Forget(QQuickItem* item);
    /// Whether `item`'s repaint is held.
    bool Holds(QQuickItem* item) const { return mHeld.contains(item); }
    int HeldCount() const { return int(mHeld.size()); }
    /// Whether, as far as this pacer knows, the render thread is drawing a frame now.
    bool Drawing() const { return mDrawing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit cFramePacer(QQuickWindow* window);
    /// Repaints every held item, unless another frame is being drawn already.
    void Release();
    void ReleaseAll();

    QQuickWindow* mWindow;
    /// Set by the render thread as it starts drawing, cleared once it has presented.
    std::atomic<bool> mDrawing { false };
    /// Whether anything is held: the render thread asks for a release only then. Both flags are
    /// sequentially consistent: of a presentation and a first hold at the same moment, one sees
    /// the other.
    std::atomic<bool> mHolding { false };
    /// Items forget themselves as they go, so an address here is always a live item.
    QSet<QQuickItem*> mHeld;
    /// A synchronisation of the window was asked for while a frame was drawn.
    bool mSyncHeld = false;
    QTimer mHoldLimit;
};
