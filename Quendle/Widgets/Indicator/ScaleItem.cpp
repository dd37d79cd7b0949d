#include "Quendle/Widgets/Indicator/ScaleItem.h"

#include "ZUNet/Core/HandOver.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

const QString kCacheName = QStringLiteral("zunetScaleLabelCache");

/// The largest side of a label's image, in device pixels.
constexpr int kMaxImageSide = 4096;

QFont LabelFont(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

/// What makes two labels' images the same.
struct sLabelKey {
    QString mText;
    QString mFamily;
    int mPixelSize;
    QRgb mColour;
    bool mTurned;
    qreal mDpr;

    bool operator==(const sLabelKey& other) const
    {
        return mText == other.mText && mFamily == other.mFamily && mPixelSize == other.mPixelSize
            && mColour == other.mColour && mTurned == other.mTurned && mDpr == other.mDpr;
    }
};

uint qHash(const sLabelKey& key, uint seed = 0)
{
    uint hash = ::qHash(key.mText, seed);
    for (uint part :
        { qHash(key.mFamily), uint(key.mPixelSize), uint(key.mColour), uint(key.mTurned), ::qHash(key.mDpr, 0) })
        hash = hash * 31 + part;
    return hash;
}

/// A label's image, cut to its ink, and where that lies from the label's top-left corner.
struct sLabelImage {
    std::unique_ptr<QSGTexture> mTexture;
    QPointF mOffset;
};

/// The scale's root node: the lines and labels under it, and the label images they draw, held so
/// long as they do.
class cScaleNode : public QSGNode
{
public:
    ~cScaleNode() override { RemoveChildren(); }

    /// Takes `children` in place of the nodes it had, and `images` in place of theirs.
    void Replace(const std::vector<QSGNode*>& children, std::vector<std::shared_ptr<sLabelImage>> images)
    {
        RemoveChildren();
        for (QSGNode* child : children)
            appendChildNode(child);
        // Only now are the old images let go: those the new labels share are kept.
        mImages = std::move(images);
    }

private:
    void RemoveChildren()
    {
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    std::vector<std::shared_ptr<sLabelImage>> mImages;
};

} // namespace

/// A window's label images, one for each text, font, size, colour and turn, shared by its scales.
/// Made on the GUI thread as a scale enters the window; used and emptied on the render thread (its
/// paint-node updates, the scene graph's end). An image goes when the last label drawing it does.
class cScaleLabelCache : public QObject
{
public:
    static cScaleLabelCache* Of(QQuickWindow* window)
    {
        if (!window)
            return nullptr;
        auto* cache
            = dynamic_cast<cScaleLabelCache*>(window->findChild<QObject*>(kCacheName, Qt::FindDirectChildrenOnly));
        return cache ? cache : new cScaleLabelCache(window);
    }

    /// The image of `text` as the key gives it; null for one without ink or too large.
    std::shared_ptr<sLabelImage> Image(
        const QString& text, const QString& family, int pixelSize, QRgb colour, bool turned, qreal dpr)
    {
        const sLabelKey key { text, family, pixelSize, colour, turned, dpr };
        auto found = mImages.constFind(key);
        if (found != mImages.constEnd()) {
            if (std::shared_ptr<sLabelImage> image = found->lock())
                return image;
        }
        QPointF offset;
        const QImage pixels = Render(text, family, pixelSize, colour, turned, dpr, &offset);
        if (pixels.isNull())
            return nullptr;
        auto image = std::make_shared<sLabelImage>();
        image->mTexture.reset(mWindow->createTextureFromImage(pixels,
            QQuickWindow::CreateTextureOptions(
                QQuickWindow::TextureCanUseAtlas | QQuickWindow::TextureHasAlphaChannel)));
        if (!image->mTexture)
            return nullptr;
        image->mOffset = offset;
        mImages.insert(key, image);
        if (mImages.size() > mPruneAt)
            Prune();
        return image;
    }

    /// The label drawn at `dpr` device pixels a pixel, cut to its ink (`offset` tells where that
    /// lies, in pixels): the software scene graph works out what each image covers from its
    /// rectangle, and a label's rectangle over its neighbours costs it dearly.
    static QImage Render(
        const QString& text, const QString& family, int pixelSize, QRgb colour, bool turned, qreal dpr, QPointF* offset)
    {
        const QFont font = LabelFont(family, pixelSize);
        const QFontMetricsF metrics(font);
        const qreal w = metrics.horizontalAdvance(text);
        const qreal h = metrics.height();
        const qreal width = std::ceil(w * dpr);
        const qreal height = std::ceil(h * dpr);
        if (!(width >= 1) || !(height >= 1) || width > kMaxImageSide || height > kMaxImageSide)
            return {};
        QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(dpr, dpr);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(colour));
            painter.drawText(QPointF(0, metrics.ascent()), text);
        }
        if (turned)
            image = image.transformed(QTransform().rotate(-90));
        const QRect ink = InkOf(image);
        if (ink.isEmpty())
            return {};
        image = image.copy(ink);
        image.setDevicePixelRatio(dpr);
        *offset = QPointF(ink.topLeft()) / dpr;
        return image;
    }

    /// The smallest rectangle holding every pixel of `image` that is not clear.
    static QRect InkOf(const QImage& image)
    {
        int left = image.width();
        int right = -1;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

private:
    explicit cScaleLabelCache(QQuickWindow* window)
        : QObject(window)
        , mWindow(window)
    {
        setObjectName(kCacheName);
        // By then every node is gone, and with it every image; only the entries are left.
        connect(
            window, &QQuickWindow::sceneGraphInvalidated, this, [this] { mImages.clear(); }, Qt::DirectConnection);
    }

    void Prune()
    {
        for (auto it = mImages.begin(); it != mImages.end();)
            it = it->expired() ? mImages.erase(it) : std::next(it);
        mPruneAt = std::max(64, 2 * mImages.size());
    }

    QQuickWindow* mWindow;
    QHash<sLabelKey, std::weak_ptr<sLabelImage>> mImages;
    int mPruneAt = 64;
};

