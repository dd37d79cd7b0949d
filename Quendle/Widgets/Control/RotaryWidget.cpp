/*
 * Turns the level base into a knob that is either a gain control or a pan or balance control,
 * depending on its control type. setValue clamps QML's 0..1 value, and QmlValueChanged turns it
 * into a code sent through the driver. DriverValueChanged turns the driver's code back into mValue
 * and emits valueChanged, so the knob shows only what the unit holds. SetOnline requests the key
 * built from the control type, level type and channel address, and a change of control type
 * rebuilds the level type list.
 */
#include "Quendle/Widgets/Control/RotaryWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/Control/LevelLaw.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace
{

const QLatin1String kControlTypeAttribute("controlType");
const QLatin1String kPan("pan");
const QLatin1String kOutputBalance("outputBal");

} // namespace

// Three level types picked from the large family's list; outputBal is removed again unless the
// control type is pan.
const cZUNetWidget::tCodeTable cZUNetRotaryWidget::mRotaryLevelTypeIndexToCodes
    = Families::Pick(Families::Large::LevelTypes(), { "mainlevel", "sendlevel", "outputBal" });

cZUNetRotaryWidget::cZUNetRotaryWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetLevelControlWidgetBase(id, parent, configuration)
{
    cImageResourceHost& images = ImageHost(configuration);
    mBackgroundImage.Declare(*this, "Background Image", images);
    mControlImage.Declare(*this, "Knob Image", images);
    mLevelTypeCodes = mRotaryLevelTypeIndexToCodes.Codes();
    mLevelType.UpdateComboValues(mRotaryLevelTypeIndexToCodes.Labels(), 0, true);
    // Default images, kept until a layout or the editor selects others.
    mControlImage.setStringValue(QStringLiteral("default_rotary_pointer_0"));
    mBackgroundImage.setStringValue(QStringLiteral("default_gen_rotary_0"));
}

void cZUNetRotaryWidget::AddProppertiesToList()
{
    // The editor shows the properties in this order.
    ListInOrder({ &mOverlayColour, &mText, &mFont, &mTextColour, &mKnobColour, &mControlImage, &mBackgroundImage,
        &mControlType, &mLevelType, &mChannelType, &mChannelNumber, &mDestChannelType, &mDestChannelNumber,
        &mAudioTaper, &mMinGain, &mMaxGain, &mMinToInf });
}

void cZUNetRotaryWidget::ConnectSignalsAndSlots()
{
    cZUNetLevelControlWidgetBase::ConnectSignalsAndSlots();
    // The control image drives both the knob colour check and a separate image signal for QML. The
    // background image only needs its identifier signal and its image signal.
    mControlImage.Connect(&cZUNetLevelControlWidgetBase::PropertyControlImageSelectionChanged);
    mControlImage.ConnectImage(&cZUNetLevelControlWidgetBase::controlImageChanged);
    mBackgroundImage.Connect(&cZUNetLevelControlWidgetBase::imageBackgroundIdentifierChanged);
    mBackgroundImage.ConnectImage(&cZUNetLevelControlWidgetBase::backgroundImageChanged);
}

QString cZUNetRotaryWidget::ControlTypeCode() const
{
    return GetControlTypeIndexToCodes().CodeOf(&mControlType);
}

bool cZUNetRotaryWidget::IsLevelControl()
{
    // Only the control type code "level" makes a gain control. Every other code, pan included,
    // uses the linear 0 to kPanScale mapping.
    return ControlTypeCode() == QLatin1String("level");
}

std::string cZUNetRotaryWidget::LevelKey(const tCodeTable& channelTypes) const
{
    const QString level = LevelTypeCode();
    const sChannelAddress channels = Channels();
    // For a mainlevel with channel type code T and number 5, this gives "mainlevel/T/5". A send
    // adds the destination's type and number after that.
    QStringList parts { level, channels.TypePart(channelTypes), channels.NumberPart() };
    if (level == QLatin1String("sendlevel"))
        parts << channels.DestTypePart(channelTypes) << channels.DestNumberPart();
    return parts.join(QLatin1Char('/')).toStdString();
}

