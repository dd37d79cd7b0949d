/*
 * Gives gain widgets their shared editor properties and one word driver that carries the unit's
 * gain code. Init makes the driver through CreateDriver. When the unit answers the name request,
 * NetObjectNamesAndParametersReceived stores the names, enables the widget and links the first
 * name both ways to the driver. Values from the unit pass through DriverChanged and
 * LevelDriverValueChanged to the leaf's DriverValueChanged, and the leaf sends user positions back
 * through SendLevel. While online, the property change slots call the leaf's SetOnline again so
 * that a changed address is requested anew, and LoadAttributes and WriteAttributes map the
 * properties to layout attributes.
 */
#include "Quendle/Widgets/Control/LevelControlWidgetBase.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Shared by every level widget: its labels fill the Min = -Inf and Audio Taper combos, and its
// codes are what layout attributes store for them.
const cZUNetWidget::tCodeTable cZUNetLevelControlWidgetBase::mOnOffIndexToCodes = Families::OnOff();

cZUNetLevelControlWidgetBase::cZUNetLevelControlWidgetBase(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
{
    // Made once: every widget shares them.
    static const QStringList onOff = mOnOffIndexToCodes.Labels();
    // A single empty entry until the leaf puts its own level type labels in the combo.
    static const QStringList noLevelTypes { QString() };
    static const QColor textColour(QStringLiteral("#000000"));
    static const QColor knobColour(QStringLiteral("#04FFC5"));
    static const QColor overlayColour(QStringLiteral("#66FFFF00"));
    mText.Declare(*this, "Text", QString());
    mLevelType.Declare(*this, "Level Type", 0, noLevelTypes);
    mChannelNumber.Declare(*this, "Channel Number", 1, 1, 1000);
    mDestChannelNumber.Declare(*this, "Dest Channel Number", 1, 1, 1000);
    mMinGain.Declare(*this, "Min Gain", -128, -128, 10);
    mMaxGain.Declare(*this, "Max Gain", 10, -128, 10);
    mMinToInf.Declare(*this, "Min = -Inf", 1, onOff);
    mAudioTaper.Declare(*this, "Audio Taper", 0, onOff);
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mTextColour.Declare(*this, "Text Colour", textColour);
    mKnobColour.Declare(*this, "Knob Colour", knobColour);
    mOverlayColour.Declare(*this, "Overlay Colour", overlayColour);
}

// The driver is given back through RetireDriver rather than deleted here, and the null guards in
// the other methods hold once the pointer is cleared.
cZUNetLevelControlWidgetBase::~cZUNetLevelControlWidgetBase()
{
    RetireDriver(mLevelDriver);
    mLevelDriver = nullptr;
}

// The base's Init runs first, then the driver is made, and the leaves' Init runs this before
// declaring their own combos.
void cZUNetLevelControlWidgetBase::Init()
{
    cZUNetWidget::Init();
    CreateDriver();
}

// The driver is named after the widget's type key followed by its id, so type zunet_rotary with id
// 7 gives "zunet_rotary7". Any older driver is retired first, so a second call still leaves one
// driver.
void cZUNetLevelControlWidgetBase::CreateDriver()
{
    // Type keys are ASCII.
    const QByteArray name = (Type() + QString::number(widgetId())).toUtf8();
    RetireDriver(mLevelDriver);
    // The batch lock is held from here to the end, so creation, listener setup and registration
    // happen under it together.
    const cWidgetBatch::cLock locker;
    mLevelDriver = new cZUNetUWORDDriver(this, name.constData());
    // Changes reach the widget through its private cDriverListener base, whose DriverChanged
    // forwards to LevelDriverValueChanged.
    mLevelDriver->SetListener(this);
    // The result is not kept here: CreateAssignments and NetObjectNamesAndParametersReceived call
    // DriverRegistered again before they link or enable.
    DriverRegistered(mLevelDriver);
}

// The argument is not needed, because this widget sets itself as listener only on mLevelDriver.
void cZUNetLevelControlWidgetBase::DriverChanged(cZUNetDriverBase& /*driver*/)
{
    LevelDriverValueChanged();
}

void cZUNetLevelControlWidgetBase::LevelDriverValueChanged()
{
    // Read once: the unit's thread may store another value between two reads.
    if (!mLevelDriver)
        return;
    const UWORD code = mLevelDriver->Value();
    // NO_VALUE means the unit has sent no gain yet, so the leaf's position is left where it is
    // instead of being moved to a meaningless code.
    if (code != cZUNetUWORDDriver::NO_VALUE)
        DriverValueChanged(code);
}

void cZUNetLevelControlWidgetBase::gestureEnded()
{
    // If the unit has given no value yet, there is nothing to take again, and the control keeps
    // its position.
    if (mLevelDriver && mLevelDriver->HasValue())
        mLevelDriver->TakeValueAgain();
}

void cZUNetLevelControlWidgetBase::SendLevel(UWORD code)
{
    // A missing driver drops the send, and NO_VALUE is refused so that the driver's own "no value"
    // marker never reaches the unit as a gain.
    if (!mLevelDriver || code == cZUNetUWORDDriver::NO_VALUE)
        return;
    mLevelDriver->SetValue(code);
}

// SetOffline and NetObjectNamesAndParametersReceived both call this with remove set before doing
// anything else, so no link from an earlier name list survives.
void cZUNetLevelControlWidgetBase::CreateAssignments(bool remove)
{
    if (remove) {
        RemoveLinks();
        return;
    }
    // Nothing is linked while the unit has named no object or the driver is not registered, and
    // the widget's state is left as it is.
    if (mNetObjectNamesAndParameters.empty() || !DriverRegistered(mLevelDriver))
        return;
    // Only the first name and parameter pair is used, and any later pairs in the list are ignored.
    const auto& first = mNetObjectNamesAndParameters.front();
    // Sync: the unit sends the current gain at once; the mirror link carries the widget's sends.
    QueueLink(first.first, first.second, mLevelDriver->GetName(), PARAMETER_BASE, true, true);
}

void cZUNetLevelControlWidgetBase::SetOffline()
{
    // The link is removed before the base goes off line. Afterwards, a driver that is missing or
    // failed to register leaves the widget disabled.
    CreateAssignments(true);
    cZUNetWidget::SetOffline();
    // The one driver stays unregistered for the widget's life, and so the widget stays disabled.
    if (!mLevelDriver || mLevelDriver->RegistrationFailed())
        SetDisabled(true);
}

void cZUNetLevelControlWidgetBase::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // The old link goes first whatever the status, so a failed reply also leaves nothing linked.
    CreateAssignments(true);
    // Any non-zero status counts as failure: the names are cleared and the widget is disabled
    // until a later reply succeeds.
    if (status != 0) {
        mNetObjectNamesAndParameters.clear();
        SetDisabled(true);
        return;
    }
    mNetObjectNamesAndParameters = namesAndParameters;
    // A driver nothing can link to keeps the widget disabled.
    if (!DriverRegistered(mLevelDriver))
        return;
    // The widget is enabled only when both the names and the driver are good, and the link follows
    // straight after.
    SetDisabled(false);
    CreateAssignments(false);
    // Before the unit's first value the driver holds "no value yet", which is no position.
    LevelDriverValueChanged();
}