cScaleItem::cScaleItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(QQuickItem::ItemHasContents);
    // Made with a parent in a window, the item is told of no scene change: the base's constructor
    // entered the window.
    mCache = cScaleLabelCache::Of(window());
    // The render thread reads what the GUI thread writes while Qt holds the GUI thread in the scene
    // graph's sync; the sanitizer learns that order at this item's address.
    HandOverRelease(this);
}

cScaleItem::~cScaleItem()
{
    for (const QMetaObject::Connection& connection : mModelConnections)
        QObject::disconnect(connection);
}

void cScaleItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange) {
        const cHandOverScope sync(this);
        mCache = cScaleLabelCache::Of(value.window);
        mNodesDirty = true;
    } else if (change == ItemDevicePixelRatioHasChanged) {
        // The labels drawn again at the new ratio.
        {
            const cHandOverScope sync(this);
            mNodesDirty = true;
        }
        update();
    }
    QQuickItem::itemChange(change, value);
}

void cScaleItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        SetLayoutDirty();
}

void cScaleItem::setStyle(Style style)
{
    if (style == mStyle)
        return;
    mStyle = style;
    Q_EMIT styleChanged();
    SetLayoutDirty();
}

void cScaleItem::setHorizontal(bool horizontal)
{
    if (horizontal == mHorizontal)
        return;
    mHorizontal = horizontal;
    Q_EMIT horizontalChanged();
    SetLayoutDirty();
}

void cScaleItem::setModel(QObject* model)
{
    auto* list = qobject_cast<QAbstractItemModel*>(model);
    if (list == mModel.data())
        return;
    for (const QMetaObject::Connection& connection : mModelConnections)
        QObject::disconnect(connection);
    mModelConnections.clear();
    mModel = list;
    if (list) {
        auto read = [this] { ReadMarks(); };
        mModelConnections = {
            connect(list, &QAbstractItemModel::modelReset, this, read),
            connect(list, &QAbstractItemModel::rowsInserted, this, read),
            connect(list, &QAbstractItemModel::rowsRemoved, this, read),
            connect(list, &QAbstractItemModel::rowsMoved, this, read),
            connect(list, &QAbstractItemModel::layoutChanged, this, read),
            connect(list, &QAbstractItemModel::dataChanged, this, read),
            connect(list, &QObject::destroyed, this,
                [this] {
                    mModel = nullptr;
                    ReadMarks();
                }),
        };
    }
    Q_EMIT modelChanged();
    ReadMarks();
}

void cScaleItem::setLabels(const QStringList& labels)
{
    if (labels == mLabels)
        return;
    mLabels = labels;
    Q_EMIT labelsChanged();
    ReadMarks();
}

