#pragma once

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>

class QSGGeometry;
class cFramePacer;

/// One flat-coloured shape drawn by the scene graph: the part of a rectangle, corners optionally
/// rounded, between the top edge and a cut line `clipHeight` below it (with `invertY`, between the
/// bottom edge and a cut line `clipHeight` above it). Meters lay it over their bar to cover what lies
/// beyond the level. `clipHeight` follows `currentDb` within `minDb`..`maxDb` (1/256 dB steps), and
/// `currentDb` can follow a widget's `value` (dB) times `levelScale`. Under the OpenGL scene graph the
/// shape is a flat-coloured triangle strip; under the software adaptation, which draws no custom
/// geometry, the same shape is painted as a polygon. A new cut line is drawn through the window's
/// cFramePacer: not while the render thread draws a frame, but after it.
class cMeterClipItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(float radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool invertY READ invertY WRITE setInvertY NOTIFY invertYChanged)
    Q_PROPERTY(float clipHeight READ clipHeight WRITE setClipHeight NOTIFY clipHeightChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int minDb READ minDb WRITE setMinDb NOTIFY minDbChanged)
    Q_PROPERTY(int maxDb READ maxDb WRITE setMaxDb NOTIFY maxDbChanged)
    Q_PROPERTY(int currentDb READ currentDb WRITE setCurrentDb NOTIFY currentDbChanged)
    Q_PROPERTY(QObject* widget READ widget WRITE setWidget NOTIFY widgetChanged)
    Q_PROPERTY(float levelScale READ levelScale WRITE setLevelScale NOTIFY levelScaleChanged)

public:
    /// Closest the corner polygon keeps to the true arc (pixels).
    static constexpr double kArcTolerance = 0.2;
    /// Corners whose limited radius is below this are drawn square: the corner formula has no
    /// answer there, and the rounding would not show.
    static constexpr double kMinRadius = 0.1;
    /// Segments per quarter circle at most, however large the corner.
    static constexpr int kMaxCornerSegments = 64;

    explicit cMeterClipItem(QQuickItem* parent = nullptr);
    ~cMeterClipItem() override;

    float radius() const { return mRadius; }
    bool invertY() const { return mInvertY; }
    float clipHeight() const { return mClipHeight; }
    QColor color() const { return mColor; }
    int minDb() const { return mMinDb; }
    int maxDb() const { return mMaxDb; }
    int currentDb() const { return mCurrentDb; }
    QObject* widget() const { return mWidget.data(); }
    float levelScale() const { return mLevelScale; }

    /// Negative and not-a-number radii become 0.
    void setRadius(float radius);
    void setInvertY(bool invertY);
    /// Stored as given; the geometry reads a value that is not a number as 0.
    void setClipHeight(float clipHeight);
    void setColor(const QColor& color);
    /// The limits do not move the cut line until the level or the height changes.
    void setMinDb(int minDb);
    void setMaxDb(int maxDb);
    void setCurrentDb(int currentDb);
    /// The widget whose `value` the level follows; null leaves the level where it is. The item holds
    /// it guarded: QML items may outlive their widget for a turn of the event loop.
    void setWidget(QObject* widget);
    void setLevelScale(float levelScale);

    /// The cut line for a level: `height` x the share of the range above the level, within
    /// 0..`height`; 0 when that is not a number.
    static float ClipHeightFor(int currentDb, int minDb, int maxDb, float height);
    /// Segments per quarter circle for a corner of limited radius `limitedRadius`; 0 for a square
    /// corner (radius below kMinRadius or not a number).
    static int CornerSegments(double limitedRadius);
    /// Refills `geometry` from the item's size and properties.
    void RecalculateGeometry(QSGGeometry* geometry);
    bool GeometryDirty() const { return mGeometryDirty; }
    /// Whether a new cut line waits for the frame being drawn to be presented.
    bool LevelHeld() const;

Q_SIGNALS:
    void radiusChanged();
    void invertYChanged();
    void clipHeightChanged();
    void colorChanged();
    void minDbChanged();
    void maxDbChanged();
    void currentDbChanged();
    void widgetChanged();
    void levelScaleChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private Q_SLOTS:
    void SetGeometryDirty();
    void SetHeightDirty();
    void SetLevelDirty();
    void ReadWidgetLevel();

private:
    void UpdateClipHeight();
    /// The node of the software adaptation: the shape painted within the item's bounds.
    QSGNode* UpdatePaintedNode(QSGNode* oldNode);

    float mRadius = 0;
    bool mInvertY = false;
    float mClipHeight = 0;
    QColor mColor { Qt::white };
    int mMinDb = -7680;
    int mMaxDb = 4608;
    int mCurrentDb = 0;
    float mLevelScale = 256;
    QPointer<QObject> mWidget;
    QMetaObject::Connection mWidgetConnection;
    /// The pacer of the window the item was last drawn through; guarded, as it goes with its window.
    QPointer<cFramePacer> mPacer;
    bool mGeometryDirty = true;
};
