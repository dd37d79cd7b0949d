/*
 * Fills the rotary for the second family, whose control types are corvolevel, corvoxplevel and
 * corvooutputBal and whose channel list depends on the control type. mCurrentChannelTypes and
 * mCurrentControlTypes hold the tables in use, and changing the control type swaps the channel
 * list. LoadAttributes widens every table while a layout is read, so that stored codes such as
 * level and outputBal still match, and then maps them to the current codes. The request key comes
 * from the control type, and the level type stays hidden.
 */
#include "Quendle/Widgets/Control/RotaryWidgetVespril.h"

#include "Quendle/Widgets/Families/Families.h"

#include <QXmlStreamReader>

namespace
{

const QLatin1String kLevel("corvolevel");
const QLatin1String kCrosspointLevel("corvoxplevel");
const QLatin1String kOutputBalance("corvooutputBal");

/// The labels with the row of `code` selected, the first when it is not there.
void Select(cLazyCombo& combo, const cZUNetWidget::tCodeTable& table, const QString& code)
{
    // qMax turns a negative index from IndexOfCode into 0.
    combo.UpdateComboValues(table.Labels(), qMax(0, table.IndexOfCode(code)), false);
}

} // namespace

const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mControlTypeIndexToCodesWithoutOldTypes
    = Families::Pick(Families::Second::LevelTypes(), { "corvolevel", "corvoxplevel", "corvooutputBal" });
// The codes level and outputBal appear only in this table, which is used while loading.
const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mControlTypeIndexToCodesWithOldTypes = Families::Pick(
    Families::Second::LevelTypes(), { "level", "outputBal", "corvolevel", "corvoxplevel", "corvooutputBal" });
const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mChannelTypeIndexToCodesAll
    = Families::Pick(Families::Second::ChannelTypes(), { "ip", "zone", "room", "controlgrp" });
const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mChannelTypeIndexToCodesLevel = mChannelTypeIndexToCodesAll;
const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mChannelTypeIndexToCodesXPointSource
    = Families::Second::CrossPointSources();
const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mChannelTypeIndexToCodesXPointDest
    = Families::Second::CrossPointDestinations();
const cZUNetWidget::tCodeTable cZUNetRotaryWidgetVespril::mChannelTypeIndexToCodesBalance
    = Families::Second::CrossPointDestinations();

const QString& cZUNetRotaryWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_rotary");
    return type;
}

std::list<std::string> cZUNetRotaryWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    return { "mainlevel/ip/\\d+", "mainlevel/zone/\\d+", "mainlevel/controlgrp/\\d+", "sendlevel/ip/\\d+/zone/\\d+",
        "sendlevel/zone/\\d+/zone/\\d+", "outputBal/mainlevel/zone/\\d+", "corvolevel/room/\\d+" };
}

void cZUNetRotaryWidgetVespril::Init()
{
    cZUNetRotaryWidget::Init();
    // The widget starts as a level control over the level channel list, and only the current
    // control types are offered.
    mCurrentChannelTypes = mChannelTypeIndexToCodesLevel;
    mChannelType.Declare(*this, "Channel Type", 0, mCurrentChannelTypes.Labels());
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, mChannelTypeIndexToCodesXPointDest.Labels());
    mCurrentControlTypes = mControlTypeIndexToCodesWithoutOldTypes;
    mControlType.Declare(*this, "Control Type", 0, mCurrentControlTypes.Labels());
    ConnectSignalsAndSlots();
    AddProppertiesToList();
    SetPropertyVisibility();
}

void cZUNetRotaryWidgetVespril::ConnectSignalsAndSlots()
{
    cZUNetRotaryWidget::ConnectSignalsAndSlots();
    mControlType.Connect(&cZUNetRotaryWidgetVespril::PropertyControlTypeChanged);
    mChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyChannelTypeChanged);
    mDestChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyDestChannelTypeChanged);
}

const cZUNetWidget::tCodeTable& cZUNetRotaryWidgetVespril::ChannelTypesFor(
    const QString& controlType, const tCodeTable& otherwise)
{
    // corvoxplevel maps to the crosspoint sources and corvooutputBal to the balance list. Any
    // other code returns otherwise, so an unknown control type keeps the list already in use.
    if (controlType == kLevel)
        return mChannelTypeIndexToCodesLevel;
    if (controlType == kCrosspointLevel)
        return mChannelTypeIndexToCodesXPointSource;
    if (controlType == kOutputBalance)
        return mChannelTypeIndexToCodesBalance;
    return otherwise;
}

QStringList cZUNetRotaryWidgetVespril::CreateChannelTypePropertiesListAndUpateCodes()
{
    // While loading, the full list is used so that any stored channel code is found.
    mCurrentChannelTypes
        = mLoading ? mChannelTypeIndexToCodesAll : ChannelTypesFor(ControlTypeCode(), mCurrentChannelTypes);
    return mCurrentChannelTypes.Labels();
}

