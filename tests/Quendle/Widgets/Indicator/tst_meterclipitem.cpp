// The meters' level cover: its cut line from levels, the strip of its rounded cover at known sizes
// (items under 1 px, corners wider than the item, corners too small to round, huge items), the
// scene-graph node it builds, a widget that goes before the item, and its levels' repaints held
// while a frame is drawn: shown after it, never lost or stuck.
#include "Quendle/Widgets/Indicator/FramePacer.h"
#include "Quendle/Widgets/Indicator/MeterClipItem.h"
#include "tests/support/SoftwareGrab.h"
#include "tests/support/TraceCapture.h"

#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{

/// Reaches the item's paint step without a window.
class cPaintableClipItem : public cMeterClipItem
{
public:
    using cMeterClipItem::updatePaintNode;
};

/// What a meter widget shows the item: a level in dB.
class cLevelSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float value READ value NOTIFY valueChanged)

public:
    float value() const { return mValue; }
    void SetValue(float value)
    {
        mValue = value;
        Q_EMIT valueChanged();
    }

Q_SIGNALS:
    void valueChanged();

private:
    float mValue = 0;
};

struct sShape {
    int count = 0;
    QVector<QPointF> points;
};

sShape ShapeOf(cMeterClipItem& item)
{
    QSGGeometry geometry(QSGGeometry::defaultAttributes_Point2D(), 3);
    item.RecalculateGeometry(&geometry);
    sShape shape;
    shape.count = geometry.vertexCount();
    const QSGGeometry::Point2D* v = geometry.vertexDataAsPoint2D();
    for (int i = 0; i < shape.count; ++i)
        shape.points << QPointF(v[i].x, v[i].y);
    return shape;
}

void Size(cMeterClipItem& item, double w, double h)
{
    item.setWidth(w);
    item.setHeight(h);
}

/// Emits `signal` of `window` from a thread of its own, as Qt's threaded render loop does: the
/// software adaptation here draws on this thread.
template <class tSignal> void FromRenderThread(QQuickWindow& window, tSignal signal)
{
    std::thread([&] { Q_EMIT(window.*signal)(); }).join();
}

/// A shown window with a 40 x 100 red cover, its first frames drawn.
struct sShownCover {
    QQuickWindow window;
    std::unique_ptr<cMeterClipItem> item;

    bool Show()
    {
        UseSoftwareAdaptation();
        window.setColor(Qt::white);
        window.resize(60, 100);
        item = std::make_unique<cMeterClipItem>(window.contentItem());
        item->setPosition(QPointF(10, 0));
        Size(*item, 40, 100);
        item->setColor(QColor(200, 0, 0));
        item->setClipHeight(10);
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // What the showing asked for is drawn: no frame of its own comes in between.
        return !swapped.isEmpty() || swapped.wait();
    }
    /// Whether the last picture of the content covers row `y` in the middle of the item.
    bool Covers(int y)
    {
        const QImage frame = Grab(window);
        return !frame.isNull() && frame.pixelColor(30, y) == QColor(200, 0, 0);
    }
};

} // namespace

class tst_MeterClipItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipHeightFromLevel_data();
    void clipHeightFromLevel();
    void clipHeightFollowsHeightNotLimits();
    void settersNotifyOnlyOnChange();
    void roundedCover_data();
    void roundedCover();
    void coverStaysInsideItsShape_data();
    void coverStaysInsideItsShape();
    void cornerSegments_data();
    void cornerSegments();
    void paintNode();
    void wrongNodeIsLeftAlone();
    void paintedBySoftwareAdaptation_data();
    void paintedBySoftwareAdaptation();
    void levelFollowsWidget();
    void widgetDeletedFirst();
    void heldLevelIsShown_data();
    void heldLevelIsShown();
    void levelNotHeldWithoutFrame_data();
    void levelNotHeldWithoutFrame();
    void heldItemGoesAway_data();
    void heldItemGoesAway();
    void windowSyncHeldWhileDrawing_data();
    void windowSyncHeldWhileDrawing();
};

