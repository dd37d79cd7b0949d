/*
 * Drives a gain-reduction meter from two objects a mixing unit names for one request key: a level
 * shown through a meter driver, and an on/off state shown through a boolean switch driver.
 * SetOnline resets the level and sends the key. CreateAssignments then links the state at once
 * from the stored reply, but links the level only while the widget is visible, and UpdateLinks
 * adds or drops the level as visibility changes. Links are dropped by retiring drivers and making
 * fresh ones under the same name with the value carried over, so mMeterLinked is cleared with each
 * new meter driver. Init declares the properties, they are loaded from and written to layout XML,
 * and a demo timer wanders the level at random.
 */
#include "Quendle/Widgets/Indicator/GRMeterWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QColor>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstdlib>

namespace
{

// Attribute names this widget reads and writes in the layout XML, alongside the shared WidgetXml
// names; kBasicImage is the Image property's starting identifier, set in Init.
const QLatin1String kTextLabel("textLabel");
const QLatin1String kMeterType("meterType");
const QLatin1String kMeterRadius("meterRadius");
const QLatin1String kShowMeterScale("showMeterScale");
const QLatin1String kOrientation("orientation");
const QString kBasicImage = QStringLiteral("_basic");

} // namespace

// Tables shared by every instance that map the Show Scale and Orientation combo indexes to the
// codes stored in XML and compared against, such as "on" in showMeterScale.
const cZUNetWidget::tCodeTable cZUNetGRMeterWidget::mOnOffIndexToCodes = Families::OnOff();
const cZUNetWidget::tCodeTable cZUNetGRMeterWidget::mOrientationIndexToCodes = Families::Orientations();

cZUNetGRMeterWidget::cZUNetGRMeterWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
{
}

cZUNetGRMeterWidget::~cZUNetGRMeterWidget()
{
    // Both drivers go through RetireDriver rather than a plain delete, the same way
    // RenewMeterDriver and RenewDrivers dispose of the ones they replace.
    RetireDriver(mMeterDriver);
    RetireDriver(mOnOffDriver);
}

void cZUNetGRMeterWidget::Init()
{
    using cThis = cZUNetGRMeterWidget;
    cZUNetWidget::Init();
    // These are function-local statics, so the label lists are built from the shared tables once,
    // on the first Init of any instance.
    static const QStringList onOff = mOnOffIndexToCodes.Labels();
    static const QStringList orientations = mOrientationIndexToCodes.Labels();
    // In the editor's order.
    mRadius.Declare(*this, "Radius", 0.2f, 0.0f, 1.0f);
    mText.Declare(*this, "Text", QString());
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mTextColour.Declare(*this, "Text Colour", QColor(QStringLiteral("#000000")));
    mImage.Declare(*this, "Image", ImageHost(Configuration()));
    // Starts on the basic image; an image attribute in the layout replaces it in LoadAttributes.
    mImage.setStringValue(kBasicImage);
    mShowScale.Declare(*this, "Show Scale", 0, onOff);
    mOrientation.Declare(*this, "Orientation", 0, orientations);
    mChannelType.Declare(*this, "Channel Type", 0, GetChannelTypeIndexToCodes().Labels());
    // Channel numbers run 1 to 1000 with a default of 1; the radius above is a fraction from 0 to
    // 1 with a default of 0.2.
    mChannelNumber.Declare(*this, "Channel Number", 1, 1, 1000);
    mMeterType.Declare(*this, "Meter Type", 0, GetMeterTypeIndexToCodes().Labels());

    // The drivers exist before any signal is connected, so value() and isOn() read driver state
    // from the start: level 0 and off, until SetOnline sets the level to mNoGainReduction.
    MakeMeterDriver(0.0f);
    MakeOnOffDriver(false);

    mImage.Connect(&cThis::imageIdentifierChanged);
    mImage.ConnectImage(&cThis::imageChanged);
    mText.Connect(&cThis::textChanged);
    mMeterType.Connect(&cThis::PropertyMeterTypeChanged);
    mChannelType.Connect(&cThis::PropertyAddressChanged);
    mChannelNumber.Connect(&cThis::PropertyAddressChanged);
    mShowScale.Connect(&cThis::showMeterScaleChanged);
    mTextColour.Connect(&cThis::textColourChanged);
    mFont.Connect(&cThis::textFontChanged);
    mRadius.Connect(&cThis::meterRadiusChanged);
    mOrientation.Connect(&cThis::PropertyOrientationChanged);
    // Showing or hiding the widget links or drops the level object through UpdateLinks.
    connect(this, &cWidget::isVisibleChanged, this, &cThis::UpdateLinks);
}

