/*
 * Serves images to QML by an id of the form "<image>[:option...]". Served picks the built-in
 * default, a built-in SVG resource, or an image from the application's current image source; it
 * scales bitmaps down with FittedBitmap and renders SVGs at the requested size in GetSvgImage.
 * requestImage then applies at most one colour option: an overlay paints every pixel in one colour
 * while keeping its alpha, and otherwise a recolour moves pixels near a matched hue to a wanted
 * colour in HSV space. Missing or unreadable images come back as a 20×20 red dummy.
 */
#include "Quendle/AppCommon/ImageProvider.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{

const QString kDefaultImageId = QStringLiteral("_default");
// Ids with this prefix name Qt resources such as ":/default_x" and are rendered as SVG.
const QString kBuiltInPrefix = QStringLiteral("default_");
const QString kSvgSubtype = QStringLiteral("svg");

/// Truncates towards zero into a side of at least 1 px; huge or non-finite values are capped.
int Side(double value, int fallback)
{
    // Examples: 0.4 gives 1, 150.9 gives 150, and NaN gives the fallback.
    if (!std::isfinite(value))
        return fallback;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return std::max(1, int(value));
}

// All three parts run from 0 to 1.
struct sHsv {
    float mHue, mSaturation, mValue;
};

// The branch-free RGB to HSV formulation, hue from 0 to 1.
sHsv ToHsv(float r, float g, float b)
{
    // Interpolates per component; since step gives only 0 or 1, each mix selects one of the two
    // vectors.
    auto mix = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float t) {
        return std::array<float, 4> { a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t,
            a[3] + (b[3] - a[3]) * t };
    };
    auto step = [](float edge, float x) { return x < edge ? 0.0f : 1.0f; };
    const std::array<float, 4> k { 0.0f, -1.0f / 3.0f, 2.0f / 3.0f, -1.0f };
    const auto p = mix({ b, g, k[3], k[2] }, { g, b, k[0], k[1] }, step(b, g));
    const auto q = mix({ p[0], p[1], p[3], r }, { r, p[1], p[2], p[0] }, step(p[0], r));
    // The chroma, max minus min. Tracing pure red (1,0,0): p = {0,0,0,-1/3} and q = {1,0,0,0}, so
    // d = 1 and the result is hue 0, saturation ≈1, value 1.
    const float d = q[0] - std::min(q[3], q[1]);
    // Keeps grey and black from dividing by zero; black gives saturation 0/(0+e) = 0.
    const float e = 1.0e-10f;
    return { std::abs(q[2] + (q[3] - q[1]) / (6.0f * d + e)), d / (q[0] + e), q[0] };
}

QRgb FromHsv(const sHsv& hsv, float alpha)
{
    // k selects the channel: 1 for red, 2/3 for green, 1/3 for blue. For hue 0, red gets the full
    // value and green gets value×(1−saturation).
    auto channel = [&hsv](float k) {
        const float shifted = hsv.mHue + k;
        const float p = std::abs((shifted - std::floor(shifted)) * 6.0f - 3.0f);
        return hsv.mValue * (1.0f + (std::clamp(p - 1.0f, 0.0f, 1.0f) - 1.0f) * hsv.mSaturation);
    };
    // Clamps to 0..1 and rounds onto 0..255; alpha is expected on the same 0..1 scale.
    auto byte = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    return qRgba(byte(channel(1.0f)), byte(channel(2.0f / 3.0f)), byte(channel(1.0f / 3.0f)), byte(alpha));
}

sHsv ToHsv(const QColor& colour)
{
    return ToHsv(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
}

/// The colours of a "recolour=<new>,<match>" option; false when there is none or it is not readable.
bool RecolourColours(const QStringList& options, QColor& colour, QColor& match)
{
    // Only the first recolour option counts: "recolour=ff0000,00ff00" gives colour #ff0000 and
    // match #00ff00, and anything other than two parts gives false.
    for (const QString& option : options) {
        if (!option.startsWith(cImageProvider::RecolourOption()))
            continue;
        const QStringList parts = option.mid(cImageProvider::RecolourOption().size()).split(QLatin1Char(','));
        if (parts.size() != 2)
            return false;
        colour = QColor(QLatin1Char('#') + parts[0]);
        match = QColor(QLatin1Char('#') + parts[1]);
        return colour.isValid() && match.isValid();
    }
    return false;
}

/// The colour of an "overlay=<colour>" option; invalid when there is none or it is not readable.
QColor OverlayColour(const QStringList& options)
{
    for (const QString& option : options) {
        // The first overlay option wins. An eight-digit value such as "80ff0000" is read by QColor
        // as #AARRGGBB, so its alpha is 0x80.
        if (option.startsWith(cImageProvider::OverlayOption()))
            return QColor(QLatin1Char('#') + option.mid(cImageProvider::OverlayOption().size()));
    }
    return QColor();
}

} // namespace