void tst_MeterClipItem::clipHeightFromLevel_data()
{
    QTest::addColumn<int>("minDb");
    QTest::addColumn<int>("maxDb");
    QTest::addColumn<int>("currentDb");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("clipHeight");

    QTest::newRow("defaults, 0 dB") << -7680 << 4608 << 0 << 100.0 << 37.5;
    QTest::newRow("meter range, 0 dB") << -10240 << 4608 << 0 << 100.0 << 100.0 * 18 / 58;
    QTest::newRow("at min") << -7680 << 4608 << -7680 << 100.0 << 100.0;
    QTest::newRow("below min") << -7680 << 4608 << -20000 << 100.0 << 100.0;
    QTest::newRow("at max") << -7680 << 4608 << 4608 << 100.0 << 0.0;
    QTest::newRow("above max") << -7680 << 4608 << 9000 << 100.0 << 0.0;
    QTest::newRow("equal limits, level at them") << 100 << 100 << 100 << 100.0 << 0.0;
    QTest::newRow("equal limits, level above") << 100 << 100 << 200 << 100.0 << 0.0;
    QTest::newRow("equal limits, level below") << 100 << 100 << 0 << 100.0 << 100.0;
    QTest::newRow("extreme ints") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max() << 0 << 100.0
                                  << 50.0;
    QTest::newRow("reversed limits") << 4608 << -7680 << 0 << 100.0 << 62.5;
    QTest::newRow("item under 1 px") << -7680 << 4608 << 0 << 0.5 << 0.1875;
    QTest::newRow("no height") << -7680 << 4608 << -7680 << 0.0 << 0.0;
}

void tst_MeterClipItem::clipHeightFromLevel()
{
    QFETCH(int, minDb);
    QFETCH(int, maxDb);
    QFETCH(int, currentDb);
    QFETCH(double, height);
    QFETCH(double, clipHeight);

    const float computed = cMeterClipItem::ClipHeightFor(currentDb, minDb, maxDb, float(height));
    QVERIFY(std::isfinite(computed));
    QVERIFY2(std::abs(computed - clipHeight) < 1e-3, qPrintable(QString::number(computed)));

    // The item reaches the same through its setters, whatever the order of the limits.
    cMeterClipItem item;
    item.setHeight(height);
    item.setMinDb(minDb);
    item.setMaxDb(maxDb);
    item.setCurrentDb(currentDb == 0 ? 1 : 0);
    item.setCurrentDb(currentDb);
    QVERIFY(std::abs(item.clipHeight() - clipHeight) < 1e-3);
}

void tst_MeterClipItem::clipHeightFollowsHeightNotLimits()
{
    cMeterClipItem item;
    item.setHeight(100);
    item.setCurrentDb(1); // recomputed at the new height
    QSignalSpy clipSpy(&item, &cMeterClipItem::clipHeightChanged);
    item.setCurrentDb(0);
    QCOMPARE(item.clipHeight(), 37.5f);
    QCOMPARE(clipSpy.count(), 1);

    // The limits alone leave the cut line where it is.
    item.setMinDb(-10240);
    item.setMaxDb(10000);
    QCOMPARE(item.clipHeight(), 37.5f);

    // A new height recomputes it with the new limits.
    item.setHeight(200);
    QCOMPARE(item.clipHeight(), float(200.0 * 10000 / 20240));
    QCOMPARE(clipSpy.count(), 2);

    // A level that leaves the cut line where it was does not notify.
    item.setMaxDb(0);
    item.setCurrentDb(10);
    QCOMPARE(item.clipHeight(), 0.0f);
    clipSpy.clear();
    item.setCurrentDb(20);
    QCOMPARE(clipSpy.count(), 0);
    QVERIFY(item.GeometryDirty());
}

