#include "Quendle/Widgets/Indicator/MeterClipItem.h"

#include "Quendle/Widgets/Indicator/FramePacer.h"

#include "ZUNet/Core/HandOver.h"
#include "ZUNet/Core/Trace.h"

#include <QMetaProperty>
#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

/// The shape painted by the software adaptation, which repaints only the bounds of what changed:
/// a level repaints one meter, not the window.
class cPaintedClipNode : public QSGRenderNode
{
public:
    explicit cPaintedClipNode(QQuickWindow* window)
        : mWindow(window)
    {
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return mBounds; }

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            mWindow->rendererInterface()->getResource(mWindow, QSGRendererInterface::PainterResource));
        if (!painter || mShape.isEmpty())
            return;
        const QRegion* clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setPen(Qt::NoPen);
        painter->setBrush(mColor);
        painter->drawPolygon(mShape);
    }

    /// The outline of a strip of left and right points, row by row: down the left side, up the right.
    void SetShape(const QSGGeometry& strip, const QRectF& bounds)
    {
        const QSGGeometry::Point2D* v = strip.vertexDataAsPoint2D();
        const int rows = strip.vertexCount() / 2;
        mShape.clear();
        mShape.reserve(2 * rows);
        for (int row = 0; row < rows; ++row)
            mShape << QPointF(v[2 * row].x, v[2 * row].y);
        for (int row = rows - 1; row >= 0; --row)
            mShape << QPointF(v[2 * row + 1].x, v[2 * row + 1].y);
        // A cut line past the edge is drawn as given; the bounds take it in. An item of no finite
        // size has no shape.
        mBounds = mShape.isEmpty() ? QRectF() : bounds.united(mShape.boundingRect());
    }

    QColor mColor;

private:
    QQuickWindow* mWindow;
    QPolygonF mShape;
    QRectF mBounds;
};

} // namespace

cMeterClipItem::cMeterClipItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(QQuickItem::ItemHasContents);
    connect(this, &QQuickItem::widthChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &QQuickItem::heightChanged, this, &cMeterClipItem::SetHeightDirty);
    connect(this, &cMeterClipItem::radiusChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &cMeterClipItem::invertYChanged, this, &cMeterClipItem::SetGeometryDirty);
    // A level comes many times a second: it waits for the frame being drawn.
    connect(this, &cMeterClipItem::clipHeightChanged, this, &cMeterClipItem::SetLevelDirty);
    // The render thread reads what the GUI thread writes while Qt holds the GUI thread in the scene
    // graph's sync; the sanitizer learns that order at this item's address.
    HandOverRelease(this);
}

cMeterClipItem::~cMeterClipItem()
{
    if (cFramePacer* pacer = mPacer.data())
        pacer->Forget(this);
}

bool cMeterClipItem::LevelHeld() const
{
    cFramePacer* pacer = mPacer.data();
    return pacer && pacer->Holds(const_cast<cMeterClipItem*>(this));
}

void cMeterClipItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    // A repaint held for the old window is made in the new one as the item enters it.
    if (change == ItemSceneChange) {
        if (cFramePacer* pacer = mPacer.data())
            pacer->Forget(this);
        mPacer = nullptr;
    }
    QQuickItem::itemChange(change, value);
}

void cMeterClipItem::setRadius(float radius)
{
    const cHandOverScope sync(this);
    if (!(radius > 0))
        radius = 0;
    if (radius == mRadius)
        return;
    mRadius = radius;
    Q_EMIT radiusChanged();
}

void cMeterClipItem::setInvertY(bool invertY)
{
    const cHandOverScope sync(this);
    if (invertY == mInvertY)
        return;
    mInvertY = invertY;
    Q_EMIT invertYChanged();
}

void cMeterClipItem::setClipHeight(float clipHeight)
{
    const cHandOverScope sync(this);
    // Not-a-number never equals itself: keep it from notifying on every write.
    if (clipHeight == mClipHeight || (std::isnan(clipHeight) && std::isnan(mClipHeight)))
        return;
    mClipHeight = clipHeight;
    Q_EMIT clipHeightChanged();
}

void cMeterClipItem::setColor(const QColor& color)
{
    const cHandOverScope sync(this);
    if (color == mColor)
        return;
    mColor = color;
    Q_EMIT colorChanged();
    update();
}

