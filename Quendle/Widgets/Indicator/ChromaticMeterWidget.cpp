/*
 * Shows a meter's level as one colour, chosen from six threshold and colour pairs.
 * AddPropertiesToList declares the pairs with their defaults. ConnectSignalsAndSlots recolours the
 * lamp whenever the level or a threshold changes. ColourFor turns a level into a colour, and
 * SetMeterColor stores it. The layout keeps each pair as numbered attributes, which
 * WriteAttributes writes and LoadAttributes reads back in the same order.
 */
#include "Quendle/Widgets/Indicator/ChromaticMeterWidget.h"

#include "Quendle/AppCommon/ChannelColours.h"
#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// The label and default value of one pair's two properties.
struct sPairDefaults {
    const char* mThresholdLabel;
    int mThreshold;
    const char* mColourLabel;
    const char* mColour;
};

// Index 0 is the highest band. The default thresholds fall from 12 down to -78, and ColourFor
// walks the pairs from the top down.
const sPairDefaults kPairDefaults[cZUNetChromaticMeterWidget::kPairs] = {
    { "Upper Nominal Level", 12, "Colour Upp Nom", "#D35400" },
    { "Nominal Level", 3, "Colour Nom", "#F1C40F" },
    { "Lower Nominal Level", -20, "Colour Low Nom", "#2ECC71" },
    { "Signal Present", -40, "Colour Sig Pres", "#16A085" },
    { "Active 'Open Mic'", -50, "Colour Active", "#2471A3" },
    { "Inactive", -78, "Colour Inactive", "#001326" },
};

// The attribute number runs from 1 to kPairs, one more than the index into the property arrays.
QString ThresholdAttribute(int pair)
{
    return QStringLiteral("threshold_%1").arg(pair);
}

QString ColourAttribute(int pair)
{
    return QStringLiteral("color_%1").arg(pair);
}

} // namespace

void cZUNetChromaticMeterWidget::AddPropertiesToList()
{
    cZUNetMeterBase::AddPropertiesToList();
    // The LED image comes first among the meter's own properties, ahead of the addressing
    // properties and the pairs.
    mLedImageProperty.Declare(*this, "LED Image", ImageHost(Configuration()));
    mLedImageProperty.setStringValue(QStringLiteral("default_led_on_0"));
    AddAddressingProperties();
    for (int pair = 0; pair < kPairs; ++pair) {
        const sPairDefaults& defaults = kPairDefaults[pair];
        // Each threshold is bounded to kMinimumThreshold..kMaximumThreshold, -78 to 18.
        mThresholdProperties[pair].Declare(
            *this, defaults.mThresholdLabel, defaults.mThreshold, kMinimumThreshold, kMaximumThreshold);
        mColourProperties[pair].Declare(*this, defaults.mColourLabel, QColor(QLatin1String(defaults.mColour)));
    }
}

void cZUNetChromaticMeterWidget::ConnectSignalsAndSlots()
{
    cZUNetMeterBase::ConnectSignalsAndSlots();
    using cThis = cZUNetChromaticMeterWidget;
    mLedImageProperty.Connect(&cThis::LedImageChanged);
    mLedImageProperty.ConnectImage(&cThis::onImageChanged);
    // Called once here, so the radius's visibility matches the starting image before any image
    // change.
    PropertyOnImageSelectionChanged();
    // Only the thresholds are connected; a colour change is not, so it shows with the next value
    // change.
    for (cLazyInt& threshold : mThresholdProperties)
        threshold.Connect(&cThis::ColourPropertyChanged);
    // A new colour shows at the next level.
    connect(this, &cZUNetMeterBase::valueChanged, this, &cThis::ValueChanged);
}

void cZUNetChromaticMeterWidget::LedImageChanged()
{
    Q_EMIT imageOnIdentifierChanged();
    PropertyOnImageSelectionChanged();
}

void cZUNetChromaticMeterWidget::PropertyOnImageSelectionChanged()
{
    // The radius is offered only while the LED image id is "_basic".
    mRadiusProperty.setVisible(imageOnIdentifier() == QLatin1String("_basic"));
}

void cZUNetChromaticMeterWidget::ColourPropertyChanged()
{
    ValueChanged();
}