void tst_MeterClipItem::settersNotifyOnlyOnChange()
{
    cMeterClipItem item;
    QCOMPARE(item.color(), QColor("white"));
    QCOMPARE(item.minDb(), -7680);
    QCOMPARE(item.maxDb(), 4608);
    QVERIFY(item.flags() & QQuickItem::ItemHasContents);

    QSignalSpy radiusSpy(&item, &cMeterClipItem::radiusChanged);
    item.setRadius(-5);
    QCOMPARE(item.radius(), 0.0f);
    QCOMPARE(radiusSpy.count(), 0);
    item.setRadius(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(item.radius(), 0.0f);
    item.setRadius(3);
    item.setRadius(3);
    QCOMPARE(radiusSpy.count(), 1);

    QSignalSpy clipSpy(&item, &cMeterClipItem::clipHeightChanged);
    item.setClipHeight(std::numeric_limits<float>::quiet_NaN());
    item.setClipHeight(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(clipSpy.count(), 1);

    QSignalSpy colourSpy(&item, &cMeterClipItem::colorChanged);
    item.setColor(Qt::red);
    item.setColor(Qt::red);
    QCOMPARE(colourSpy.count(), 1);

    QSignalSpy invertSpy(&item, &cMeterClipItem::invertYChanged);
    item.setInvertY(true);
    item.setInvertY(true);
    QCOMPARE(invertSpy.count(), 1);
}

void tst_MeterClipItem::roundedCover_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("clip");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("count");
    // Vertex index, x, y: a few telling points of the strip.
    QTest::addColumn<QVector<QVector3D>>("points");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    QTest::newRow("no width") << 0.0 << 100.0 << 5.0f << 50.0f << false << 0 << QVector<QVector3D>();
    QTest::newRow("no height") << 10.0 << 0.0 << 5.0f << 50.0f << false << 0 << QVector<QVector3D>();
    QTest::newRow("square") << 10.0 << 100.0 << 0.0f << 40.0f << false << 4
                            << QVector<QVector3D> { { 0, 0, 0 }, { 1, 10, 0 }, { 2, 0, 40 }, { 3, 10, 40 } };
    QTest::newRow("square, inverted") << 10.0 << 100.0 << 0.0f << 40.0f << true << 4
                                      << QVector<QVector3D> { { 0, 0, 60 }, { 1, 10, 60 }, { 2, 0, 100 },
                                             { 3, 10, 100 } };
    QTest::newRow("square, cut beyond the item")
        << 10.0 << 100.0 << 0.0f << 150.0f << false << 4 << QVector<QVector3D> { { 2, 0, 150 }, { 3, 10, 150 } };
    QTest::newRow("square, cut not a number")
        << 10.0 << 100.0 << 0.0f << nan << false << 4 << QVector<QVector3D> { { 2, 0, 0 }, { 3, 10, 0 } };
    QTest::newRow("square, cut infinite")
        << 10.0 << 100.0 << 0.0f << inf << false << 4 << QVector<QVector3D> { { 2, 0, 100 }, { 3, 10, 100 } };
    // Radius 0.1: one segment per corner.
    QTest::newRow("radius 0.1") << 10.0 << 100.0 << 0.1f << 100.0f << false << 8
                                << QVector<QVector3D> { { 0, 0.1f, 0 }, { 2, 0, 0.1f }, { 4, 0, 99.9f },
                                       { 6, 0.1f, 100 } };
    // Radius 10 on 8 px: corners of 4; rows past the cut line sit on it.
    QTest::newRow("radius limited by width")
        << 8.0 << 100.0 << 10.0f << 50.0f << false << -1 << QVector<QVector3D> { { 0, 4, 0 }, { 1, 4, 0 } };
    // A cut line clear of the corners spans the whole width.
    QTest::newRow("radius limited, inverted")
        << 8.0 << 100.0 << 10.0f << 50.0f << true << -1 << QVector<QVector3D> { { 0, 0, 50 }, { 1, 8, 50 } };
    // A cut line inside a corner ends on the arc: 1 px into a corner of 5 is 2 px in from the side.
    QTest::newRow("cut inside the top corners")
        << 20.0 << 100.0 << 5.0f << 1.0f << false << -1
        << QVector<QVector3D> { { 0, 5, 0 }, { float(4 * cMeterClipItem::CornerSegments(5)), 2, 1 } };
    // Items under 1 px: a corner of at least 0.1 still rounds, a smaller one is square.
    QTest::newRow("half a pixel") << 0.5 << 0.5 << 5.0f << 0.25f << false << 8
                                  << QVector<QVector3D> { { 0, 0.25f, 0 }, { 1, 0.25f, 0 }, { 2, 0, 0.25f },
                                         { 3, 0.5f, 0.25f } };
    QTest::newRow("0.15 px wide, corner 0.075")
        << 0.15 << 40.0 << 5.0f << 20.0f << false << 4 << QVector<QVector3D> { { 1, 0.15f, 0 }, { 3, 0.15f, 20 } };
    QTest::newRow("0.05 px high") << 30.0 << 0.05 << 5.0f << 0.05f << true << 4
                                  << QVector<QVector3D> { { 0, 0, 0 }, { 3, 30, 0.05f } };
    // Huge corners: the count is bounded, the points are finite.
    QTest::newRow("huge") << 1e7 << 1e7 << 1e7f << 1e7f << false << 4 * cMeterClipItem::kMaxCornerSegments + 4
                          << QVector<QVector3D> { { 0, 5e6f, 0 } };
    QTest::newRow("radius beyond float") << 100.0 << 100.0 << inf << 100.0f << false << -1
                                         << QVector<QVector3D> { { 0, 50, 0 } };
}

void tst_MeterClipItem::roundedCover()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(float, radius);
    QFETCH(float, clip);
    QFETCH(bool, invert);
    QFETCH(int, count);
    QFETCH(QVector<QVector3D>, points);

    cMeterClipItem item;
    Size(item, w, h);
    item.setRadius(radius);
    item.setInvertY(invert);
    item.setClipHeight(clip);
    const sShape shape = ShapeOf(item);
    QVERIFY(!item.GeometryDirty());

    if (count >= 0)
        QCOMPARE(shape.count, count);
    else
        QCOMPARE(shape.count % 4, 0);
    QVERIFY(shape.count <= 4 * cMeterClipItem::kMaxCornerSegments + 4);
    for (const QPointF& p : shape.points)
        QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()), "a vertex that is not a finite number");
    for (const QVector3D& expected : points) {
        const int index = int(expected.x());
        QVERIFY(index < shape.count);
        const QPointF p = shape.points[index];
        const double tolerance = 1e-4 * std::max(1.0, std::abs(double(expected.y())) + std::abs(double(expected.z())));
        QVERIFY2(std::abs(p.x() - expected.y()) <= tolerance && std::abs(p.y() - expected.z()) <= tolerance,
            qPrintable(QStringLiteral("vertex %1 at %2,%3").arg(index).arg(p.x()).arg(p.y())));
    }
}