void cScaleItem::setRatios(const QList<qreal>& ratios)
{
    if (ratios == mRatios)
        return;
    mRatios = ratios;
    Q_EMIT ratiosChanged();
    ReadMarks();
}

void cScaleItem::setStart(qreal start)
{
    if (start == mStart || std::isnan(start))
        return;
    mStart = start;
    Q_EMIT startChanged();
    SetLayoutDirty();
}

void cScaleItem::setSpan(qreal span)
{
    if (span == mSpan || std::isnan(span))
        return;
    mSpan = span;
    Q_EMIT spanChanged();
    SetLayoutDirty();
}

void cScaleItem::setColor(const QColor& color)
{
    if (color == mColor)
        return;
    {
        const cHandOverScope sync(this);
        mColor = color;
        mNodesDirty = true;
    }
    Q_EMIT colorChanged();
    update();
}

void cScaleItem::setFontFamily(const QString& fontFamily)
{
    if (fontFamily == mFontFamily)
        return;
    mFontFamily = fontFamily;
    Q_EMIT fontFamilyChanged();
    SetLayoutDirty();
}

void cScaleItem::setPixelSize(qreal pixelSize)
{
    if (pixelSize == mPixelSize || std::isnan(pixelSize))
        return;
    mPixelSize = pixelSize;
    Q_EMIT pixelSizeChanged();
    SetLayoutDirty();
}

int cScaleItem::drawnPixelSize() const
{
    return int(std::lround(std::clamp(mPixelSize, 1.0, qreal(kMaxPixelSize))));
}

void cScaleItem::ReadMarks()
{
    const int before = count();
    std::vector<sMark> marks;
    if (QAbstractItemModel* list = mModel.data()) {
        const QHash<int, QByteArray> roles = list->roleNames();
        const int labelRole = roles.key("label", -1);
        const int ratioRole = roles.key("ratio", -1);
        const int rows = std::min(list->rowCount(), kMaxMarks);
        if (labelRole >= 0 && ratioRole >= 0 && rows > 0) {
            marks.reserve(size_t(rows));
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = list->index(row, 0);
                sMark mark;
                mark.mLabel = list->data(index, labelRole).toString().left(kMaxLabelLength);
                mark.mRatio = list->data(index, ratioRole).toDouble();
                marks.push_back(mark);
            }
        }
    } else {
        const int rows = std::min({ mLabels.size(), mRatios.size(), kMaxMarks });
        marks.reserve(size_t(std::max(0, rows)));
        for (int row = 0; row < rows; ++row) {
            sMark mark;
            mark.mLabel = mLabels.at(row).left(kMaxLabelLength);
            mark.mRatio = mRatios.at(row);
            marks.push_back(mark);
        }
    }
    // A ratio that is not a number has no place along the scale.
    marks.erase(std::remove_if(marks.begin(), marks.end(), [](const sMark& m) { return !std::isfinite(m.mRatio); }),
        marks.end());
    {
        const cHandOverScope sync(this);
        mMarks = std::move(marks);
    }
    SetLayoutDirty();
    if (count() != before)
        Q_EMIT countChanged();
}

void cScaleItem::SetLayoutDirty()
{
    {
        const cHandOverScope sync(this);
        mLayoutDirty = true;
        mNodesDirty = true;
    }
    polish();
    update();
}

void cScaleItem::updatePolish()
{
    const cHandOverScope sync(this);
    Layout();
}

void cScaleItem::Layout()
{
    if (!mLayoutDirty)
        return;
    mLayoutDirty = false;
    const QFontMetricsF metrics(LabelFont(mFontFamily, drawnPixelSize()));
    const qreal h = metrics.height();
    const qreal w = width();
    const qreal ht = height();
    for (sMark& mark : mMarks) {
        const qreal along = mStart + mSpan * (1 - mark.mRatio);
        const qreal textWidth = mark.mLabel.isEmpty() ? 0 : metrics.horizontalAdvance(mark.mLabel);
        if (mStyle == Fader) {
            mark.mLine = QRectF(0, along - 1, w, 2);
            // Turned about its centre, as an upright label would be.
            const QPointF centre(w + textWidth / 2, along);
            mark.mLabelRect = mHorizontal ? QRectF(centre.x() - h / 2, centre.y() - textWidth / 2, h, textWidth)
                                          : QRectF(centre.x() - textWidth / 2, centre.y() - h / 2, textWidth, h);
        } else if (mHorizontal) {
            // The loud end at the right.
            const qreal x = w - along;
            const qreal gap = mStyle == GainReduction ? 2 : 0;
            mark.mLine = QRectF(x, 0, 1, ht);
            mark.mLabelRect = QRectF(x - textWidth / 2, ht + gap, textWidth, h);
        } else if (mStyle == GainReduction) {
            mark.mLine = QRectF(0, along, w, 1);
            mark.mLabelRect = QRectF(w + 2, along - h / 2, textWidth, h);
        } else {
            mark.mLine = QRectF(0, along, w, 1);
            mark.mLabelRect = QRectF(w, along - qreal(drawnPixelSize()) / 2, textWidth, h);
        }
    }
}