QString cZUNetLevelControlWidgetBase::LevelTypeCode() const
{
    return CodeAt(mLevelTypeCodes, mLevelType.Index());
}

QString cZUNetLevelControlWidgetBase::AudioTaperCode() const
{
    // The Audio Taper combo's on/off code, which SetPropertyVisibility compares with "on".
    return mOnOffIndexToCodes.CodeOf(&mAudioTaper);
}

sChannelAddress cZUNetLevelControlWidgetBase::Channels() const
{
    auto* self = const_cast<cZUNetLevelControlWidgetBase*>(this);
    // Packs the four channel properties into one address, which loading, writing and the leaves'
    // request keys all read.
    return sChannelAddress::Of(
        self->mChannelType, self->mChannelNumber, self->mDestChannelType, self->mDestChannelNumber);
}

QString cZUNetLevelControlWidgetBase::text() const
{
    return mText.stringValue();
}

QString cZUNetLevelControlWidgetBase::imageBackgroundIdentifier() const
{
    return mBackgroundImage ? mBackgroundImage.stringValue() : QString();
}

QString cZUNetLevelControlWidgetBase::imageControlIdentifier() const
{
    return mControlImage ? mControlImage.stringValue() : QString();
}

QString cZUNetLevelControlWidgetBase::textFont() const
{
    return mFont.stringValue();
}

