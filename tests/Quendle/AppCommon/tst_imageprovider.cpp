// The image provider's answers, checked by their pixels: built-in SVGs at the requested size and
// proportions, the default image, configuration bitmaps and SVGs (large bitmaps fitted to the
// request), tinted images, and the placeholder for everything that cannot be served.
#include "Quendle/AppCommon/ImageProvider.h"

#include <QHash>
#include <QtTest>

namespace
{

// The colour the built-in button SVG is expected to paint at its greenAt point; the recolour rows
// for that SVG look for the same value, written 6eff36.
const QColor kGreen(QStringLiteral("#6EFF36"));

// Serves images from an in-memory table keyed by id. It answers the provider's application
// questions with no primary unit, and with itself as the current image source only while
// mHasConfig is set.
class cFakeImages : public cImageSource, public cApplicationInterface
{
public:
    // Writes to data only when the id is in the table. An unknown id leaves data untouched and
    // returns false, which the "unknown id" and "empty id" rows expect to end in the placeholder.
    bool FindImageData(const QString& id, sImageData& data) const override
    {
        if (!mImages.contains(id))
            return false;
        data = mImages.value(id);
        return true;
    }
    cConnectionUnit* PrimaryUnit() const override { return nullptr; }
    // Returning nullptr here is how the "no configuration" row makes even a known id such as "7"
    // unservable.
    const cImageSource* CurrentImageSource() const override { return mHasConfig ? this : nullptr; }

    // Filled once in initTestCase and read by every test function, since the fixture lives for the
    // whole run.
    QHash<QString, sImageData> mImages;
    // Any test that clears this must set it back, or later rows and tests lose every configuration
    // image.
    bool mHasConfig = true;
};

// Builds a one-rectangle SVG whose view box is width x height, filled all over with fill. For 40 x
// 10 the content is 4:1, which a fitted request of 100 x 100 turns into 100 x 25.
QByteArray SvgText(int width, int height, const char* fill)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\">"
                          "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(fill))
        .toUtf8();
}

// A strip of 20 px cells of these colours, 20 px high.
const QStringList kCells { "#ff0000", "#808080", "#e60000", "#ff8080", "#00ff00", "#ff3300", "#ffcc00", "#ff0033",
    "#0a0000", "#ffffff" };

// Lays kCells side by side, cell i covering x from 20*i to 20*i+19. With ten colours the strip is
// 200 x 20, the size recolour() requests, so the sampled centres at cell*20+10 fall inside
// unscaled cells.
QImage Strip()
{
    // Each cell is written with a colour parsed from #rrggbb, so every pixel is opaque.
    QImage strip(20 * kCells.size(), 20, QImage::Format_ARGB32);
    for (int cell = 0; cell < kCells.size(); ++cell) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                strip.setPixelColor(cell * 20 + x, y, QColor(kCells[cell]));
    }
    return strip;
}

// Checks all four channels against one tolerance; a tolerance of 0 demands an exact match.
bool Near(const QColor& actual, const QColor& expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// Recognises the placeholder only by its 20 x 20 ARGB32 size and red pixels at (0,0) and (19,19).
bool IsPlaceholder(const QImage& image)
{
    return image.size() == QSize(20, 20) && image.format() == QImage::Format_ARGB32
        && image.pixelColor(0, 0) == QColor(Qt::red) && image.pixelColor(19, 19) == QColor(Qt::red);
}

} // namespace

class tst_ImageProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void builtInSvg_data();
    void builtInSvg();
    void placeholder_data();
    void placeholder();
    void defaultImage();
    void configurationImages();
    void recolour_data();
    void recolour();
    void recolourOptions_data();
    void recolourOptions();
    void bitmapFitted_data();
    void bitmapFitted();

private:
    // Filled in initTestCase; each test builds its own provider over it.
    cFakeImages mImages;
};

