#pragma once

#include "Quendle/Widgets/Indicator/MeterBase.h"

#include <QString>

/// The bar meter: the level of one meter of the unit as a bar, upright or on its side, drawn as a
/// gradient or as an image, with a dB scale beside it that can be switched off. The family leaves
/// give the channel types, the type key and the request expressions.
class cZUNetMeterWidget : public cZUNetMeterBase
{
    Q_OBJECT
    Q_PROPERTY(QString imageIdentifier READ imageIdentifier NOTIFY imageIdentifierChanged)
    Q_PROPERTY(bool showMeterScale READ showMeterScale NOTIFY showMeterScaleChanged)
    Q_PROPERTY(QString orientation READ orientation NOTIFY orientationChanged)

public:
    static const tCodeTable mOnOffIndexToCodes;
    static const tCodeTable mOrientationIndexToCodes;
    /// The bottom of the bar: at or below it the bar is empty.
    static constexpr float kMinimumDb = -40.0f;

    using cZUNetMeterBase::cZUNetMeterBase;

    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    void ConnectSignalsAndSlots() override;
    void AddPropertiesToList() override;
    void SetMeterToMinimum() override;

    QString imageIdentifier() const;
    bool showMeterScale() const;
    QString orientation() const;

    cLazyImage mImageProperty;
    cLazyCombo mShowScaleProperty;
    cLazyCombo mOrientationProperty;

Q_SIGNALS:
    void imageIdentifierChanged();
    void showMeterScaleChanged();
    void orientationChanged();
    /// The image behind the id changed in the configuration.
    void imageChanged();

private Q_SLOTS:
    void PropertyOrientationChanged();

private:
    bool mLoadingAttributes = false;
};