void cMeterClipItem::setMinDb(int minDb)
{
    if (minDb == mMinDb)
        return;
    mMinDb = minDb;
    Q_EMIT minDbChanged();
}

void cMeterClipItem::setMaxDb(int maxDb)
{
    if (maxDb == mMaxDb)
        return;
    mMaxDb = maxDb;
    Q_EMIT maxDbChanged();
}

void cMeterClipItem::setCurrentDb(int currentDb)
{
    if (currentDb == mCurrentDb)
        return;
    mCurrentDb = currentDb;
    Q_EMIT currentDbChanged();
    UpdateClipHeight();
}

void cMeterClipItem::setWidget(QObject* widget)
{
    if (widget == mWidget.data())
        return;
    QObject::disconnect(mWidgetConnection);
    mWidgetConnection = {};
    mWidget = widget;
    if (widget) {
        const QMetaObject* meta = widget->metaObject();
        const int valueIndex = meta->indexOfProperty("value");
        if (valueIndex >= 0 && meta->property(valueIndex).hasNotifySignal()) {
            const int slotIndex = staticMetaObject.indexOfSlot("ReadWidgetLevel()");
            mWidgetConnection = QObject::connect(
                widget, meta->property(valueIndex).notifySignal(), this, staticMetaObject.method(slotIndex));
        }
    }
    Q_EMIT widgetChanged();
    ReadWidgetLevel();
}

void cMeterClipItem::setLevelScale(float levelScale)
{
    if (levelScale == mLevelScale || std::isnan(levelScale))
        return;
    mLevelScale = levelScale;
    Q_EMIT levelScaleChanged();
    ReadWidgetLevel();
}

void cMeterClipItem::ReadWidgetLevel()
{
    QObject* widget = mWidget.data();
    if (!widget)
        return;
    const QVariant value = widget->property("value");
    bool ok = false;
    const double level = value.toDouble(&ok) * double(mLevelScale);
    if (!ok || std::isnan(level))
        return;
    // Far beyond any meter's range, and still an int.
    constexpr double kBound = 1e9;
    setCurrentDb(int(std::lround(std::clamp(level, -kBound, kBound))));
}

float cMeterClipItem::ClipHeightFor(int currentDb, int minDb, int maxDb, float height)
{
    // Differences of any two ints fit 64 bits; the division is float, so equal limits give an
    // infinity or not-a-number rather than a trap.
    const float above = float(std::int64_t(currentDb) - minDb);
    const float range = float(std::int64_t(maxDb) - minDb);
    const float share = 1.0f - above / range;
    float clip = share * height;
    if (std::isnan(clip))
        return 0;
    clip = std::max(clip, 0.0f);
    return std::min(clip, height);
}

void cMeterClipItem::UpdateClipHeight()
{
    setClipHeight(ClipHeightFor(mCurrentDb, mMinDb, mMaxDb, float(height())));
}

void cMeterClipItem::SetGeometryDirty()
{
    const cHandOverScope sync(this);
    mGeometryDirty = true;
    update();
}

void cMeterClipItem::SetLevelDirty()
{
    {
        const cHandOverScope sync(this);
        mGeometryDirty = true;
    }
    QQuickWindow* shownIn = window();
    cFramePacer* pacer = mPacer.data();
    if (!shownIn) {
        update();
        return;
    }
    if (!pacer) {
        pacer = cFramePacer::Of(shownIn);
        mPacer = pacer;
    }
    pacer->Update(this);
}

void cMeterClipItem::SetHeightDirty()
{
    UpdateClipHeight();
    SetGeometryDirty();
}

int cMeterClipItem::CornerSegments(double limitedRadius)
{
    if (!(limitedRadius >= kMinRadius))
        return 0;
    // The polygon's sagitta over a segment of angle t is a(1 - cos(t / 2)); keeping it within the
    // tolerance gives t <= 2 acos(1 - tolerance / a). Near 1 the cosine is flat, so for large corners
    // the count is bounded rather than left to round to infinity.
    const double cosine = std::max(-1.0, 1.0 - kArcTolerance / limitedRadius);
    const double angle = std::acos(cosine);
    if (!(angle > 0))
        return kMaxCornerSegments;
    const double segments = std::ceil(M_PI / (4.0 * angle));
    if (!(segments <= kMaxCornerSegments))
        return kMaxCornerSegments;
    return std::max(1, int(segments));
}