void tst_ImageProvider::initTestCase()
{
    // Registers the Qt resource named images once, in initTestCase, before any test function runs.
    Q_INIT_RESOURCE(images);
    QImage bitmap(7, 3, QImage::Format_ARGB32);
    bitmap.fill(QColor(10, 20, 30));
    // A 7 x 3 bitmap with no SVG text; configurationImages expects it back at its own size
    // whatever size is asked for.
    mImages.mImages.insert(QStringLiteral("7"), { QStringLiteral("png"), bitmap, QByteArray() });
    mImages.mImages.insert(QStringLiteral("8"), { QStringLiteral("svg"), QImage(), SvgText(40, 10, "#FFD100") });
    // An SVG entry with empty text, and next a jpg whose bitmap is null: both must come back as
    // the placeholder.
    mImages.mImages.insert(QStringLiteral("9"), { QStringLiteral("svg"), QImage(), QByteArray() });
    mImages.mImages.insert(QStringLiteral("10"), { QStringLiteral("jpg"), QImage(), QByteArray("junk") });
    mImages.mImages.insert(QStringLiteral("strip"), { QStringLiteral("png"), Strip(), QByteArray() });
    // What a small file claiming a huge bitmap decodes to.
    QImage huge(8000, 8000, QImage::Format_RGB32);
    // Filled blue; bitmapFitted expects it scaled down to the request, with #ff0000ff at the
    // centre.
    huge.fill(QColor(0, 0, 255));
    mImages.mImages.insert(QStringLiteral("huge"), { QStringLiteral("bmp"), huge, QByteArray() });
    // A 4:1 bitmap: a 100 x 100 request gives 100 x 25, a width of 400 alone gives 400 x 100, and
    // a height of 10 alone gives 40 x 10.
    QImage wide(4000, 1000, QImage::Format_ARGB32);
    wide.fill(QColor(255, 0, 0));
    mImages.mImages.insert(QStringLiteral("wide"), { QStringLiteral("png"), wide, QByteArray() });
}

// Rows: request, requested size, expected size, where the recolourable green must be (x as a
// fraction of the width), where it must be transparent.
void tst_ImageProvider::builtInSvg_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<double>("greenAt");
    QTest::addColumn<double>("clearAt");

    // Without the fit option the image fills the request exactly. Green is sampled at a quarter of
    // the width and transparency at three quarters, both at half height.
    QTest::newRow("stretched") << "default_btn_on_0" << QSize(100, 40) << QSize(100, 40) << 0.25 << 0.75;
    // The built-in button is twice as wide as high. In 100 x 40 the height limits it to 80 x 40;
    // in 100 x 100 the width limits it to 100 x 50.
    QTest::newRow("fit, height limits") << "default_btn_on_0:preserveAspectFit" << QSize(100, 40) << QSize(80, 40)
                                        << 0.25 << 0.75;
    QTest::newRow("fit, width limits") << "default_btn_on_0:preserveAspectFit" << QSize(100, 100) << QSize(100, 50)
                                       << 0.25 << 0.75;
    // Empty option fields between colons are skipped, so this row behaves like the bare id.
    QTest::newRow("empty options") << "default_btn_on_0::" << QSize(100, 40) << QSize(100, 40) << 0.25 << 0.75;
    QTest::newRow("refetch colons and fit")
        << "default_btn_on_0:::preserveAspectFit" << QSize(64, 64) << QSize(64, 32) << 0.25 << 0.75;
    // Only the exact spelling preserveAspectFit is recognised; the lower-case form is ignored and
    // the image is stretched to 64 x 64.
    QTest::newRow("option is case-sensitive")
        << "default_btn_on_0:preserveaspectfit" << QSize(64, 64) << QSize(64, 64) << 0.25 << 0.75;
    // At 1 x 1 both samples are switched off by -1.
    QTest::newRow("1 px") << "default_btn_on_0" << QSize(1, 1) << QSize(1, 1) << -1.0 << -1.0;
    // A widget twenty screens wide asks for its whole size; the provider keeps to the largest side.
    QTest::newRow("twenty screens wide") << "default_btn_on_0" << QSize(20 * 1920, 1080)
                                         << QSize(cImageProvider::kMaxRenderedSide, 230) << 0.25 << 0.75;
    // The height is held to kMaxRenderedSide and the width shrinks with it to 4, too narrow for
    // the colour samples.
    QTest::newRow("far too high") << "default_btn_on_0" << QSize(10, 20000)
                                  << QSize(4, cImageProvider::kMaxRenderedSide) << -1.0 << -1.0;
}