QString cZUNetLevelControlWidgetBase::textColour() const
{
    return mTextColour.stringValue();
}

QString cZUNetLevelControlWidgetBase::controlColour() const
{
    return mKnobColour.stringValue();
}

QString cZUNetLevelControlWidgetBase::overlayColour() const
{
    return mOverlayColour.stringValue();
}

// Both identifiers are always listed, background first, even when one of them is empty.
QStringList cZUNetLevelControlWidgetBase::ImageIdentifiers()
{
    return { imageBackgroundIdentifier(), imageControlIdentifier() };
}

void cZUNetLevelControlWidgetBase::ReplaceImageId(const QString& oldId, const QString& newId)
{
    for (cLazyImage* image : { &mBackgroundImage, &mControlImage }) {
        // Each image whose current identifier equals oldId takes newId, so both images can change
        // in a single call.
        if (*image && image->stringValue() == oldId)
            image->setStringValue(newId);
    }
}

void cZUNetLevelControlWidgetBase::SetPropertyVisibility()
{
    // The knob colour is offered only when the selected control image can be recoloured.
    mKnobColour.setVisible(IsImageRecolourable(imageControlIdentifier()));
    const QString levelType = LevelTypeCode();
    // The destination fields are changed only for the two gain level types: shown for sendlevel,
    // hidden for mainlevel. Any other code, such as outputBal, leaves their visibility as it was.
    if (levelType == QLatin1String("mainlevel") || levelType == QLatin1String("sendlevel")) {
        const bool destination = levelType != QLatin1String("mainlevel");
        // The destination type is declared by the leaf, so it is skipped while it tests false.
        if (mDestChannelType)
            mDestChannelType.setVisible(destination);
        mDestChannelNumber.setVisible(destination);
    }
    // With audio taper on, the gain range and the -Inf option are hidden. Any other code,
    // including an empty one, shows them.
    const bool range = AudioTaperCode() != QLatin1String("on");
    mMinGain.setVisible(range);
    mMaxGain.setVisible(range);
    mMinToInf.setVisible(range);
}

// The leaves call this from their Init once their own properties are declared, then connect their
// channel-type and image properties themselves.
void cZUNetLevelControlWidgetBase::ConnectSignalsAndSlots()
{
    using cThis = cZUNetLevelControlWidgetBase;
    mText.Connect(&cThis::textChanged);
    mLevelType.Connect(&cThis::PropertyLevelTypeChanged);
    mChannelNumber.Connect(&cThis::PropertyChannelNumberChanged);
    mDestChannelNumber.Connect(&cThis::PropertyDestChannelNumberChanged);
    mAudioTaper.Connect(&cThis::PropertyAudioTaperChanged);
    mFont.Connect(&cThis::textFontChanged);
    mTextColour.Connect(&cThis::textColourChanged);
    mKnobColour.Connect(&cThis::controlColourChanged);
    mOverlayColour.Connect(&cThis::overlayColourChanged);
}

void cZUNetLevelControlWidgetBase::PropertyAudioTaperChanged()
{
    SetPropertyVisibility();
}

void cZUNetLevelControlWidgetBase::PropertyLevelTypeChanged()
{
    // A new level type changes the request key, so an online widget requests again. Visibility
    // follows because the destination fields depend on the level type.
    if (IsOnline())
        SetOnline();
    SetPropertyVisibility();
}

void cZUNetLevelControlWidgetBase::PropertyChannelTypeChanged()
{
    // Channel changes only need a new request, because no visibility depends on them.
    if (IsOnline())
        SetOnline();
}

void cZUNetLevelControlWidgetBase::PropertyChannelNumberChanged()
{
    if (IsOnline())
        SetOnline();
}

void cZUNetLevelControlWidgetBase::PropertyDestChannelTypeChanged()
{
    if (IsOnline())
        SetOnline();
}

void cZUNetLevelControlWidgetBase::PropertyDestChannelNumberChanged()
{
    if (IsOnline())
        SetOnline();
}

void cZUNetLevelControlWidgetBase::PropertyControlImageSelectionChanged()
{
    // QML is told the identifier changed, then the knob colour is checked again against the new
    // image.
    Q_EMIT imageControlIdentifierChanged();
    SetPropertyVisibility();
}

