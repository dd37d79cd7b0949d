#pragma once

#include "Quendle/Widgets/Indicator/MeterBase.h"

#include <QColor>
#include <QString>

#include <array>

/// The chromatic meter: the level of one meter of the unit as a single colour, a lamp whose colour
/// tells the level's band. Six threshold and colour pairs, from "Upper Nominal Level" down to
/// "Inactive": at or above the first threshold the first colour; between two thresholds a blend of
/// their colours; below the last the last colour. The family leaves give the channel types, the type
/// key and the request expressions, as for the bar meter.
class cZUNetChromaticMeterWidget : public cZUNetMeterBase
{
    Q_OBJECT
    Q_PROPERTY(QColor meterColor READ meterColor NOTIFY meterColorChanged)
    Q_PROPERTY(QString imageOnIdentifier READ imageOnIdentifier NOTIFY imageOnIdentifierChanged)

public:
    static constexpr int kPairs = 6;
    static constexpr int kMinimumThreshold = -78;
    static constexpr int kMaximumThreshold = 18;
    /// The level that shows the lamp's lowest band.
    static constexpr float kMinimumDb = -200.0f;

    using cZUNetMeterBase::cZUNetMeterBase;

    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    QStringList ImageIdentifiers() override;
    void ReplaceImageId(const QString& oldId, const QString& newId) override;
    void ConnectSignalsAndSlots() override;
    void AddPropertiesToList() override;

    /// The colour the thresholds and colours give a level.
    QColor ColourFor(float db) const;
    /// Stores the colour, announcing a change.
    void SetMeterColor(const QColor& colour);

    QColor meterColor() const { return mMeterColor; }
    QString imageOnIdentifier() const;

    std::array<cLazyInt, kPairs> mThresholdProperties;
    std::array<cLazyColour, kPairs> mColourProperties;
    cLazyImage mLedImageProperty;

Q_SIGNALS:
    void meterColorChanged();
    void imageOnIdentifierChanged();
    /// The image behind the LED Image id changed in the configuration.
    void onImageChanged();

protected Q_SLOTS:
    void ValueChanged();
    void ColourPropertyChanged();
    void PropertyOnImageSelectionChanged();
    /// Lightgrey, unannounced, and the level far below every band.
    void SetMeterToMinimum() override;

private:
    void LedImageChanged();

    QColor mMeterColor { QStringLiteral("lightgrey") };
};