void tst_ImageProvider::builtInSvg()
{
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    QFETCH(double, greenAt);
    QFETCH(double, clearAt);

    // A fresh provider per row, so no earlier request can influence this one.
    cImageProvider provider(mImages);
    QSize size;
    const QImage image = provider.requestImage(id, &size, requested);
    QCOMPARE(image.size(), expected);
    // The size out-parameter must report the returned image's size, not the request.
    QCOMPARE(size, expected);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    const int y = image.height() / 2;
    // A negative fraction marks a row whose image is too small to sample.
    if (greenAt >= 0)
        QCOMPARE(image.pixelColor(int(image.width() * greenAt), y), kGreen);
    if (clearAt >= 0)
        QCOMPARE(image.pixelColor(int(image.width() * clearAt), y).alpha(), 0);
}

void tst_ImageProvider::placeholder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<bool>("hasConfig");

    // Zero or invalid requested sizes give the placeholder for SVGs, even a fitted request with
    // only the height zero.
    QTest::newRow("svg at 0 x 0") << "default_btn_on_0" << QSize(0, 0) << true;
    QTest::newRow("svg at no size") << "default_btn_on_0" << QSize(-1, -1) << true;
    QTest::newRow("svg at 0 height") << "default_btn_on_0:preserveAspectFit" << QSize(50, 0) << true;
    QTest::newRow("unknown id") << "42" << QSize(64, 64) << true;
    QTest::newRow("no configuration") << "7" << QSize(64, 64) << false;
    QTest::newRow("empty svg data") << "9" << QSize(64, 64) << true;
    QTest::newRow("bitmap that did not decode") << "10" << QSize(64, 64) << true;
    QTest::newRow("empty id") << "" << QSize(64, 64) << true;
    QTest::newRow("config svg at 0 x 0") << "8" << QSize(0, 0) << true;
}

void tst_ImageProvider::placeholder()
{
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(bool, hasConfig);

    // Set before the provider is built and restored straight after the request, before any check.
    // A failing QVERIFY returns early and would otherwise leave later tests without a
    // configuration.
    mImages.mHasConfig = hasConfig;
    cImageProvider provider(mImages);
    QSize size;
    const QImage image = provider.requestImage(id, &size, requested);
    mImages.mHasConfig = true;
    QVERIFY(IsPlaceholder(image));
    // The reported size is the placeholder's 20 x 20 whatever was requested.
    QCOMPARE(size, QSize(20, 20));
}

void tst_ImageProvider::defaultImage()
{
    cImageProvider provider(mImages);
    QSize size;
    // The _default id comes at 6 x 4 despite the 100 x 100 request, blue at its centre.
    const QImage image = provider.requestImage(QStringLiteral("_default"), &size, QSize(100, 100));
    QCOMPARE(image.size(), QSize(6, 4));
    QCOMPARE(size, QSize(6, 4));
    QCOMPARE(image.pixelColor(3, 2), QColor(Qt::blue));
}