// Builds one pattern for each pair of meter type and channel type, with the channel number left as
// digits. Meter "comp" and channel "ip" give grmeter/comp/ip/\d+, and 2 meter types by 8 channel
// types give 16 patterns.
std::list<std::string> cZUNetGRMeterWidget::RequestRegExps(const tCodeTable& meterTypes, const tCodeTable& channelTypes)
{
    std::list<std::string> expressions;
    for (const QString& meterType : meterTypes.Codes()) {
        for (const QString& channelType : channelTypes.Codes())
            expressions.push_back("grmeter/" + meterType.toStdString() + '/' + channelType.toStdString() + "/\\d+");
    }
    return expressions;
}

std::string cZUNetGRMeterWidget::RequestKey() const
{
    // sChannelAddress takes non-const pointers, hence the casts; building this key only reads
    // through it.
    const sChannelAddress address { const_cast<cLazyCombo*>(&mChannelType), const_cast<cLazyInt*>(&mChannelNumber) };
    // The key fits the RequestRegExps pattern for the same tables; for example, meter type comp,
    // channel type part ip and number 3 give grmeter/comp/ip/3.
    return ("grmeter/" + MeterTypeCode() + '/' + address.TypePart(GetChannelTypeIndexToCodes()) + '/'
        + address.NumberPart())
        .toStdString();
}

QString cZUNetGRMeterWidget::MeterTypeCode() const
{
    return GetMeterTypeIndexToCodes().CodeOf(&mMeterType);
}

void cZUNetGRMeterWidget::SetOnline()
{
    cZUNetWidget::SetOnline();
    // The level shows no reduction while the request is pending; the reply arrives in
    // NetObjectNamesAndParametersReceived.
    SetMeterValue(mNoGainReduction);
    RequestNetObjectNameAndParameter(RequestKey());
}

void cZUNetGRMeterWidget::SetOffline()
{
    // Renewing the drivers is how the links are dropped; with no links there is nothing to undo,
    // so the drivers are kept.
    if (!Links().empty())
        RenewDrivers();
    cZUNetWidget::SetOffline();
    // A reduction the unit no longer reports is not shown: no reduction, as before any level.
    SetMeterValue(mNoGainReduction);
}

void cZUNetGRMeterWidget::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // Removals of what an earlier reply linked carry no failure callback: undoing them never
    // disables the widget.
    if (!Links().empty())
        RenewDrivers();
    // Status 0 is success. Only the short-reply case is logged here; a failed status simply
    // disables the widget.
    if (status != 0 || namesAndParameters.size() < kPairsNeeded) {
        if (status == 0)
            ZU_ERR("Widget %d (%s): reply to \"%s\" names %d pair(s), %d needed: widget disabled", widgetId(),
                qPrintable(Type()), RequestKey().c_str(), int(namesAndParameters.size()), int(kPairsNeeded));
        // Clearing the pairs keeps CreateAssignments and a later UpdateLinks from linking anything
        // until a good reply arrives.
        mNetObjectNamesAndParameters.clear();
        SetDisabled(true);
        return;
    }
    mNetObjectNamesAndParameters = namesAndParameters;
    SetDisabled(false);
    CreateAssignments();
}

void cZUNetGRMeterWidget::CreateAssignments()
{
    // Both pairs and a registered on/off driver are needed; without them nothing is linked, the
    // level included.
    if (mNetObjectNamesAndParameters.size() < kPairsNeeded || !DriverRegistered(mOnOffDriver))
        return;
    // The state is the last pair; it follows the unit, and is never sent back.
    const auto& state = mNetObjectNamesAndParameters.back();
    QueueLink(state.first, state.second, mOnOffDriver->GetName(), PARAMETER_BASE, true, false);
    // A hidden widget links only the state; UpdateLinks adds the level once the widget is shown.
    if (isVisible())
        LinkMeter();
}

void cZUNetGRMeterWidget::LinkMeter()
{
    // mMeterLinked stops a second show or reply from queuing a duplicate link; RenewMeterDriver
    // clears it.
    if (mMeterLinked || mNetObjectNamesAndParameters.size() < kPairsNeeded || !DriverRegistered(mMeterDriver))
        return;
    // Levels flow from the unit only: a link back would echo every level to it.
    const auto& level = mNetObjectNamesAndParameters.front();
    QueueLink(level.first, level.second, mMeterDriver->GetName(), PARAMETER_BASE, false, false);
    mMeterLinked = true;
}