void cZUNetLevelControlWidgetBase::LoadAttributes(const cLayoutReader& reader)
{
    // The base attributes are read first. After that, each layout attribute goes to the channel
    // address or to the one property whose name it matches, and unknown names are skipped.
    cZUNetWidget::LoadAttributes(reader);
    const cConfigBase& configuration = Configuration();
    // The address is built once before the loop, and channels.Load writes into it. One channel
    // type table serves for both the source type and the destination type.
    const sChannelAddress channels = Channels();
    const tCodeTable channelTypes = GetChannelTypeIndexToCodes();
    auto number = [](cLazyInt& property, const QStringRef& text) { property.SetIntValue(ReadInt(text)); };
    // Image ids pass through the configuration's conversion, and they are dropped when the leaf's
    // image property tests false.
    auto image = [&configuration](cLazyImage& property, const QStringRef& text) {
        if (property)
            property.setStringValue(configuration.ConvertImageId(text.toString()));
    };
    // Held const: a loop over the reader's own copy would detach it, attribute by attribute.
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        // Channel attributes are claimed first, and an attribute the address takes is not compared
        // with the other names.
        if (channels.Load(name, value, channelTypes, channelTypes))
            continue;
        // Text values are stored as read. The level type is looked up in mLevelTypeCodes, so the
        // leaf must fill that list before loading. The two on/off combos are looked up in the
        // shared on/off table.
        if (name == WidgetXml::kTextLabel)
            mText.setStringValue(value.toString());
        else if (name == WidgetXml::kLevelType)
            SetComboPropertyIndex(value.toString(), mLevelTypeCodes, &mLevelType);
        else if (name == WidgetXml::kMinGain)
            number(mMinGain, value);
        else if (name == WidgetXml::kMaxGain)
            number(mMaxGain, value);
        else if (name == WidgetXml::kMinToInf)
            mOnOffIndexToCodes.SetCombo(value.toString(), &mMinToInf);
        else if (name == WidgetXml::kAudioTaper)
            mOnOffIndexToCodes.SetCombo(value.toString(), &mAudioTaper);
        else if (name == WidgetXml::kOffImageResourceId)
            image(mBackgroundImage, value);
        else if (name == WidgetXml::kOnImageResourceId)
            image(mControlImage, value);
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value.toString());
        else if (name == WidgetXml::kTextColour)
            mTextColour.setStringValue(value.toString());
        else if (name == WidgetXml::kControlColour)
            mKnobColour.setStringValue(value.toString());
        else if (name == WidgetXml::kOverlayColour)
            mOverlayColour.setStringValue(value.toString());
    }
}

void cZUNetLevelControlWidgetBase::WriteAttributes(QXmlStreamWriter& writer) const
{
    // Every attribute LoadAttributes reads is written as a code rather than an index, so a saved
    // layout loads back into the same selections. Empty image identifiers are still written.
    cZUNetWidget::WriteAttributes(writer);
    const tCodeTable channelTypes = GetChannelTypeIndexToCodes();
    writer.writeAttribute(WidgetXml::kTextLabel, mText.stringValue());
    writer.writeAttribute(WidgetXml::kLevelType, LevelTypeCode());
    Channels().Write(writer, channelTypes, channelTypes);
    writer.writeAttribute(WidgetXml::kMinGain, QString::number(mMinGain.IntValue()));
    writer.writeAttribute(WidgetXml::kMaxGain, QString::number(mMaxGain.IntValue()));
    writer.writeAttribute(WidgetXml::kMinToInf, mOnOffIndexToCodes.CodeOf(&mMinToInf));
    writer.writeAttribute(WidgetXml::kAudioTaper, mOnOffIndexToCodes.CodeOf(&mAudioTaper));
    writer.writeAttribute(WidgetXml::kOffImageResourceId, imageBackgroundIdentifier());
    writer.writeAttribute(WidgetXml::kOnImageResourceId, imageControlIdentifier());
    writer.writeAttribute(WidgetXml::kTextFont, mFont.stringValue());
    writer.writeAttribute(WidgetXml::kTextColour, mTextColour.stringValue());
    writer.writeAttribute(WidgetXml::kControlColour, mKnobColour.stringValue());
    writer.writeAttribute(WidgetXml::kOverlayColour, mOverlayColour.stringValue());
}