void tst_ImageProvider::configurationImages()
{
    cImageProvider provider(mImages);
    QSize size;

    // A bitmap comes at its own size whatever was asked for.
    QImage image = provider.requestImage(QStringLiteral("7:preserveAspectFit"), &size, QSize(100, 100));
    QCOMPARE(image.size(), QSize(7, 3));
    QCOMPARE(size, QSize(7, 3));
    QCOMPARE(image.pixelColor(6, 2), QColor(10, 20, 30));

    // The 40 x 10 SVG fitted into 100 x 100 keeps its 4:1 shape as 100 x 25, filled to its
    // bottom-right pixel.
    image = provider.requestImage(QStringLiteral("8:preserveAspectFit"), &size, QSize(100, 100));
    QCOMPARE(image.size(), QSize(100, 25));
    QCOMPARE(image.pixelColor(99, 24), QColor(QStringLiteral("#FFD100")));

    // Without the option the same SVG is stretched to 30 x 60.
    image = provider.requestImage(QStringLiteral("8"), &size, QSize(30, 60));
    QCOMPARE(image.size(), QSize(30, 60));
    QCOMPARE(image.pixelColor(0, 59), QColor(QStringLiteral("#FFD100")));

    // View boxes without proportions: no division by zero, never a side below 1 px.
    image = provider.requestImage(QStringLiteral("default_noview_0:preserveAspectFit"), &size, QSize(64, 48));
    // A view box with no proportions makes the fit option fall back to the whole request.
    QCOMPARE(image.size(), QSize(64, 48));
    image = provider.requestImage(QStringLiteral("default_flat_0:preserveAspectFit"), &size, QSize(64, 64));
    // A flat view box fits into 64 x 64 as 64 x 1, its height held at the 1 px minimum. With a
    // width of 1 the image is 1 x 1.
    QCOMPARE(image.size(), QSize(64, 1));
    QCOMPARE(image.pixelColor(32, 0), QColor(QStringLiteral("#0D72B8")));
    image = provider.requestImage(QStringLiteral("default_flat_0:preserveAspectFit"), &size, QSize(1, 64));
    QCOMPARE(image.size(), QSize(1, 1));
}

// The tint of a recolourable image, cell by cell: red is looked for, blue is the new colour.
void tst_ImageProvider::recolour_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("tolerance");

    // The option gives the new colour first, then the colour looked for, so here blue replaces
    // red.
    const QString blue = QStringLiteral(":recolour=0000ff,ff0000");
    // Each row names a Strip cell, the ARGB expected at its centre, and a per-channel tolerance
    // for rounding in the tint.
    QTest::newRow("the colour looked for takes the new colour") << 0 << blue << "#ff0000ff" << 1;
    QTest::newRow("grey passes") << 1 << blue << "#ff808080" << 0;
    // #e60000 has red's hue at lower value and becomes #0000e6. The next row's #ff8080 keeps its
    // lower saturation as #8080ff.
    QTest::newRow("a darker shade keeps its darkness") << 2 << blue << "#ff0000e6" << 1;
    QTest::newRow("a paler shade keeps its paleness") << 3 << blue << "#ff8080ff" << 1;
    QTest::newRow("another hue passes") << 4 << blue << "#ff00ff00" << 0;
    // #ff3300 and #ff0033 lie near enough to red's hue on either side to be tinted, the second
    // across the wrap at 0. #ffcc00 lies too far and passes.
    QTest::newRow("a hue inside the range is recoloured") << 5 << blue << "#ff0000ff" << 1;
    QTest::newRow("a hue outside the range passes") << 6 << blue << "#ffffcc00" << 0;
    QTest::newRow("hue distance wraps round") << 7 << blue << "#ff0000ff" << 1;
    // #0a0000 is near black and comes out as #00000a within 6 per channel.
    QTest::newRow("near black: far in value, mostly kept") << 8 << blue << "#ff00000a" << 6;
    QTest::newRow("white has no saturation and passes") << 9 << blue << "#ffffffff" << 0;
    // An eight-digit new colour carries its alpha of 80 into the recoloured pixels only; grey in
    // the next row stays opaque.
    QTest::newRow("the new colour's alpha") << 0 << QStringLiteral(":recolour=8000ff00,ff0000") << "#8000ff00" << 1;
    QTest::newRow("passed through whatever the alpha")
        << 1 << QStringLiteral(":recolour=8000ff00,ff0000") << "#ff808080" << 0;
    QTest::newRow("another colour looked for") << 4 << QStringLiteral(":recolour=0000ff,00ff00") << "#ff0000ff" << 1;
    QTest::newRow("after empty options") << 0 << QStringLiteral("::recolour=0000ff,ff0000") << "#ff0000ff" << 1;
}