void tst_MeterClipItem::coverStaysInsideItsShape_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("clip");
    QTest::addColumn<bool>("invert");

    QTest::newRow("meter bar") << 20.0 << 200.0 << 4.0f << 120.0f << false;
    QTest::newRow("meter bar, inverted") << 20.0 << 200.0 << 4.0f << 120.0f << true;
    QTest::newRow("cut in the top corners") << 20.0 << 200.0 << 10.0f << 3.0f << false;
    QTest::newRow("cut in the bottom corners") << 20.0 << 200.0 << 10.0f << 197.0f << true;
    QTest::newRow("round ends") << 50.0 << 50.0 << 25.0f << 50.0f << false;
    QTest::newRow("large corner") << 2000.0 << 3000.0 << 1000.0f << 3000.0f << true;
}

// Every vertex lies on the cut side of the line and within the rounded rectangle, and the corner
// polygon keeps within the tolerance of the true arc.
void tst_MeterClipItem::coverStaysInsideItsShape()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(float, radius);
    QFETCH(float, clip);
    QFETCH(bool, invert);

    cMeterClipItem item;
    Size(item, w, h);
    item.setRadius(radius);
    item.setInvertY(invert);
    item.setClipHeight(clip);
    const sShape shape = ShapeOf(item);
    const double a = std::min({ double(radius), w / 2, h / 2 });
    const int n = cMeterClipItem::CornerSegments(a);
    QCOMPARE(shape.count, 4 * n + 4);

    const double slack = 1e-3;
    for (const QPointF& p : shape.points) {
        QVERIFY(p.x() >= -slack && p.x() <= w + slack);
        if (invert)
            QVERIFY(p.y() >= h - clip - slack && p.y() <= h + slack);
        else
            QVERIFY(p.y() >= -slack && p.y() <= clip + slack);
        // Inside the rounded rectangle: in a corner square, within the arc.
        const double cx = p.x() < a ? a : (p.x() > w - a ? w - a : p.x());
        const double cy = p.y() < a ? a : (p.y() > h - a ? h - a : p.y());
        QVERIFY(std::hypot(p.x() - cx, p.y() - cy) <= a + slack);
    }
    // The top-left corner's chords, uncut, stay within the tolerance of the arc.
    if (!invert && clip >= h) {
        for (int j = 0; j < n; ++j) {
            const QPointF p0 = shape.points[2 * j];
            const QPointF p1 = shape.points[2 * j + 2];
            const QPointF mid = (p0 + p1) / 2;
            const double gap = a - std::hypot(mid.x() - a, mid.y() - a);
            QVERIFY2(gap <= cMeterClipItem::kArcTolerance + slack, qPrintable(QString::number(gap)));
        }
    }
}

void tst_MeterClipItem::cornerSegments_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("segments");

    QTest::newRow("not a number") << double(std::numeric_limits<float>::quiet_NaN()) << 0;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("below 0.1") << 0.0999 << 0;
    QTest::newRow("0.1") << 0.1 << 1;
    QTest::newRow("0.1 as float") << double(0.1f) << 1;
    QTest::newRow("1") << 1.0 << 2;
    QTest::newRow("10") << 10.0 << 4;
    QTest::newRow("100") << 100.0 << 13;
    QTest::newRow("1000") << 1000.0 << 40;
    QTest::newRow("1e6") << 1e6 << cMeterClipItem::kMaxCornerSegments;
    QTest::newRow("1e30") << 1e30 << cMeterClipItem::kMaxCornerSegments;
    QTest::newRow("infinite") << double(std::numeric_limits<float>::infinity()) << cMeterClipItem::kMaxCornerSegments;
}

