#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class cScaleLabelCache;

/// All the marks of a fader's or a meter's scale drawn by one item: each mark a line across the
/// item and a plain-text label beside it, drawn by the scene graph without an item of its own. A
/// label's image is made once per window for each text, font, size and colour, and shared by every
/// scale of that window. A mark at `ratio` (0 at the quiet end, 1 at the loud end) lies
/// `start + span * (1 - ratio)` along the item from its loud end.
///
/// The marks come from `model` (a list model with "label" and "ratio" roles, followed as it
/// changes) or, without one, from `labels` and `ratios` side by side. At most kMaxMarks marks and
/// kMaxLabelLength characters a label: both come from layouts.
class cScaleItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(bool horizontal READ horizontal WRITE setHorizontal NOTIFY horizontalChanged)
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY labelsChanged)
    Q_PROPERTY(QList<qreal> ratios READ ratios WRITE setRatios NOTIFY ratiosChanged)
    Q_PROPERTY(qreal start READ start WRITE setStart NOTIFY startChanged)
    Q_PROPERTY(qreal span READ span WRITE setSpan NOTIFY spanChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(int drawnPixelSize READ drawnPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    /// Where lines and labels go.
    enum Style {
        /// The item is the fader's track laid out upright (loud end at the top): a 2 px line centred
        /// where the knob's centre stands at the mark, the label right of the track centred on the
        /// line and, when `horizontal`, turned a quarter back so it reads upright once the track is
        /// turned.
        Fader,
        /// The item is the meter's bar as shown: upright, a 1 px line across it from the mark down
        /// and the label right of it, half its pixel size above the line; `horizontal` (loud end at
        /// the right), a 1 px line from the mark rightwards and the label below, centred on the mark.
        Meter,
        /// The lines of a `Meter`, each label 2 px off the bar: upright right of it, centred on the
        /// line; `horizontal`, below it.
        GainReduction,
    };
    Q_ENUM(Style)

    static constexpr int kMaxMarks = 256;
    static constexpr int kMaxLabelLength = 16;
    static constexpr int kMaxPixelSize = 512;

    explicit cScaleItem(QQuickItem* parent = nullptr);
    ~cScaleItem() override;

    Style style() const { return mStyle; }
    bool horizontal() const { return mHorizontal; }
    QObject* model() const { return mModel.data(); }
    QStringList labels() const { return mLabels; }
    QList<qreal> ratios() const { return mRatios; }
    qreal start() const { return mStart; }
    qreal span() const { return mSpan; }
    QColor color() const { return mColor; }
    QString fontFamily() const { return mFontFamily; }
    qreal pixelSize() const { return mPixelSize; }
    /// The labels' font size as drawn: whole pixels, within 1..kMaxPixelSize.
    int drawnPixelSize() const;
    /// The marks drawn while the item is visible.
    int count() const { return int(mMarks.size()); }

    void setStyle(Style style);
    void setHorizontal(bool horizontal);
    /// Null, or an object that is not a list model, leaves the marks to `labels` and `ratios`.
    void setModel(QObject* model);
    void setLabels(const QStringList& labels);
    void setRatios(const QList<qreal>& ratios);
    void setStart(qreal start);
    void setSpan(qreal span);
    void setColor(const QColor& color);
    void setFontFamily(const QString& fontFamily);
    void setPixelSize(qreal pixelSize);

    /// Mark `index`'s label as drawn, its line's and its label's rectangles in the item (a turned
    /// label's as drawn, turned); empty out of range.
    Q_INVOKABLE QString labelText(int index);
    Q_INVOKABLE QRectF lineRect(int index);
    Q_INVOKABLE QRectF labelRect(int index);
    /// Whether mark `index`'s label is turned a quarter back.
    Q_INVOKABLE bool labelTurned(int index) const;

Q_SIGNALS:
    void styleChanged();
    void horizontalChanged();
    void modelChanged();
    void labelsChanged();
    void ratiosChanged();
    void startChanged();
    void spanChanged();
    void colorChanged();
    void fontFamilyChanged();
    void pixelSizeChanged();
    void countChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct sMark {
        QString mLabel;
        qreal mRatio = 0;
        QRectF mLine;
        QRectF mLabelRect;
    };

    void ReadMarks();
    void SetLayoutDirty();
    void Layout();

    Style mStyle = Fader;
    bool mHorizontal = false;
    QPointer<QAbstractItemModel> mModel;
    std::vector<QMetaObject::Connection> mModelConnections;
    QStringList mLabels;
    QList<qreal> mRatios;
    qreal mStart = 0;
    qreal mSpan = 0;
    QColor mColor { Qt::black };
    QString mFontFamily;
    qreal mPixelSize = 12;
    std::vector<sMark> mMarks;
    bool mLayoutDirty = true;
    /// Whether the nodes are to be made again from the marks.
    bool mNodesDirty = true;
    /// The label images of the window the item is in; made on the GUI thread as the item enters it.
    QPointer<cScaleLabelCache> mCache;
};