void tst_ImageProvider::recolour()
{
    QFETCH(int, cell);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QFETCH(int, tolerance);

    cImageProvider provider(mImages);
    QSize size;
    // Requested at the strip's own 200 x 20, so the sampled centres match kCells.
    const QImage image = provider.requestImage(QStringLiteral("strip") + option, &size, QSize(200, 20));
    QCOMPARE(size, QSize(200, 20));
    QCOMPARE(image.size(), QSize(200, 20));
    const QColor actual = image.pixelColor(cell * 20 + 10, 10);
    // After the check, the same provider is asked for the untinted strip. The tint must not have
    // changed the image the source holds.
    QVERIFY2(Near(actual, QColor(expected), tolerance), qPrintable(actual.name(QColor::HexArgb)));
    // The provider's own image is left as it was.
    QCOMPARE(provider.requestImage(QStringLiteral("strip"), &size, QSize(200, 20)).pixelColor(cell * 20 + 10, 10),
        QColor(kCells[cell]));
}

// The tint on every kind of image, and options that do not read leave the image untinted.
void tst_ImageProvider::recolourOptions_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("expected");

    // Each row names a point and the ARGB expected there within 1 per channel; options follow the
    // id after colons.
    QTest::newRow("configuration SVG") << "8:recolour=00ff00,ffd100" << QSize(40, 10) << QPoint(20, 5) << "#ff00ff00";
    QTest::newRow("built-in SVG kept in proportion") << "default_btn_on_0:preserveAspectFit:recolour=0000ff,6eff36"
                                                     << QSize(64, 64) << QPoint(16, 16) << "#ff0000ff";
    QTest::newRow("transparent stays so") << "default_btn_on_0:preserveAspectFit:recolour=0000ff,6eff36"
                                          << QSize(64, 64) << QPoint(48, 16) << "#00000000";
    // wide is first fitted to 40 x 10, and then its red becomes white.
    QTest::newRow("configuration bitmap fitted, then tinted")
        << "wide:recolour=ffffff,ff0000" << QSize(40, 40) << QPoint(20, 5) << "#ffffffff";
    // An unreadable colour, a single colour, or colours written with # leave the image untinted,
    // #ffd100 at the sample point.
    QTest::newRow("colour that is not one")
        << "8:recolour=nothing,ffd100" << QSize(40, 10) << QPoint(20, 5) << "#ffffd100";
    QTest::newRow("one colour only") << "8:recolour=00ff00" << QSize(40, 10) << QPoint(20, 5) << "#ffffd100";
    QTest::newRow("hash of a fragment") << "8:recolour=#00ff00,#ffd100" << QSize(40, 10) << QPoint(20, 5)
                                        << "#ffffd100";
    // The image's shape in one colour, for a cover laid over the image.
    QTest::newRow("silhouette") << "8:silhouette=cc000000" << QSize(40, 10) << QPoint(20, 5) << "#cc000000";
    // A silhouette replaces every drawn pixel with one colour and leaves transparent pixels
    // transparent.
    QTest::newRow("silhouette keeps the transparent")
        << "default_btn_on_0:preserveAspectFit:silhouette=cc000000" << QSize(64, 64) << QPoint(48, 16) << "#00000000";
    // The silhouette is applied after the tint, so the green from recolour is covered by 102030,
    // and six digits read as opaque.
    QTest::newRow("silhouette of a tint")
        << "8:recolour=00ff00,ffd100:silhouette=102030" << QSize(40, 10) << QPoint(20, 5) << "#ff102030";
    QTest::newRow("silhouette colour that is not one")
        << "8:silhouette=nothing" << QSize(40, 10) << QPoint(20, 5) << "#ffffd100";
    QTest::newRow("silhouette where it is drawn")
        << "default_btn_on_0:preserveAspectFit:silhouette=33000000" << QSize(64, 64) << QPoint(16, 16) << "#33000000";
    QTest::newRow("silhouette of a bitmap")
        << "wide:silhouette=ff00ff" << QSize(40, 40) << QPoint(20, 5) << "#ffff00ff";
}

