#pragma once

#include "Quendle/AppCommon/ImageSource.h"

#include <QQuickImageProvider>
#include <QStringList>

class QSvgRenderer;

/// Serves "image://imageProvider/<id>[:option...]": the built-in "_default" and "default_..."
/// images of the application's resources, and the images of the current configuration. SVGs are
/// rendered at the requested size ("preserveAspectFit" keeps their proportions); bitmaps come at
/// their own size, or scaled down to fit the requested size when they are larger. Anything that
/// cannot be served gives the red placeholder.
///
/// The option "recolour=<new>,<match>" (colours as hexadecimal RGB or ARGB without the hash)
/// tints the image: what is near the match colour takes the new colour. The views draw the result
/// as a plain image, so every view of one image, colour and size shares one pixmap and texture
/// through Qt's pixmap cache, where a shader over each view cost a layer per widget.
///
/// The option "overlay=<colour>" gives every pixel that colour, its alpha scaled by the pixel's:
/// the image's own shape in one colour, which the views lay over a pressed control.
class cImageProvider : public QQuickImageProvider
{
public:
    explicit cImageProvider(const cApplicationInterface& application);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QImage GetSvgImage(QSvgRenderer& renderer, QSize* size, const QSize& requestedSize, const QStringList& options);
    QImage DummyImage(QSize* size) const;

    static const QString& PreserveAspectFitOption();
    static const QString& RecolourOption();
    static const QString& OverlayOption();

    /// `image` with the pixels near `match` in hue (and not grey) given `colour`'s hue, keeping
    /// their saturation and value offsets from `match` and fading back to the original as these
    /// grow; the alpha is multiplied by `colour`'s. Other pixels pass unchanged.
    static QImage Recoloured(const QImage& image, const QColor& colour, const QColor& match);
    /// `image` in `colour` alone, the alpha of each pixel multiplied by `colour`'s.
    static QImage Overlay(const QImage& image, const QColor& colour);
    /// The hue distance (0 to 0.5 of the circle) within which a pixel counts as the match colour.
    static constexpr float kRecolourRange = 0.12f;
    /// A bitmap larger than the request is scaled down to fit it, keeping its proportions.
    static QImage FittedBitmap(const QImage& image, const QSize& requestedSize);

    /// No SVG is rendered wider or higher than an 8K screen: the views ask for no more than their
    /// window, and a larger request (a widget many pages wide) only holds memory nobody sees.
    static constexpr int kMaxRenderedSide = 8192;

private:
    /// The image the options name (the image id first), untinted.
    QImage Served(QStringList options, QSize* size, const QSize& requestedSize);

    const cApplicationInterface& mApplication;
};