cImageProvider::cImageProvider(const cApplicationInterface& application)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , mApplication(application)
{
}

const QString& cImageProvider::PreserveAspectFitOption()
{
    static const QString option = QStringLiteral("preserveAspectFit");
    return option;
}

const QString& cImageProvider::RecolourOption()
{
    static const QString option = QStringLiteral("recolour=");
    return option;
}

const QString& cImageProvider::OverlayOption()
{
    static const QString option = QStringLiteral("overlay=");
    return option;
}

QImage cImageProvider::Overlay(const QImage& image, const QColor& colour)
{
    // Format_ARGB32 is not premultiplied, so pixels can be written directly with qRgba.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = colour.rgb();
    const int alpha = colour.alpha();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), (qAlpha(line[x]) * alpha + 127) / 255);
    }
    return result;
}

QImage cImageProvider::Recoloured(const QImage& image, const QColor& colour, const QColor& match)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const sHsv wanted = ToHsv(colour);
    const sHsv matched = ToHsv(match);
    const float wantedAlpha = float(colour.alphaF());
    // Images hold few distinct colours (a fill and its edges): each is worked out once.
    constexpr int kMaxRemembered = 4096;
    QHash<QRgb, QRgb> done;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const auto known = done.constFind(pixel);
            if (known != done.constEnd()) {
                line[x] = *known;
                continue;
            }
            const sHsv hsv = ToHsv(qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f);
            const sHsv d { matched.mHue - hsv.mHue, matched.mSaturation - hsv.mSaturation,
                matched.mValue - hsv.mValue };
            // Hue distance on the colour circle, from 0 to 0.5: hues 0.95 and 0.05 differ by 0.9,
            // which gives 0.5 − |0.9 − 0.5| = 0.1.
            const float h = 0.5f - std::abs(std::abs(d.mHue) - 0.5f);
            QRgb out = pixel;
            // Only pixels within kRecolourRange of the matched hue change, and greys with
            // saturation below 0.025 are left as they are.
            if (h <= kRecolourRange && hsv.mSaturation >= 0.025f) {
                // The blend weight is 0 for a pixel equal to the match, which then becomes exactly
                // the wanted colour; it grows towards 1 as saturation and value drift, so the
                // pixel keeps more of its own shading while still taking the wanted hue.
                const float g = std::clamp(2.0f * std::hypot(h * 6.2831853f * d.mSaturation, d.mValue), 0.0f, 1.0f);
                // The pixel's offset from the match carries over: with wanted saturation 0.8,
                // match 0.6 and pixel 0.5, d is 0.1 and s is 0.7.
                const float s = std::clamp(wanted.mSaturation - d.mSaturation, 0.0f, 1.0f);
                const float v = std::clamp(wanted.mValue - d.mValue, 0.0f, 1.0f);
                out = FromHsv({ wanted.mHue, s + (hsv.mSaturation - s) * g, v + (hsv.mValue - v) * g },
                    float(qAlpha(pixel)) * wantedAlpha / 255.0f);
            }
            // A photograph may hold a colour a pixel: the memory stays small all the same.
            if (done.size() >= kMaxRemembered)
                done.clear();
            done.insert(pixel, out);
            line[x] = out;
        }
    }
    return result;
}