void cZUNetRotaryWidgetVespril::PropertyControlTypeChanged()
{
    // During loading, LoadAttributes switches the tables itself, so the combo changes it makes are
    // ignored here.
    if (mLoading)
        return;
    // The channel combo goes back to index 0, because the old index may mean another type in the
    // new list.
    mChannelType.UpdateComboValues(CreateChannelTypePropertiesListAndUpateCodes(), 0, false);
    SetPropertyVisibility();
}

void cZUNetRotaryWidgetVespril::SetPropertyVisibility()
{
    cZUNetRotaryWidget::SetPropertyVisibility();
    // The level type is always hidden, because this family's key comes from the control type.
    mLevelType.setVisible(false);
    const QString control = ControlTypeCode();
    const bool balance = control == kOutputBalance;
    // Balance hides the gain range, the taper and the destination; the other control types show
    // the taper.
    if (balance) {
        const std::initializer_list<cLazyPropertyBase*> hidden { &mMinGain, &mMaxGain, &mMinToInf, &mAudioTaper,
            &mDestChannelType, &mDestChannelNumber };
        for (cLazyPropertyBase* property : hidden)
            property->setVisible(false);
    } else {
        mAudioTaper.setVisible(true);
    }
    // The destination fields appear only for crosspoint levels.
    if (control == kLevel || control == kCrosspointLevel) {
        mDestChannelType.setVisible(control == kCrosspointLevel);
        mDestChannelNumber.setVisible(control == kCrosspointLevel);
    }
}

bool cZUNetRotaryWidgetVespril::IsLevelControl()
{
    const QString control = ControlTypeCode();
    return control == kLevel || control == kCrosspointLevel;
}

void cZUNetRotaryWidgetVespril::GetObjectNamesAndParametersString(std::string& key)
{
    const QString control = ControlTypeCode();
    const sChannelAddress channels = Channels();
    // The type code is read through the list in use, so the same index gives different codes under
    // different control types.
    const QString type = channels.TypePart(mCurrentChannelTypes);
    const QString number = channels.NumberPart();
    QString text;
    // corvolevel with room 4 gives "corvolevel/room/4", and with zone 4 gives "mainlevel/zone/4".
    // Balance always gives "outputBal/mainlevel/zone/<number>" whatever the channel type.
    if (control == kOutputBalance)
        text = QStringLiteral("outputBal/mainlevel/zone/") + number;
    else if (control == kLevel && type == QLatin1String("room"))
        text = QStringLiteral("corvolevel/room/") + number;
    else if (control == kLevel)
        text = QStringLiteral("mainlevel/") + type + '/' + number;
    else if (control == kCrosspointLevel)
        text = QStringLiteral("sendlevel/") + type + '/' + number + '/'
            + channels.DestTypePart(mChannelTypeIndexToCodesXPointDest) + '/' + channels.DestNumberPart();
    // A control type that matches no branch leaves the key empty.
    key = text.toStdString();
}

void cZUNetRotaryWidgetVespril::LoadAttributes(const cLayoutReader& reader)
{
    // Every table the family ever stored is current while the attributes are read, so that any
    // stored code is found; the flag stays set until the current tables are back, so that the
    // control-type reaction cannot reset the channel type chosen here.
    mLoading = true;
    // With mLoading set, this returns the full channel list, and both channel combos offer it
    // while attributes are read.
    const QStringList allChannels = CreateChannelTypePropertiesListAndUpateCodes();
    mChannelType.UpdateComboValues(allChannels, 0, false);
    mDestChannelType.UpdateComboValues(allChannels, 0, false);
    mCurrentControlTypes = mControlTypeIndexToCodesWithOldTypes;
    mControlType.UpdateComboValues(mCurrentControlTypes.Labels(), 0, false);
    cZUNetRotaryWidget::LoadAttributes(reader);

    QString control = ControlTypeCode();
    // Old codes map to new ones: level becomes corvoxplevel when the stored level type is
    // sendlevel and corvolevel otherwise, and outputBal becomes corvooutputBal.
    if (control == QLatin1String("level"))
        control = LevelTypeCode() == QLatin1String("sendlevel") ? kCrosspointLevel : kLevel;
    else if (control == QLatin1String("outputBal"))
        control = kOutputBalance;
    // Codes are read by index through the full list, which the combos still show.
    const QString channel = mChannelTypeIndexToCodesAll.CodeOf(&mChannelType);
    const QString destination = mChannelTypeIndexToCodesAll.CodeOf(&mDestChannelType);

    // The current tables come back, and each combo selects its code again by value, falling to
    // index 0 when the code is not in the new list.
    mCurrentControlTypes = mControlTypeIndexToCodesWithoutOldTypes;
    Select(mControlType, mCurrentControlTypes, control);
    // An unmatched control type falls back to the level channel list.
    mCurrentChannelTypes = ChannelTypesFor(control, mChannelTypeIndexToCodesLevel);
    Select(mChannelType, mCurrentChannelTypes, channel);
    Select(mDestChannelType, mChannelTypeIndexToCodesXPointDest, destination);
    // The flag is cleared only once every table is current, and visibility then follows the loaded
    // control type.
    mLoading = false;
    SetPropertyVisibility();
}