void tst_ImageProvider::recolourOptions()
{
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(QPoint, at);
    QFETCH(QString, expected);

    cImageProvider provider(mImages);
    QSize size;
    const QImage image = provider.requestImage(id, &size, requested);
    // Options must never turn a servable image into the placeholder, and the reported size must
    // match the image.
    QVERIFY(!IsPlaceholder(image));
    QCOMPARE(size, image.size());
    const QColor actual = image.pixelColor(at);
    QVERIFY2(Near(actual, QColor(expected), 1), qPrintable(actual.name(QColor::HexArgb)));
}

// A bitmap larger than the view asks for is scaled down to fit, in proportion, and quickly: a
// small file may claim a bitmap of 8000 x 8000.
void tst_ImageProvider::bitmapFitted_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("colour");

    // huge at 8000 x 8000 fits into 100 x 100 as 100 x 100. Into 1920 x 200 the height limits it
    // to 200 x 200.
    QTest::newRow("huge at a view's first size") << "huge" << QSize(100, 100) << QSize(100, 100) << "#ff0000ff";
    QTest::newRow("huge at a wide view") << "huge" << QSize(1920, 200) << QSize(200, 200) << "#ff0000ff";
    QTest::newRow("huge tinted") << "huge:recolour=00ff00,0000ff" << QSize(64, 64) << QSize(64, 64) << "#ff00ff00";
    QTest::newRow("wide in proportion") << "wide" << QSize(100, 100) << QSize(100, 25) << "#ffff0000";
    // A zero side in the request means only the other side limits: 400 wide gives 400 x 100, and
    // 10 high gives 40 x 10.
    QTest::newRow("only a width asked for") << "wide" << QSize(400, 0) << QSize(400, 100) << "#ffff0000";
    QTest::newRow("only a height asked for") << "wide" << QSize(0, 10) << QSize(40, 10) << "#ffff0000";
    // An invalid size, or one larger than the bitmap, leaves it at 4000 x 1000, because bitmaps
    // are only scaled down.
    QTest::newRow("no size asked for") << "wide" << QSize() << QSize(4000, 1000) << "#ffff0000";
    QTest::newRow("asked for more") << "wide" << QSize(8000, 8000) << QSize(4000, 1000) << "#ffff0000";
    // Fitting 4:1 into 1 x 1 would make the height a quarter pixel; it is held at 1 px.
    QTest::newRow("never below a pixel") << "wide" << QSize(1, 1) << QSize(1, 1) << "#ffff0000";
}

void tst_ImageProvider::bitmapFitted()
{
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    QFETCH(QString, colour);

    cImageProvider provider(mImages);
    QSize size;
    const QImage image = provider.requestImage(id, &size, requested);
    QCOMPARE(image.size(), expected);
    QCOMPARE(size, expected);
    // Samples the centre of the expected size and prints the actual ARGB if it differs.
    QVERIFY2(Near(image.pixelColor(expected.width() / 2, expected.height() / 2), QColor(colour), 1),
        qPrintable(image.pixelColor(expected.width() / 2, expected.height() / 2).name(QColor::HexArgb)));
}

// Unlike the guiless main of the editor test, this creates a full application object for the run.
QTEST_MAIN(tst_ImageProvider)
#include "tst_imageprovider.moc"