QImage cImageProvider::FittedBitmap(const QImage& image, const QSize& requestedSize)
{
    // Examples: 1000×500 asked for 200×200 becomes 200×100; asked for width 300 only, it becomes
    // 300×150; with no valid request it keeps its own size.
    QSize target = image.size();
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = image.size().scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        target = image.size().scaled(requestedSize.width(), std::numeric_limits<int>::max(), Qt::KeepAspectRatio);
    else if (requestedSize.height() > 0)
        target = image.size().scaled(std::numeric_limits<int>::max(), requestedSize.height(), Qt::KeepAspectRatio);
    // Keeps a side from scaling down to zero.
    target = target.expandedTo(QSize(1, 1));
    // Never scaled up: the view does that, and a bitmap is best shown from its own pixels.
    if (target.width() >= image.width() && target.height() >= image.height())
        return image;
    // From a bitmap far larger than the request, smooth scaling would read every pixel: pick
    // pixels down to twice the size first, then smooth the rest of the way.
    const QImage near = image.width() > 4 * target.width() || image.height() > 4 * target.height()
        ? image.scaled(target * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        : image;
    return near.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage cImageProvider::DummyImage(QSize* size) const
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    if (size)
        *size = image.size();
    return image;
}

QImage cImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Splitting on ':' means an image id cannot itself contain a colon. The first part is the
    // image, and the rest are options.
    QStringList options = id.split(QLatin1Char(':'));
    const QColor overlay = OverlayColour(options);
    // When an overlay is given, any recolour option is ignored. A null image is passed on
    // unchanged, while a dummy image is coloured like any other.
    if (overlay.isValid()) {
        const QImage image = Served(options, size, requestedSize);
        return image.isNull() ? image : Overlay(image, overlay);
    }
    QColor colour;
    QColor match;
    if (!RecolourColours(options, colour, match))
        return Served(options, size, requestedSize);
    QImage image = Served(options, size, requestedSize);
    if (image.isNull())
        return image;
    return Recoloured(image, colour, match);
}

QImage cImageProvider::Served(QStringList options, QSize* size, const QSize& requestedSize)
{
    // The options are taken by value so the id can be removed here; what remains goes to the SVG
    // renderer.
    const QString imageId = options.takeFirst();

    // The default image is returned at its own size whatever size is requested.
    if (imageId == kDefaultImageId) {
        QImage image(QStringLiteral(":/defaultImage"));
        if (size)
            *size = image.size();
        return image;
    }
    if (imageId.startsWith(kBuiltInPrefix)) {
        QSvgRenderer renderer(QStringLiteral(":/") + imageId);
        return GetSvgImage(renderer, size, requestedSize, options);
    }

    const cImageSource* source = mApplication.CurrentImageSource();
    sImageData data;
    if (!source || !source->FindImageData(imageId, data))
        return DummyImage(size);
    if (data.mSubtype != kSvgSubtype) {
        // A null or empty bitmap gets the dummy image.
        if (data.mImage.width() <= 0)
            return DummyImage(size);
        QImage image = FittedBitmap(data.mImage, requestedSize);
        if (size)
            *size = image.size();
        return image;
    }
    if (data.mRawData.isEmpty())
        return DummyImage(size);
    QSvgRenderer renderer(data.mRawData);
    return GetSvgImage(renderer, size, requestedSize, options);
}

QImage cImageProvider::GetSvgImage(
    QSvgRenderer& renderer, QSize* size, const QSize& requestedSize, const QStringList& options)
{
    // An SVG needs both requested sides to be at least 1; a request with no size gets the dummy
    // image.
    if (requestedSize.width() < 1 || requestedSize.height() < 1)
        return DummyImage(size);

    QSize target = requestedSize;
    if (options.contains(PreserveAspectFitOption())) {
        // An empty view box has no proportions to keep: such an image fills the requested box.
        const QRectF viewBox = renderer.viewBoxF();
        // The ratio is computed before the view box is checked; the condition below rejects zero,
        // infinite and negative ratios.
        const float ratio = float(viewBox.height()) / float(viewBox.width());
        if (viewBox.width() > 0 && viewBox.height() > 0 && std::isfinite(ratio) && ratio > 0) {
            // Example: a 100×50 view box (ratio 0.5) asked for 300×100 gives h = 150, which is
            // taller than 100, so the result is 200×100; asked for 300×200, it gives 300×150.
            const int h = Side(double(requestedSize.width()) * double(ratio), requestedSize.height());
            if (requestedSize.height() < h)
                target = QSize(Side(double(requestedSize.height()) / double(ratio), requestedSize.width()),
                    requestedSize.height());
            else
                target = QSize(requestedSize.width(), h);
        }
    }

    // Either side above kMaxRenderedSide shrinks the whole target while keeping its proportions.
    if (target.width() > kMaxRenderedSide || target.height() > kMaxRenderedSide)
        target = target.scaled(kMaxRenderedSide, kMaxRenderedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));

    QImage image(target, QImage::Format_ARGB32);
    // A null image, for example when the allocation fails, gets the dummy image.
    if (image.isNull())
        return DummyImage(size);
    // Starts fully transparent, so only the SVG's own shapes appear.
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}
