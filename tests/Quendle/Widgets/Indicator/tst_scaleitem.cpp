// A scale drawn by one item: its marks follow a fader's list as it changes (rows, labels, the list
// going), or fixed labels and ratios; layouts' counts and lengths are bounded; where a fader's, a
// meter's and a gain-reduction meter's lines and labels go; and what a window draws of it: lines
// and labels where the item says, nothing once hidden or emptied.
#include "Quendle/Widgets/Control/FaderWidget.h"
#include "Quendle/Widgets/Indicator/ScaleItem.h"
#include "tests/support/SoftwareGrab.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using tMarks = QQmlObjectListModel<cFaderScaleObject>;

/// Pixels of `colour` within `rect` of `image`.
int CountOf(const QImage& image, const QRect& rect, QColor colour)
{
    int found = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += image.pixel(x, y) == colour.rgba() ? 1 : 0;
    return found;
}

/// Pixels other than the background (the grab's top-left corner) within `rect` of `image`.
int InkIn(const QImage& image, const QRect& rect)
{
    int found = 0;
    const QRgb background = image.pixel(0, 0);
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += image.pixel(x, y) != background ? 1 : 0;
    return found;
}

} // namespace

class tst_ScaleItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheList();
    void listGoesFirst();
    void fixedMarks();
    void boundsWhatLayoutsGive();
    void layout_data();
    void layout();
    void drawn_data();
    void drawn();
};

void tst_ScaleItem::followsTheList()
{
    tMarks list;
    list.append(new cFaderScaleObject(QStringLiteral("10"), 1.0));
    list.append(new cFaderScaleObject(QStringLiteral("0"), 0.75));
    cScaleItem item;
    QSignalSpy counted(&item, &cScaleItem::countChanged);
    item.setModel(&list);
    QCOMPARE(item.count(), 2);
    QCOMPARE(item.labelText(1), QStringLiteral("0"));
    QCOMPARE(counted.count(), 1);

    list.append(new cFaderScaleObject(QStringLiteral("-10"), 0.5));
    QCOMPARE(item.count(), 3);
    QCOMPARE(item.labelText(2), QStringLiteral("-10"));
    list.at(0)->setLabel(QStringLiteral("+10"));
    QCOMPARE(item.labelText(0), QStringLiteral("+10"));
    list.remove(0);
    QCOMPARE(item.count(), 2);
    QCOMPARE(item.labelText(0), QStringLiteral("0"));
    list.clear();
    QCOMPARE(item.count(), 0);
    QCOMPARE(item.labelText(0), QString());

    // Without the list, none of its marks.
    list.append(new cFaderScaleObject(QStringLiteral("5"), 0.9));
    QCOMPARE(item.count(), 1);
    item.setModel(nullptr);
    QCOMPARE(item.count(), 0);
    list.append(new cFaderScaleObject(QStringLiteral("6"), 0.95));
    QCOMPARE(item.count(), 0);
}

void tst_ScaleItem::listGoesFirst()
{
    auto list = std::make_unique<tMarks>();
    list->append(new cFaderScaleObject(QStringLiteral("10"), 1.0));
    cScaleItem item;
    item.setModel(list.get());
    QCOMPARE(item.count(), 1);
    list.reset();
    QCOMPARE(item.model(), nullptr);
    QCOMPARE(item.count(), 0);
}

void tst_ScaleItem::fixedMarks()
{
    cScaleItem item;
    item.setLabels({ QStringLiteral("10"), QStringLiteral(" 0"), QStringLiteral("10") });
    QCOMPARE(item.count(), 0);
    item.setRatios({ 0.8, 0.6 });
    // Side by side: as many as the shorter list.
    QCOMPARE(item.count(), 2);
    QCOMPARE(item.labelText(1), QStringLiteral(" 0"));
    item.setLabels({});
    QCOMPARE(item.count(), 0);
}