void cZUNetGRMeterWidget::UpdateLinks()
{
    // Offline there is no reply to link from; the reply that follows SetOnline does the linking.
    if (!IsOnline())
        return;
    if (isVisible()) {
        // Reset before linking, so that a level from before the hide is not shown until the unit
        // reports again.
        SetMeterValue(mNoGainReduction);
        if (!mNetObjectNamesAndParameters.empty())
            LinkMeter();
    } else if (mMeterLinked) {
        // Hiding retires the level driver and its link with it, while the state link stays.
        RenewMeterDriver();
    }
}

void cZUNetGRMeterWidget::MakeMeterDriver(float value)
{
    // The name is the type key plus the widget id, for example zunet_grmeter12 for widget 12, and
    // the on/off driver adds _OnOff. Renewal reuses the same name.
    const QByteArray name = (Type() + QString::number(widgetId())).toLocal8Bit();
    {
        // The driver is constructed while a cWidgetBatch lock is held; its value and listener are
        // set after the lock is released.
        const cWidgetBatch::cLock locker;
        mMeterDriver = new cZUNetMeterDriver(this, name.constData());
    }
    mMeterDriver->SetValue(value);
    // With this widget as listener, DriverChanged turns the driver's changes into valueChanged.
    mMeterDriver->SetListener(this);
}

void cZUNetGRMeterWidget::MakeOnOffDriver(bool value)
{
    const QByteArray name = (Type() + QString::number(widgetId()) + QStringLiteral("_OnOff")).toLocal8Bit();
    {
        const cWidgetBatch::cLock locker;
        mOnOffDriver = new cZUNetBooleanSwitchDriver(this, name.constData());
    }
    // Not linked yet: nothing is sent.
    mOnOffDriver->SetValue(value);
    mOnOffDriver->SetListener(this);
}

void cZUNetGRMeterWidget::RenewMeterDriver()
{
    // Read before retiring, because value() reads the driver; the new driver starts at the last
    // level shown.
    const float level = value();
    RetireDriver(mMeterDriver);
    mMeterDriver = nullptr;
    mMeterLinked = false;
    MakeMeterDriver(level);
}

void cZUNetGRMeterWidget::RenewDrivers()
{
    // The state is captured before the old driver goes, and is false if there was no driver.
    const bool state = mOnOffDriver && mOnOffDriver->Value();
    RenewMeterDriver();
    RetireDriver(mOnOffDriver);
    mOnOffDriver = nullptr;
    MakeOnOffDriver(state);
    // Any link left named a driver retired above.
    RemoveLinks();
}

void cZUNetGRMeterWidget::DriverChanged(cZUNetDriverBase& driver)
{
    // Drivers are matched by identity, so any driver other than the current two emits nothing.
    if (&driver == mMeterDriver)
        Q_EMIT valueChanged();
    else if (&driver == mOnOffDriver)
        Q_EMIT isOnChanged();
}

void cZUNetGRMeterWidget::SetMeterValue(float value)
{
    // Does nothing while no meter driver exists.
    if (mMeterDriver)
        mMeterDriver->SetValue(value);
}

bool cZUNetGRMeterWidget::isOn() const
{
    return mOnOffDriver && mOnOffDriver->Value();
}

float cZUNetGRMeterWidget::value() const
{
    return mMeterDriver ? mMeterDriver->Value() : mNoGainReduction;
}

bool cZUNetGRMeterWidget::showMeterScale() const
{
    return mOnOffIndexToCodes.CodeOf(&mShowScale) == QLatin1String("on");
}

QString cZUNetGRMeterWidget::orientation() const
{
    return mOrientationIndexToCodes.CodeOf(&mOrientation);
}

void cZUNetGRMeterWidget::PropertyMeterTypeChanged()
{
    // SetOnline sends the request for the new key and also resets the level to no reduction.
    if (IsOnline())
        SetOnline();
    // The limiter's state reads inverted: the view changes at once, before any reply.
    Q_EMIT isOnChanged();
}

void cZUNetGRMeterWidget::PropertyAddressChanged()
{
    if (IsOnline())
        SetOnline();
}