// Example with the defaults: db = 7.5 is below 12, so it falls to k = 1 with threshold 3. Then t =
// (7.5 - 3) / (12 - 3) = 0.5, halfway between the Nominal and Upper Nominal colours.
QColor cZUNetChromaticMeterWidget::ColourFor(float db) const
{
    // At or above the top threshold the top colour is returned, with no blending.
    if (db >= float(mThresholdProperties[0].IntValue()))
        return mColourProperties[0].ColourValue();
    for (int k = 1; k < kPairs; ++k) {
        const float threshold = float(mThresholdProperties[k].IntValue());
        // At a threshold its own colour as set: a blend at 0 goes through L*C*h and back, a step off.
        if (db == threshold)
            return mColourProperties[k].ColourValue();
        if (db > threshold) {
            // The first threshold reached: the one above is higher than the level, so t lies in 0..1.
            const float above = float(mThresholdProperties[k - 1].IntValue());
            const double t = double(db - threshold) / double(above - threshold);
            return cColorInterpolator::InterpolateColour(
                mColourProperties[k].ColourValue(), mColourProperties[k - 1].ColourValue(), t);
        }
    }
    // Below the last threshold, and a level that is not a number.
    return mColourProperties[kPairs - 1].ColourValue();
}

void cZUNetChromaticMeterWidget::ValueChanged()
{
    SetMeterColor(ColourFor(value()));
}

void cZUNetChromaticMeterWidget::SetMeterColor(const QColor& colour)
{
    // An unchanged colour returns without emitting, so equal levels cause no repaint.
    if (colour == mMeterColor)
        return;
    mMeterColor = colour;
    Q_EMIT meterColorChanged();
}

void cZUNetChromaticMeterWidget::SetMeterToMinimum()
{
    // Assigned directly, not through SetMeterColor, so no meterColorChanged is emitted.
    mMeterColor = QColor(QStringLiteral("lightgrey"));
    // The meter driver can be null; when it is, only the colour is reset.
    if (MeterDriver())
        MeterDriver()->SetValue(kMinimumDb);
}

QString cZUNetChromaticMeterWidget::imageOnIdentifier() const
{
    return mLedImageProperty.stringValue();
}

QStringList cZUNetChromaticMeterWidget::ImageIdentifiers()
{
    return { imageOnIdentifier() };
}

void cZUNetChromaticMeterWidget::ReplaceImageId(const QString& oldId, const QString& newId)
{
    // The id is replaced only when it matches exactly; any other id is left as it is.
    if (imageOnIdentifier() == oldId)
        mLedImageProperty.setStringValue(newId);
}

void cZUNetChromaticMeterWidget::LoadAttributes(const cLayoutReader& reader)
{
    cZUNetMeterBase::LoadAttributes(reader);
    // Pairs in the writer's order: threshold k, then colour k, then pair k + 1.
    int pair = 1;
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == ThresholdAttribute(pair)) {
            mThresholdProperties[pair - 1].SetIntValue(ReadInt(value));
        } else if (name == ColourAttribute(pair)) {
            mColourProperties[pair - 1].setStringValue(value.toString());
            // Clamped at kPairs, so after the sixth colour any further pair-6 attributes overwrite
            // pair 6, and nothing indexes past the arrays.
            pair = qMin(pair + 1, kPairs);
        } else if (name == WidgetXml::kOnImageResourceId) {
            // The image id is cut to kMaxTextLength and passed through the configuration's
            // ConvertImageId before it is stored.
            mLedImageProperty.setStringValue(Configuration().ConvertImageId(ReadBoundedText(value, kMaxTextLength)));
        }
    }
}

void cZUNetChromaticMeterWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetMeterBase::WriteAttributes(writer);
    // Written as threshold k, then colour k, from pair 1 up: the exact order LoadAttributes reads.
    for (int pair = 1; pair <= kPairs; ++pair) {
        writer.writeAttribute(ThresholdAttribute(pair), mThresholdProperties[pair - 1].stringValue());
        writer.writeAttribute(ColourAttribute(pair), mColourProperties[pair - 1].stringValue());
    }
    writer.writeAttribute(WidgetXml::kOnImageResourceId, imageOnIdentifier());
}