void cMeterClipItem::RecalculateGeometry(QSGGeometry* geometry)
{
    mGeometryDirty = false;
    if (!geometry)
        return;
    const double w = width();
    const double h = height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        geometry->allocate(0);
        return;
    }
    // A cut line beyond the edge is drawn as given (a rectangle reaching past the item), an infinite
    // or not-a-number one is not.
    double c = mClipHeight;
    if (std::isnan(c))
        c = 0;
    else if (std::isinf(c))
        c = c > 0 ? h : 0;

    const double a = std::min({ double(mRadius), w / 2, h / 2 });
    const int n = mRadius > 0 ? CornerSegments(a) : 0;
    if (n == 0) {
        geometry->allocate(4);
        QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
        const double top = mInvertY ? h - c : 0;
        const double bottom = mInvertY ? h : c;
        v[0].set(0, float(top));
        v[1].set(float(w), float(top));
        v[2].set(0, float(bottom));
        v[3].set(float(w), float(bottom));
        return;
    }

    geometry->allocate(4 * n + 4);
    QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
    const double step = M_PI / (2.0 * n);
    // A row's ends sit on the arc at the row's height. A row pulled onto the cut line thus keeps
    // within the rounded corner instead of reaching out to where its unpulled height would be.
    auto inset = [a, h](double y) {
        const double intoCorner = y < a ? a - y : (y > h - a ? y - (h - a) : 0.0);
        return a - std::sqrt(std::max(0.0, a * a - intoCorner * intoCorner));
    };
    for (int j = 0; j <= n; ++j) {
        const double e = a - a * std::cos(j * step);
        double topY;
        double bottomY;
        if (mInvertY) {
            topY = std::max(e, h - c);
            bottomY = std::max(h - c, h - e);
        } else {
            topY = std::min(e, c);
            bottomY = std::min(c, h - e);
        }
        const double topX = inset(topY);
        const double bottomX = inset(bottomY);
        v[2 * j].set(float(topX), float(topY));
        v[2 * j + 1].set(float(w - topX), float(topY));
        v[4 * n + 2 - 2 * j].set(float(bottomX), float(bottomY));
        v[4 * n + 3 - 2 * j].set(float(w - bottomX), float(bottomY));
    }
}

QSGNode* cMeterClipItem::UpdatePaintedNode(QSGNode* oldNode)
{
    cPaintedClipNode* node = nullptr;
    if (!oldNode) {
        node = new cPaintedClipNode(window());
        mGeometryDirty = true;
    } else {
        node = oldNode->type() == QSGNode::RenderNodeType ? dynamic_cast<cPaintedClipNode*>(oldNode) : nullptr;
        if (!node) {
            ZU_ERR("Could not get painted node");
            return oldNode;
        }
    }
    if (mGeometryDirty || node->mColor != mColor) {
        node->mColor = mColor;
        if (mGeometryDirty) {
            QSGGeometry strip(QSGGeometry::defaultAttributes_Point2D(), 0);
            RecalculateGeometry(&strip);
            node->SetShape(strip, QRectF(0, 0, width(), height()));
        }
        node->markDirty(QSGNode::DirtyMaterial);
    }
    return node;
}

QSGNode* cMeterClipItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const cHandOverScope sync(this);
    QQuickWindow* shownIn = window();
    if (shownIn && shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return UpdatePaintedNode(oldNode);
    QSGGeometryNode* node = nullptr;
    if (!oldNode) {
        node = new QSGGeometryNode;
        auto* geometry
            = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 3, 0, QSGGeometry::UnsignedShortType);
        geometry->setLineWidth(1);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        auto* material = new QSGFlatColorMaterial;
        material->setColor(mColor);
        node->setMaterial(material);
        node->setFlag(QSGNode::OwnsMaterial);
        mGeometryDirty = true;
    } else {
        node = oldNode->type() == QSGNode::GeometryNodeType ? static_cast<QSGGeometryNode*>(oldNode) : nullptr;
        if (!node) {
            ZU_ERR("Could not get geometry node");
            return oldNode;
        }
        auto* material = dynamic_cast<QSGFlatColorMaterial*>(node->material());
        if (material && material->color() != mColor) {
            material->setColor(mColor);
            node->markDirty(QSGNode::DirtyMaterial);
        }
    }
    if (mGeometryDirty) {
        RecalculateGeometry(node->geometry());
        node->markDirty(QSGNode::DirtyGeometry);
    }
    return node;
}