void tst_MeterClipItem::cornerSegments()
{
    QFETCH(double, radius);
    QFETCH(int, segments);
    QCOMPARE(cMeterClipItem::CornerSegments(radius), segments);
}

void tst_MeterClipItem::paintNode()
{
    cPaintableClipItem item;
    Size(item, 10, 100);
    item.setColor(QColor(10, 20, 30));
    item.setClipHeight(40);

    std::unique_ptr<QSGNode> root(item.updatePaintNode(nullptr, nullptr));
    QVERIFY(root);
    QCOMPARE(root->type(), QSGNode::GeometryNodeType);
    auto* node = static_cast<QSGGeometryNode*>(root.get());
    QVERIFY(node->flags() & QSGNode::OwnsGeometry);
    QVERIFY(node->flags() & QSGNode::OwnsMaterial);
    QCOMPARE(node->geometry()->drawingMode(), uint(QSGGeometry::DrawTriangleStrip));
    QCOMPARE(node->geometry()->indexCount(), 0);
    QCOMPARE(node->geometry()->vertexCount(), 4);
    QCOMPARE(node->geometry()->vertexDataAsPoint2D()[3].y, 40.0f);
    auto* material = dynamic_cast<QSGFlatColorMaterial*>(node->material());
    QVERIFY(material);
    QCOMPARE(material->color(), QColor(10, 20, 30));
    QVERIFY(!item.GeometryDirty());

    // The colour reaches the material on the next frame; the geometry is rebuilt only on change.
    item.setColor(Qt::green);
    QCOMPARE(item.updatePaintNode(node, nullptr), node);
    QCOMPARE(material->color(), QColor(Qt::green));
    QCOMPARE(node->geometry()->vertexDataAsPoint2D()[3].y, 40.0f);

    item.setRadius(2);
    QVERIFY(item.GeometryDirty());
    QCOMPARE(item.updatePaintNode(node, nullptr), node);
    QCOMPARE(node->geometry()->vertexCount(), 4 * cMeterClipItem::CornerSegments(2) + 4);

    // Shrunk under a pixel and back, the node keeps finite points.
    Size(item, 0.3, 0.3);
    item.updatePaintNode(node, nullptr);
    for (int i = 0; i < node->geometry()->vertexCount(); ++i)
        QVERIFY(std::isfinite(node->geometry()->vertexDataAsPoint2D()[i].y));
}

void tst_MeterClipItem::wrongNodeIsLeftAlone()
{
    cTraceCapture traces;
    cPaintableClipItem item;
    Size(item, 10, 100);
    QSGNode plain;
    QCOMPARE(item.updatePaintNode(&plain, nullptr), &plain);
    QCOMPARE(traces.CountContaining(QStringLiteral("Could not get geometry node")), 1);
}

void tst_MeterClipItem::paintedBySoftwareAdaptation_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<bool>("invertY");
    QTest::newRow("square") << 0.0f << false;
    QTest::newRow("square, from the bottom") << 0.0f << true;
    QTest::newRow("rounded") << 8.0f << false;
    QTest::newRow("rounded, from the bottom") << 8.0f << true;
}