QString cScaleItem::labelText(int index)
{
    return index >= 0 && index < count() ? mMarks[size_t(index)].mLabel : QString();
}

QRectF cScaleItem::lineRect(int index)
{
    Layout();
    return index >= 0 && index < count() ? mMarks[size_t(index)].mLine : QRectF();
}

QRectF cScaleItem::labelRect(int index)
{
    Layout();
    return index >= 0 && index < count() ? mMarks[size_t(index)].mLabelRect : QRectF();
}

bool cScaleItem::labelTurned(int index) const
{
    return index >= 0 && index < count() && mStyle == Fader && mHorizontal;
}

QSGNode* cScaleItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const cHandOverScope sync(this);
    QQuickWindow* shownIn = window();
    cScaleLabelCache* cache = mCache.data();
    if (mMarks.empty() || !shownIn || !cache) {
        delete oldNode;
        mNodesDirty = true;
        return nullptr;
    }
    auto* node = static_cast<cScaleNode*>(oldNode);
    if (node && !mNodesDirty)
        return node;
    if (!node)
        node = new cScaleNode;
    mNodesDirty = false;
    Layout();

    std::vector<QSGNode*> children;
    std::vector<std::shared_ptr<sLabelImage>> images;
    if (shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The software adaptation draws no custom geometry: a rectangle node a line.
        for (const sMark& mark : mMarks) {
            QSGRectangleNode* line = shownIn->createRectangleNode();
            line->setRect(mark.mLine);
            line->setColor(mColor);
            children.push_back(line);
        }
    } else {
        // Every line in one node: two triangles a line.
        auto* lines = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), int(6 * mMarks.size()));
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
        for (const sMark& mark : mMarks) {
            const QRectF& r = mark.mLine;
            const float l = float(r.left());
            const float t = float(r.top());
            const float rt = float(r.right());
            const float b = float(r.bottom());
            v[0].set(l, t);
            v[1].set(rt, t);
            v[2].set(l, b);
            v[3].set(rt, t);
            v[4].set(rt, b);
            v[5].set(l, b);
            v += 6;
        }
        lines->setGeometry(geometry);
        lines->setFlag(QSGNode::OwnsGeometry);
        auto* material = new QSGFlatColorMaterial;
        material->setColor(mColor);
        lines->setMaterial(material);
        lines->setFlag(QSGNode::OwnsMaterial);
        children.push_back(lines);
    }

    const qreal dpr = shownIn->effectiveDevicePixelRatio();
    const int pixelSize = drawnPixelSize();
    const bool turned = mStyle == Fader && mHorizontal;
    for (const sMark& mark : mMarks) {
        if (mark.mLabel.isEmpty())
            continue;
        std::shared_ptr<sLabelImage> image
            = cache->Image(mark.mLabel, mFontFamily, pixelSize, mColor.rgba(), turned, dpr);
        if (!image)
            continue;
        // On whole device pixels, the image's own size: drawn sharp, not resampled.
        const QSizeF size = QSizeF(image->mTexture->textureSize()) / dpr;
        const QPointF at(std::round(mark.mLabelRect.x() * dpr) / dpr + image->mOffset.x(),
            std::round(mark.mLabelRect.y() * dpr) / dpr + image->mOffset.y());
        QSGImageNode* label = shownIn->createImageNode();
        label->setTexture(image->mTexture.get());
        label->setOwnsTexture(false);
        label->setFiltering(QSGTexture::Linear);
        label->setRect(QRectF(at, size));
        children.push_back(label);
        images.push_back(std::move(image));
    }
    node->Replace(children, std::move(images));
    return node;
}