void tst_ScaleItem::boundsWhatLayoutsGive()
{
    tMarks list;
    const QString longLabel(1000, QLatin1Char('8'));
    for (int i = 0; i < cScaleItem::kMaxMarks + 50; ++i)
        list.append(new cFaderScaleObject(longLabel, double(i) / (cScaleItem::kMaxMarks + 50)));
    cScaleItem item;
    item.setModel(&list);
    QCOMPARE(item.count(), cScaleItem::kMaxMarks);
    QCOMPARE(item.labelText(0).size(), cScaleItem::kMaxLabelLength);

    cScaleItem fixed;
    fixed.setLabels({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    fixed.setRatios({ std::numeric_limits<double>::quiet_NaN(), 0.5, std::numeric_limits<double>::infinity() });
    // Marks with no place along the scale are left out.
    QCOMPARE(fixed.count(), 1);
    QCOMPARE(fixed.labelText(0), QStringLiteral("b"));

    fixed.setPixelSize(1e9);
    QCOMPARE(fixed.drawnPixelSize(), cScaleItem::kMaxPixelSize);
    fixed.setPixelSize(-4);
    QCOMPARE(fixed.drawnPixelSize(), 1);
    fixed.setPixelSize(6.96);
    QCOMPARE(fixed.drawnPixelSize(), 7);
}

void tst_ScaleItem::layout_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QRectF>("line");
    QTest::addColumn<bool>("turned");

    // 40 x 200, start 17 and span 166, a mark at ratio 0.25: 17 + 166 * 0.75 = 141.5 along.
    QTest::newRow("fader upright") << int(cScaleItem::Fader) << false << QRectF(0, 140.5, 40, 2) << false;
    QTest::newRow("fader on its side") << int(cScaleItem::Fader) << true << QRectF(0, 140.5, 40, 2) << true;
    QTest::newRow("meter upright") << int(cScaleItem::Meter) << false << QRectF(0, 141.5, 40, 1) << false;
    // The loud end at the right: 141.5 from it.
    QTest::newRow("meter on its side") << int(cScaleItem::Meter) << true << QRectF(40 - 141.5, 0, 1, 200) << false;
    QTest::newRow("gain reduction upright")
        << int(cScaleItem::GainReduction) << false << QRectF(0, 141.5, 40, 1) << false;
    QTest::newRow("gain reduction on its side")
        << int(cScaleItem::GainReduction) << true << QRectF(40 - 141.5, 0, 1, 200) << false;
}

void tst_ScaleItem::layout()
{
    QFETCH(int, style);
    QFETCH(bool, horizontal);
    QFETCH(QRectF, line);
    QFETCH(bool, turned);

    cScaleItem item;
    item.setSize(QSizeF(40, 200));
    item.setStyle(cScaleItem::Style(style));
    item.setHorizontal(horizontal);
    item.setStart(17);
    item.setSpan(166);
    item.setPixelSize(12);
    item.setLabels({ QStringLiteral("-20") });
    item.setRatios({ 0.25 });
    QCOMPARE(item.lineRect(0), line);
    QCOMPARE(item.labelTurned(0), turned);
    const QRectF label = item.labelRect(0);
    QVERIFY(label.width() > 0 && label.height() > 0);
    if (style == cScaleItem::Fader) {
        // Centred on the line, right of the track, upright to the reader.
        QCOMPARE(label.center().y(), line.center().y());
        QCOMPARE(label.width() > label.height(), !turned);
        if (!turned)
            QCOMPARE(label.left(), 40.0);
    } else if (horizontal) {
        // Below the bar, 2 px off it for a gain-reduction meter.
        QCOMPARE(label.center().x(), line.left());
        QCOMPARE(label.top(), style == cScaleItem::GainReduction ? 202.0 : 200.0);
    } else if (style == cScaleItem::GainReduction) {
        QCOMPARE(label.left(), 42.0);
        QCOMPARE(label.center().y(), line.top());
    } else {
        QCOMPARE(label.left(), 40.0);
        QCOMPARE(label.top(), line.top() - 6);
    }
    // A new size moves the marks.
    item.setSpan(100);
    QVERIFY(item.lineRect(0) != line);
}

void tst_ScaleItem::drawn_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("upright") << false;
    QTest::newRow("on its side") << true;
}

void tst_ScaleItem::drawn()
{
    QFETCH(bool, horizontal);
    UseSoftwareAdaptation();
    QQuickWindow window;
    window.resize(140, 240);
    tMarks list;
    // On whole pixels: 17 + 166 * (1 - ratio) along.
    list.append(new cFaderScaleObject(QStringLiteral("-10"), 0.5));
    list.append(new cFaderScaleObject(QStringLiteral("-40"), 0.0));
    // Two scales with the same labels.
    std::vector<std::unique_ptr<cScaleItem>> scales;
    for (int i = 0; i < 2; ++i) {
        auto scale = std::make_unique<cScaleItem>(window.contentItem());
        scale->setPosition(QPointF(10 + 60 * i, 10));
        scale->setSize(QSizeF(20, 200));
        scale->setStyle(cScaleItem::Fader);
        scale->setHorizontal(horizontal);
        scale->setStart(17);
        scale->setSpan(166);
        scale->setColor(QColor(200, 0, 0));
        scale->setPixelSize(14);
        scale->setModel(&list);
        scales.push_back(std::move(scale));
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QImage frame = Grab(window, QImage::Format_ARGB32);
    QVERIFY(!frame.isNull());
    for (const auto& scale : scales) {
        for (int i = 0; i < scale->count(); ++i) {
            const QRect line = scale->lineRect(i).translated(scale->position()).toAlignedRect();
            QCOMPARE(CountOf(frame, line, QColor(200, 0, 0)), 20 * 2);
            const QRect label = scale->labelRect(i).translated(scale->position()).toAlignedRect();
            QVERIFY2(InkIn(frame, label) > 10, qPrintable(scale->labelText(i)));
            // Nothing of the label strays far outside where the item says it is (the line ends
            // at its left).
            const QRect around = label.adjusted(0, -3, 3, 3);
            QCOMPARE(InkIn(frame, around) - InkIn(frame, label) <= 4, true);
        }
    }
    // The same text looks the same on both.
    const QRect first = scales[0]->labelRect(0).translated(scales[0]->position()).toAlignedRect();
    const QRect second = scales[1]->labelRect(0).translated(scales[1]->position()).toAlignedRect();
    QCOMPARE(frame.copy(first), frame.copy(second));

    // Hidden, then emptied: nothing drawn.
    const QRect firstLine = scales[0]->lineRect(0).translated(scales[0]->position()).toAlignedRect();
    scales[0]->setVisible(false);
    frame = Grab(window, QImage::Format_ARGB32);
    QCOMPARE(InkIn(frame, QRect(0, 0, 65, 240)), 0);
    QVERIFY(InkIn(frame, QRect(65, 0, 75, 240)) > 0);
    list.clear();
    frame = Grab(window, QImage::Format_ARGB32);
    QCOMPARE(InkIn(frame, frame.rect()), 0);
    // A new list drawn again, at its own place.
    scales[0]->setVisible(true);
    list.append(new cFaderScaleObject(QStringLiteral("-10"), 0.5));
    frame = Grab(window, QImage::Format_ARGB32);
    QCOMPARE(CountOf(frame, firstLine, QColor(200, 0, 0)), 20 * 2);
}

QTEST_MAIN(tst_ScaleItem)
#include "tst_scaleitem.moc"