// The software adaptation draws no custom geometry: the item paints its shape there, and a new
// level or colour shows in the next picture of the window's content.
void tst_MeterClipItem::paintedBySoftwareAdaptation()
{
    QFETCH(float, radius);
    QFETCH(bool, invertY);
    UseSoftwareAdaptation();
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(60, 100);
    cMeterClipItem item(window.contentItem());
    item.setPosition(QPointF(10, 0));
    Size(item, 40, 100);
    item.setColor(QColor(200, 0, 0));
    item.setRadius(radius);
    item.setInvertY(invertY);
    item.setClipHeight(40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

    // Rows counted from the cover's own edge.
    auto row = [&](int fromEdge) { return invertY ? 99 - fromEdge : fromEdge; };
    auto covered = [&](const QImage& frame, int x, int fromEdge) {
        return frame.pixelColor(x, row(fromEdge)) == QColor(200, 0, 0);
    };
    QImage frame = Grab(window);
    QVERIFY(covered(frame, 30, 20));
    QVERIFY(covered(frame, 30, 38));
    QVERIFY(!covered(frame, 30, 42));
    QVERIFY(!covered(frame, 30, 90));
    // Nothing beside the item.
    QVERIFY(!covered(frame, 5, 20));
    QVERIFY(!covered(frame, 55, 20));
    // A rounded corner leaves its very corner bare.
    QCOMPARE(covered(frame, 10, 0), radius == 0);

    item.setClipHeight(80);
    frame = Grab(window);
    QVERIFY(covered(frame, 30, 60));
    QVERIFY(covered(frame, 30, 78));
    QVERIFY(!covered(frame, 30, 84));

    item.setColor(QColor(0, 0, 200));
    frame = Grab(window);
    QCOMPARE(frame.pixelColor(30, row(20)), QColor(0, 0, 200));
}

void tst_MeterClipItem::levelFollowsWidget()
{
    cMeterClipItem item;
    item.setHeight(100);
    item.setMinDb(-18 * 256);
    item.setMaxDb(7 * 256);
    cLevelSource widget;
    widget.SetValue(18);
    item.setLevelScale(-256);
    item.setWidget(&widget);
    QCOMPARE(item.widget(), &widget);
    QCOMPARE(item.currentDb(), -18 * 256);
    QCOMPARE(item.clipHeight(), 100.0f);

    widget.SetValue(-7);
    QCOMPARE(item.currentDb(), 7 * 256);
    QCOMPARE(item.clipHeight(), 0.0f);
    widget.SetValue(3);
    QCOMPARE(item.clipHeight(), 40.0f);

    // A level that is not a number leaves the cover where it was; an absurd one is bounded.
    widget.SetValue(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(item.clipHeight(), 40.0f);
    widget.SetValue(std::numeric_limits<float>::infinity());
    QCOMPARE(item.clipHeight(), 100.0f);

    // Let go, the item no longer follows.
    item.setWidget(nullptr);
    widget.SetValue(0);
    QCOMPARE(item.clipHeight(), 100.0f);
}

void tst_MeterClipItem::widgetDeletedFirst()
{
    cPaintableClipItem item;
    Size(item, 10, 100);
    QSignalSpy widgetSpy(&item, &cMeterClipItem::widgetChanged);
    {
        auto widget = std::make_unique<cLevelSource>();
        widget->SetValue(-3);
        item.setWidget(widget.get());
    }
    // Everything that reads the widget finds none.
    QCOMPARE(item.widget(), nullptr);
    item.setLevelScale(512);
    item.setHeight(50);
    std::unique_ptr<QSGNode> node(item.updatePaintNode(nullptr, nullptr));
    QVERIFY(node);
    QCOMPARE(item.currentDb(), -3 * 256);
    QCOMPARE(widgetSpy.count(), 1);

    // A new widget binds as the first did.
    cLevelSource other;
    other.SetValue(1);
    item.setWidget(&other);
    QCOMPARE(item.currentDb(), 512);
}

enum class eFrameEnd {
    /// The frame being drawn is presented.
    Presented,
    /// It never is, as when a frame is drawn for a grab.
    NeverPresented,
    /// The window is hidden before it is presented, and shown again.
    HiddenAndShown,
};
Q_DECLARE_METATYPE(eFrameEnd)

void tst_MeterClipItem::heldLevelIsShown_data()
{
    QTest::addColumn<eFrameEnd>("end");
    QTest::newRow("frame presented") << eFrameEnd::Presented;
    QTest::newRow("frame never presented") << eFrameEnd::NeverPresented;
    QTest::newRow("window hidden mid-frame") << eFrameEnd::HiddenAndShown;
}

// A burst of levels while the render thread draws is held as one repaint and shown with the last
// level once the frame ends, however it ends.
void tst_MeterClipItem::heldLevelIsShown()
{
    QFETCH(eFrameEnd, end);
    sShownCover shown;
    QVERIFY(shown.Show());
    cFramePacer* pacer = cFramePacer::Of(&shown.window);
    QVERIFY(pacer);
    QCOMPARE(cFramePacer::Of(&shown.window), pacer);
    QVERIFY(!shown.item->LevelHeld());

    // As the render thread does when it starts a frame; no turn of the event loop until the burst
    // is in.
    FromRenderThread(shown.window, &QQuickWindow::beforeRendering);
    QVERIFY(pacer->Drawing());
    for (int clip = 20; clip <= 80; clip += 10)
        shown.item->setClipHeight(float(clip));
    QVERIFY(shown.item->LevelHeld());
    QCOMPARE(pacer->HeldCount(), 1);
    QCOMPARE(shown.item->clipHeight(), 80.0f);
    QVERIFY(shown.item->GeometryDirty());

    QElapsedTimer held;
    held.start();
    switch (end) {
    case eFrameEnd::Presented:
        FromRenderThread(shown.window, &QQuickWindow::frameSwapped);
        QVERIFY(!pacer->Drawing());
        // Released on the next turn of the event loop, long before the limit.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.item->LevelHeld(), cFramePacer::kHoldLimitMs / 2);
        break;
    case eFrameEnd::NeverPresented:
        QTRY_VERIFY(!shown.item->LevelHeld());
        QVERIFY(held.elapsed() >= cFramePacer::kHoldLimitMs - 5);
        QVERIFY(!pacer->Drawing());
        break;
    case eFrameEnd::HiddenAndShown:
        shown.window.hide();
        QTRY_VERIFY(!shown.item->LevelHeld());
        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        break;
    }
    QCOMPARE(pacer->HeldCount(), 0);
    QVERIFY(shown.Covers(70));
    QVERIFY(!shown.Covers(90));

    // The next frames are paced as the first.
    FromRenderThread(shown.window, &QQuickWindow::beforeRendering);
    shown.item->setClipHeight(30);
    QVERIFY(shown.item->LevelHeld());
    FromRenderThread(shown.window, &QQuickWindow::frameSwapped);
    QTRY_VERIFY(!shown.item->LevelHeld());
    QVERIFY(shown.Covers(25));
    QVERIFY(!shown.Covers(40));
}

enum class eNoFrame {
    /// Nothing is being drawn.
    Idle,
    /// The window was never shown.
    NeverShown,
    /// The window is hidden.
    Hidden,
    /// Pacing is off.
    PacingOff,
    /// The item is in no window.
    NoWindow,
};
Q_DECLARE_METATYPE(eNoFrame)

void tst_MeterClipItem::levelNotHeldWithoutFrame_data()
{
    QTest::addColumn<eNoFrame>("state");
    QTest::newRow("render thread idle") << eNoFrame::Idle;
    QTest::newRow("window never shown") << eNoFrame::NeverShown;
    QTest::newRow("window hidden") << eNoFrame::Hidden;
    QTest::newRow("pacing off") << eNoFrame::PacingOff;
    QTest::newRow("no window") << eNoFrame::NoWindow;
}

// Where no frame is being drawn, or none can be, a level is taken at once: a window that draws no
// frames still takes every level, and shows the last once shown.
void tst_MeterClipItem::levelNotHeldWithoutFrame()
{
    QFETCH(eNoFrame, state);
    sShownCover shown;
    if (state == eNoFrame::NeverShown || state == eNoFrame::NoWindow) {
        UseSoftwareAdaptation();
        shown.window.setColor(Qt::white);
        shown.window.resize(60, 100);
        shown.item
            = std::make_unique<cMeterClipItem>(state == eNoFrame::NoWindow ? nullptr : shown.window.contentItem());
        shown.item->setPosition(QPointF(10, 0));
        Size(*shown.item, 40, 100);
        shown.item->setColor(QColor(200, 0, 0));
    } else {
        QVERIFY(shown.Show());
    }
    if (state == eNoFrame::Hidden) {
        shown.window.hide();
        QTRY_VERIFY(!shown.window.isExposed());
    }
    if (state == eNoFrame::PacingOff)
        cFramePacer::SetPacing(cFramePacer::ePacing::Off);
    const auto pacingBack = qScopeGuard([] { cFramePacer::SetPacing(cFramePacer::ePacing::Window); });
    // A frame in the window's render thread, as far as the pacer could tell.
    cFramePacer* pacer = cFramePacer::Of(&shown.window);
    if (state != eNoFrame::Idle)
        FromRenderThread(shown.window, &QQuickWindow::beforeRendering);

    for (int clip = 20; clip <= 80; clip += 10) {
        shown.item->setClipHeight(float(clip));
        QVERIFY(!shown.item->LevelHeld());
    }
    QCOMPARE(pacer->HeldCount(), 0);
    QCOMPARE(shown.item->clipHeight(), 80.0f);
    if (state == eNoFrame::NoWindow) {
        shown.item->setParentItem(shown.window.contentItem());
        shown.window.show();
    } else if (state != eNoFrame::Idle && state != eNoFrame::PacingOff) {
        shown.window.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QVERIFY(shown.Covers(70));
    QVERIFY(!shown.Covers(90));
}

enum class eGone {
    Deleted,
    MovedToAnotherWindow,
};
Q_DECLARE_METATYPE(eGone)
Q_DECLARE_METATYPE(cFramePacer::ePacing)

void tst_MeterClipItem::heldItemGoesAway_data()
{
    QTest::addColumn<eGone>("gone");
    QTest::newRow("deleted") << eGone::Deleted;
    QTest::newRow("moved to another window") << eGone::MovedToAnotherWindow;
}

// An item that goes while its repaint is held is forgotten: the release touches no deleted item,
// and a moved item is drawn in its new window.
void tst_MeterClipItem::heldItemGoesAway()
{
    QFETCH(eGone, gone);
    sShownCover shown;
    QVERIFY(shown.Show());
    cFramePacer* pacer = cFramePacer::Of(&shown.window);
    FromRenderThread(shown.window, &QQuickWindow::beforeRendering);
    shown.item->setClipHeight(60);
    QCOMPARE(pacer->HeldCount(), 1);

    QQuickWindow other;
    if (gone == eGone::Deleted) {
        shown.item.reset();
    } else {
        other.setColor(Qt::white);
        other.resize(60, 100);
        shown.item->setParentItem(other.contentItem());
        QVERIFY(!shown.item->LevelHeld());
    }
    QCOMPARE(pacer->HeldCount(), 0);
    FromRenderThread(shown.window, &QQuickWindow::frameSwapped);
    QTest::qWait(cFramePacer::kHoldLimitMs + 20);
    QVERIFY(!pacer->Drawing());
    if (gone == eGone::MovedToAnotherWindow) {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const QImage frame = Grab(other);
        QCOMPARE(frame.pixelColor(30, 50), QColor(200, 0, 0));
        QVERIFY(frame.pixelColor(30, 70) != QColor(200, 0, 0));
    }
}

void tst_MeterClipItem::windowSyncHeldWhileDrawing_data()
{
    QTest::addColumn<cFramePacer::ePacing>("pacing");
    QTest::addColumn<bool>("presented");
    QTest::newRow("window paced, frame presented") << cFramePacer::ePacing::Window << true;
    QTest::newRow("window paced, frame never presented") << cFramePacer::ePacing::Window << false;
    QTest::newRow("levels paced") << cFramePacer::ePacing::Levels << true;
}

// With the window paced, a change that is no level (here the cover's colour, which repaints at
// once) asks for a synchronisation while a frame is drawn: it is made once that frame is
// presented, or after the limit, and draws the change; with only the levels paced it is made at
// once.
void tst_MeterClipItem::windowSyncHeldWhileDrawing()
{
    QFETCH(cFramePacer::ePacing, pacing);
    QFETCH(bool, presented);
    cFramePacer::SetPacing(pacing);
    const auto pacingBack = qScopeGuard([] { cFramePacer::SetPacing(cFramePacer::ePacing::Window); });
    sShownCover shown;
    QVERIFY(shown.Show());
    cFramePacer* pacer = cFramePacer::Of(&shown.window);
    QSignalSpy swapped(&shown.window, &QQuickWindow::frameSwapped);
    FromRenderThread(shown.window, &QQuickWindow::beforeRendering);
    swapped.clear();
    shown.item->setColor(QColor(0, 0, 200));

    QElapsedTimer held;
    held.start();
    if (pacing == cFramePacer::ePacing::Levels) {
        QVERIFY(swapped.wait());
        QVERIFY(!pacer->HoldsSync());
    } else {
        QTRY_VERIFY(pacer->HoldsSync());
        // Nothing is drawn meanwhile.
        QCOMPARE(swapped.count(), 0);
        if (presented) {
            FromRenderThread(shown.window, &QQuickWindow::frameSwapped);
            swapped.clear();
            QTRY_VERIFY_WITH_TIMEOUT(!pacer->HoldsSync(), cFramePacer::kHoldLimitMs / 2);
        } else {
            QTRY_VERIFY(!pacer->HoldsSync());
            QVERIFY(held.elapsed() >= cFramePacer::kHoldLimitMs - 5);
        }
        QTRY_COMPARE(swapped.count(), 1);
    }
    const QImage frame = Grab(shown.window);
    QCOMPARE(frame.pixelColor(30, 5), QColor(0, 0, 200));
}

QTEST_MAIN(tst_MeterClipItem)
#include "tst_meterclipitem.moc"