void cZUNetRotaryWidget::GetObjectNamesAndParametersString(std::string& key)
{
    const QString control = ControlTypeCode();
    // Pan and output balance put their code in front of the level key, giving "pan/mainlevel/T/5".
    // A level control sends the level key alone. The key is appended to, so callers pass an empty
    // string.
    if (control == kPan || control == kOutputBalance)
        key = control.toStdString() + '/';
    key += LevelKey(GetChannelTypeIndexToCodes());
}

std::string cZUNetRotaryWidget::RequestKey()
{
    std::string key;
    GetObjectNamesAndParametersString(key);
    return key;
}

void cZUNetRotaryWidget::SetOnline()
{
    // The base goes on line first. The reply to the request arrives later in
    // NetObjectNamesAndParametersReceived, which links the driver.
    cZUNetWidget::SetOnline();
    // The one level driver stays: a new one would hold "no value yet" until the unit answers.
    RequestNetObjectNameAndParameter(RequestKey());
}

void cZUNetRotaryWidget::PropertyControlTypeChanged()
{
    SetLevelTypeIndexToCodesForControlType();
}

void cZUNetRotaryWidget::SetLevelTypeIndexToCodesForControlType()
{
    SetPropertyVisibility();
    // The previous selection is kept as a code, not an index, because row indexes shift when
    // outputBal is added or removed.
    const QString previous = LevelTypeCode();
    const bool pan = ControlTypeCode() == kPan;
    tCodeTable rows;
    for (const auto& row : mRotaryLevelTypeIndexToCodes) {
        // outputBal stays only for pan. Switching from pan to level drops it and leaves mainlevel
        // and sendlevel.
        if (pan || row.second != kOutputBalance)
            rows.append(row);
    }
    mLevelTypeCodes = rows.Codes();
    mLevelType.UpdateComboValues(rows.Labels(), 0, false);
    // The old selection is restored by its code, unless it was outputBal and that row is gone;
    // then the combo stays at index 0.
    if (pan || previous != kOutputBalance)
        SetComboPropertyIndex(previous, mLevelTypeCodes, &mLevelType);
    // A new level type changes the key, so an online widget requests again.
    if (IsOnline())
        SetOnline();
}

void cZUNetRotaryWidget::SetPropertyVisibility()
{
    cZUNetLevelControlWidgetBase::SetPropertyVisibility();
    const bool pan = ControlTypeCode() == kPan;
    // Pan hides the gain range and the -Inf option whatever the base decided. Other control types
    // keep the base's choice for those and show the taper.
    if (pan) {
        mMinGain.setVisible(false);
        mMaxGain.setVisible(false);
        mMinToInf.setVisible(false);
    }
    mAudioTaper.setVisible(!pan);
}

void cZUNetRotaryWidget::setValue(double value)
{
    // Values that are not finite are dropped before clamping, so only 0..1 ever reaches
    // QmlValueChanged.
    if (!std::isfinite(value))
        return;
    QmlValueChanged(qBound(0.0, value, 1.0));
}

void cZUNetRotaryWidget::QmlValueChanged(double position)
{
    // The value follows the driver, which tells this widget at once when the code changed.
    const UWORD code
        = IsLevelControl() ? sLevelLaw::Of(*this).CodeOf(position) : UWORD(std::trunc(kPanScale * position));
    SendLevel(code);
}

void cZUNetRotaryWidget::DriverValueChanged(UWORD code)
{
    const double position
        = IsLevelControl() ? sLevelLaw::Of(*this).PositionOf(code) : qMin(1.0, double(code) / kPanScale);
    // An unchanged position emits nothing, so repeated codes do not wake QML.
    if (position == mValue)
        return;
    mValue = position;
    Q_EMIT valueChanged();
}

void cZUNetRotaryWidget::LoadAttributes(const cLayoutReader& reader)
{
    cZUNetLevelControlWidgetBase::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    // The control type is read after the base's attributes. When the attribute is absent, the
    // combo keeps its current index.
    const QStringRef control = attributes.value(kControlTypeAttribute);
    if (!control.isNull())
        SetComboPropertyIndex(control.toString(), GetControlTypeIndexToCodes().Codes(), &mControlType);
}

void cZUNetRotaryWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetLevelControlWidgetBase::WriteAttributes(writer);
    writer.writeAttribute(kControlTypeAttribute, ControlTypeCode());
}