void cZUNetGRMeterWidget::PropertyOrientationChanged()
{
    Q_EMIT orientationChanged();
    // While LoadAttributes runs, or when the property's extra flag is set, only the signal is sent
    // and TurnOnSide is skipped.
    if (mLoading || (mOrientation.IsMade() && mOrientation->ExtraFlag()))
        return;
    TurnOnSide();
}

void cZUNetGRMeterWidget::SetWidgetToDemoMode()
{
    // A second call keeps the running timer rather than adding another.
    if (mDemoTimer)
        return;
    // Shown switched in, whatever the meter type makes of the driver's state.
    if (mOnOffDriver) {
        // Sets true and reads it back through isOn; where a subclass inverts the state, true reads
        // as off, so false is set instead.
        mOnOffDriver->SetValue(true);
        if (!isOn())
            mOnOffDriver->SetValue(false);
    }
    // The timer is parented to the widget and ticks every 20 ms.
    mDemoTimer = new QTimer(this);
    mDemoTimer->setInterval(DEMO_INTERVAL_MS);
    connect(mDemoTimer, &QTimer::timeout, this, &cZUNetGRMeterWidget::SetDemoMeterValue);
    mDemoTimer->start();
}

void cZUNetGRMeterWidget::SetDemoMeterValue()
{
    // std::rand() is never negative, so the step runs from -5 to 4 each tick.
    const int step = std::rand() % 10 - 5;
    const float next = value() + float(step);
    // Clamped to DEMO_MIN..DEMO_MAX: level 24 with step 4 gives 28, shown as 25, and level 2 with
    // step -5 gives -3, shown as 0.
    SetMeterValue(next > DEMO_MAX ? DEMO_MAX : (next < DEMO_MIN ? DEMO_MIN : next));
}

void cZUNetGRMeterWidget::LoadAttributes(const cLayoutReader& reader)
{
    // mLoading holds off TurnOnSide while the orientation is set from the file, and is cleared
    // once the loop ends.
    mLoading = true;
    cZUNetWidget::LoadAttributes(reader);
    const cConfigBase& configuration = Configuration();
    const sChannelAddress address { &mChannelType, &mChannelNumber };
    const cCodeTable& channelTypes = GetChannelTypeIndexToCodes();
    for (const cLayoutAttribute& attribute : reader.attributes()) {
        const QStringRef name = attribute.name();
        const QString value = attribute.value().toString();
        // The address takes the channel type and number attributes, and they go no further.
        if (address.Load(name, attribute.value(), channelTypes, channelTypes))
            continue;
        // Text goes through ReadBoundedText with a bound of 256 and the radius through
        // ReadFiniteFloat; names that match none of these tests are ignored.
        if (name == kTextLabel)
            mText.setStringValue(ReadBoundedText(attribute.value(), 256));
        else if (name == kMeterType)
            GetMeterTypeIndexToCodes().SetCombo(value, &mMeterType);
        else if (name == WidgetXml::kOnImageResourceId)
            mImage.setStringValue(configuration.ConvertImageId(value));
        else if (name == kMeterRadius)
            mRadius.setFloatValue(ReadFiniteFloat(attribute.value()));
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value);
        else if (name == kShowMeterScale)
            mOnOffIndexToCodes.SetCombo(value, &mShowScale);
        else if (name == WidgetXml::kTextColour)
            mTextColour.setStringValue(value);
        else if (name == kOrientation)
            mOrientationIndexToCodes.SetCombo(value, &mOrientation);
    }
    mLoading = false;
}

void cZUNetGRMeterWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetWidget::WriteAttributes(writer);
    writer.writeAttribute(kTextLabel, text());
    writer.writeAttribute(kMeterType, MeterTypeCode());
    // Channel type and number are written under the shared names that address.Load reads back.
    writer.writeAttribute(WidgetXml::kChannelType, GetChannelTypeIndexToCodes().CodeOf(&mChannelType));
    writer.writeAttribute(WidgetXml::kChannelNumber, QString::number(mChannelNumber.IntValue()));
    writer.writeAttribute(WidgetXml::kOnImageResourceId, imageIdentifier());
    // Six significant digits in 'g' form, so the default 0.2 is written as 0.2.
    writer.writeAttribute(kMeterRadius, QString::number(double(meterRadius()), 'g', 6));
    writer.writeAttribute(WidgetXml::kTextFont, textFont());
    writer.writeAttribute(kShowMeterScale, mOnOffIndexToCodes.CodeOf(&mShowScale));
    writer.writeAttribute(WidgetXml::kTextColour, textColour());
    writer.writeAttribute(kOrientation, orientation());
}
