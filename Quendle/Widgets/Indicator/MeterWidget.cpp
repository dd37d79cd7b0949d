/*
 * Gives the bar meter three properties of its own on top of the meter base: an image id, a scale
 * on/off combo and an orientation combo. The combos go through code tables, so the layout file
 * holds codes while the editor shows labels. AddPropertiesToList declares the properties and
 * ConnectSignalsAndSlots ties each one to its signal. LoadAttributes and WriteAttributes carry the
 * three attributes after the base's own. A change of orientation turns the widget on its side,
 * except while attributes load or when the property's extra flag is set.
 */
#include "Quendle/Widgets/Indicator/MeterWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace
{
const QLatin1String kShowMeterScaleAttribute("showMeterScale");
const QLatin1String kOrientationAttribute("orientation");
const QLatin1String kOn("on");
} // namespace

const cZUNetWidget::tCodeTable cZUNetMeterWidget::mOnOffIndexToCodes = Families::OnOff();

const cZUNetWidget::tCodeTable cZUNetMeterWidget::mOrientationIndexToCodes = Families::Orientations();

void cZUNetMeterWidget::AddPropertiesToList()
{
    // Built once, on the first call, and shared by every meter's declarations.
    static const QStringList onOff = mOnOffIndexToCodes.Labels();
    static const QStringList orientations = mOrientationIndexToCodes.Labels();
    cZUNetMeterBase::AddPropertiesToList();
    mImageProperty.Declare(*this, "Image", ImageHost(Configuration()));
    mImageProperty.setStringValue(QStringLiteral("_basic"));
    // Index 0 is each combo's default, the first row of its table.
    mShowScaleProperty.Declare(*this, "Show Scale", 0, onOff);
    mOrientationProperty.Declare(*this, "Orientation", 0, orientations);
    AddAddressingProperties();
}

void cZUNetMeterWidget::ConnectSignalsAndSlots()
{
    cZUNetMeterBase::ConnectSignalsAndSlots();
    using cThis = cZUNetMeterWidget;
    mImageProperty.Connect(&cThis::imageIdentifierChanged);
    mImageProperty.ConnectImage(&cThis::imageChanged);
    mShowScaleProperty.Connect(&cThis::showMeterScaleChanged);
    mOrientationProperty.Connect(&cThis::PropertyOrientationChanged);
}

void cZUNetMeterWidget::SetMeterToMinimum()
{
    // With no driver there is nothing to reset; otherwise the bar is driven to kMinimumDb, where
    // it shows empty.
    if (MeterDriver())
        MeterDriver()->SetValue(kMinimumDb);
}

QString cZUNetMeterWidget::imageIdentifier() const
{
    return mImageProperty.stringValue();
}

bool cZUNetMeterWidget::showMeterScale() const
{
    // True only when the selected row's code is "on"; any other code reads as off.
    return mOnOffIndexToCodes.CodeOf(&mShowScaleProperty) == kOn;
}

QString cZUNetMeterWidget::orientation() const
{
    return mOrientationIndexToCodes.CodeOf(&mOrientationProperty);
}

void cZUNetMeterWidget::PropertyOrientationChanged()
{
    Q_EMIT orientationChanged();
    // The signal goes out before this check, so bindings see the new value even when the turn is
    // skipped; IsMade is tested before the property is dereferenced.
    if (mLoadingAttributes || (mOrientationProperty.IsMade() && mOrientationProperty->ExtraFlag()))
        return;
    TurnOnSide();
}

void cZUNetMeterWidget::LoadAttributes(const cLayoutReader& reader)
{
    cZUNetMeterBase::LoadAttributes(reader);
    // An orientation read from the file never turns the widget.
    mLoadingAttributes = true;
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        // The image id is cut to kMaxTextLength and passed through the configuration's id
        // conversion before it is kept.
        if (name == WidgetXml::kOnImageResourceId)
            mImageProperty.setStringValue(
                Configuration().ConvertImageId(ReadBoundedText(attribute.value(), kMaxTextLength)));
        else if (name == kShowMeterScaleAttribute)
            mOnOffIndexToCodes.SetCombo(attribute.value().toString(), &mShowScaleProperty);
        else if (name == kOrientationAttribute)
            mOrientationIndexToCodes.SetCombo(attribute.value().toString(), &mOrientationProperty);
    }
    // Cleared only after the loop, so no orientation set by the loop reaches TurnOnSide.
    mLoadingAttributes = false;
}

void cZUNetMeterWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetMeterBase::WriteAttributes(writer);
    // The names match those LoadAttributes reads, so a written layout loads back to the same
    // codes.
    writer.writeAttribute(WidgetXml::kOnImageResourceId, imageIdentifier());
    writer.writeAttribute(kShowMeterScaleAttribute, mOnOffIndexToCodes.CodeOf(&mShowScaleProperty));
    writer.writeAttribute(kOrientationAttribute, orientation());
}
