/*
 * Implements the base push button over the control widget base. A press or click becomes what the
 * current function row asks for: a pulse on the switch driver, a tap-tempo interval, a scene
 * recall, a gain step, or a custom MIDI or network message. FinishInit runs after the family leaf
 * has declared its properties; it fixes latching, makes the sender for the row's message kind,
 * connects properties and sets editor visibility. CreateDriver and CreateAssignments remake the
 * MIDI vector driver or the custom IP object and link only the first object/parameter pair to it.
 * cLazyMessage holds each press or release message and is made only from non-empty text.
 */
#include "Quendle/Widgets/Control/ButtonWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Drivers/CustomIPNetObject.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace
{

// Attribute names that LoadAttributes reads. WriteAttributes writes all of them back except the
// two MIDI string forms, which are only ever read.
constexpr QLatin1String kHoldTime = Latin1Text("holdTime");
constexpr QLatin1String kMinToMinusInf = Latin1Text("minToMinusInf");
constexpr QLatin1String kMidiPress = Latin1Text("midiPress");
constexpr QLatin1String kMidiRelease = Latin1Text("midiRelease");
constexpr QLatin1String kMidiPressString = Latin1Text("midiPressString");
constexpr QLatin1String kMidiReleaseString = Latin1Text("midiReleaseString");
constexpr QLatin1String kCustomIPPress = Latin1Text("customIPPress");
constexpr QLatin1String kCustomIPRelease = Latin1Text("customIPRelease");

// One monotonic clock shared by every button. It starts on the first call, so tap times count from
// that moment and never go back the way wall time can.
qint64 SteadyMilliseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

/// The message's bytes; none given is the empty message, which is still sent.
const std::vector<UBYTE>& MessageBytes(const cLazyMessage& message)
{
    // Static so that the reference returned for a missing message stays valid after the call
    // returns.
    static const std::vector<UBYTE> none;
    return message.Message() ? message.Message()->Message() : none;
}

} // namespace

// ---- messages

void cLazyMessage::Declare(cWidget& owner, const char* label, bool isMIDI)
{
    // Set before Enter so that any property made for this entry is made with the right kind, MIDI
    // or network.
    mIsMIDI = isMIDI;
    Enter(owner, label);
}

void cLazyMessage::setValue(const QString& text)
{
    // Empty text never makes a message; it only reaches one that already exists. A layout with an
    // empty attribute therefore leaves the button without a message.
    if (text.isEmpty() && !mObject)
        return;
    Object()->setValue(text);
}

void cLazyMessage::setMIDIString(const QString& text)
{
    // The same rule as setValue, applied to the character form.
    if (text.isEmpty() && !mObject)
        return;
    Object()->setValueMIDIString(text);
}

cProperty* cLazyMessage::MakeObject(cWidget& owner, const QString& label)
{
    // The flag from Declare chooses between a MIDI message property and a network message
    // property.
    return new cCustomIPProperty(label, QString(), 0, true, mIsMIDI, &owner);
}

// ---- the button

const cZUNetWidget::tCodeTable cZUNetButtonWidget::mOnOffIndexToCodes = Families::OnOff();

// Taps read SteadyMilliseconds until SetClock replaces the clock.
cZUNetButtonWidget::cZUNetButtonWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetControlWidgetBase(id, parent, configuration)
    , mClock(&SteadyMilliseconds)
{
    // Built once from the on/off code table and shared by every button for the Min = -inf combo.
    static const QStringList onOff = mOnOffIndexToCodes.Labels();
    // Gain bounds in dB: the bottom defaults to -40 and the top to 10, each within -128..10.
    // StepLevel later takes each within -127..127.
    mMinGain.Declare(*this, "Min Gain", -40, -128, 10);
    mMaxGain.Declare(*this, "Max Gain", 10, -128, 10);
    mMinToMinusInf.Declare(*this, "Min = -inf", 0, onOff);
    mMidiPress.Declare(*this, "Press", true);
    mMidiRelease.Declare(*this, "Release", true);
    // Hold time is 0..10000 ms, the same range LoadAttributes clamps to.
    mHoldTime.Declare(*this, "Press/Hold Time (ms)", 0, 0, 10000);
    mCustomIPPress.Declare(*this, "Press", false);
    mCustomIPRelease.Declare(*this, "Release", false);
    mOnImage.setStringValue(QStringLiteral("default_btn_on_0"));
    mOffImage.setStringValue(QStringLiteral("default_btn_off_0"));
}

cZUNetButtonWidget::~cZUNetButtonWidget()
{
    // Retires this class's MIDI driver or custom IP object.
    RetireButtonDrivers();
}

void cZUNetButtonWidget::DeclareFunction()
{
    // The codes are kept beside the labels so that a stored function code can be matched to its
    // combo index when a layout is read.
    const tCodeTable functions = GetFunctionTypeIndexToCodes();
    mFunctionCodes = functions.Codes();
    mFunction.Declare(*this, "Function", 0, functions.Labels());
}

void cZUNetButtonWidget::FinishInit()
{
    ListInOrder({ &mRadius, &mText, &mFont, &mTextColour, &mOffColour, &mOffImage, &mOnColour, &mOnImage, &mHoldTime,
        &mFunction, &mChannelType, &mChannelNumber, &mDestChannelType, &mDestChannelNumber, &mPAFLNumber, &mSceneNumber,
        &mMuteGroup, &mAMMNumber, &mMinGain, &mMaxGain, &mMinToMinusInf, &mMidiPress, &mMidiRelease, &mCustomIPPress,
        &mCustomIPRelease, &mFxUnit, &mLeftRightSource, &mGlobalLocalSource });
    // SetButtonType reads the Function row first, then CreateDriver makes the sender for that
    // row's message kind. Connections and visibility follow once the drivers exist.
    SetButtonType();
    CreateDriver();
    ConnectSignalsAndSlots();
    SetPropertyVisibility();
}

// ---- request key, drivers and links

void cZUNetButtonWidget::RetireButtonDrivers()
{
    // Retired like any other driver, then cleared, so SendMessage and CreateAssignments see no
    // driver until CreateDriver makes one again.
    RetireDriver(mVectorDriver);
    mVectorDriver = nullptr;
    if (!mCustomIPNetObject)
        return;
    // Not a driver: its links (all, since every driver is remade) are undone, and it goes under the
    // poll lock. Its links only ever start at it, so the unit holds nothing of it, and a removal
    // still queued finds no object and does nothing.
    RemoveLinks();
    const cWidgetBatch::cLock locker;
    delete mCustomIPNetObject;
    mCustomIPNetObject = nullptr;
}

void cZUNetButtonWidget::CreateDriver()
{
    cZUNetControlWidgetBase::CreateDriver();
    // Base drivers come first, then the button's old senders go. Calling CreateDriver again after
    // a function change therefore leaves at most one sender.
    RetireButtonDrivers();
    // Names start with the type key and the id. For example, zunet_button with widget 7 gives
    // zunet_button7, and a network function then gets zunet_button7_customip.
    const QByteArray name = (Type() + QString::number(widgetId())).toUtf8();
    switch (CurrentFunction().mMessage) {
    case sFunctionRow::MidiMessage: {
        const cWidgetBatch::cLock locker;
        // The suffix is what the unit's tools know.
        mVectorDriver = new cZUNetVectorUBYTEDriver(this, (name + "_vevtor_driver").constData());
        DriverRegistered(mVectorDriver);
        break;
    }
    case sFunctionRow::IPMessage: {
        const cWidgetBatch::cLock locker;
        mCustomIPNetObject = new cCustomIPNetObject((name + "_customip").constData());
        // A failed registration disables the widget, and CreateAssignments then links nothing to
        // the object.
        if (mCustomIPNetObject->RegistrationFailed()) {
            ZU_ERR("Widget %d (%s): custom IP object not registered, widget disabled", widgetId(), qPrintable(Type()));
            SetDisabled(true);
        }
        break;
    }
    case sFunctionRow::NoMessage:
        break;
    }
}

void cZUNetButtonWidget::CreateAssignments(bool /*bidirect*/)
{
    // The base always receives true, whatever this call was given.
    cZUNetControlWidgetBase::CreateAssignments(true);
    // Only the first object/parameter pair is linked to the button's sender, into its
    // PARAMETER_BASE. With no pair, nothing is linked.
    if (mNetObjectNamesAndParameters.empty())
        return;
    const auto& first = mNetObjectNamesAndParameters.front();
    switch (CurrentFunction().mMessage) {
    case sFunctionRow::MidiMessage:
        // A MIDI driver is linked only once registered; a network object only when its
        // registration did not fail.
        if (DriverRegistered(mVectorDriver))
            QueueLink(mVectorDriver->GetName(), PARAMETER_BASE, first.first, first.second, false, false);
        break;
    case sFunctionRow::IPMessage:
        if (mCustomIPNetObject && !mCustomIPNetObject->RegistrationFailed())
            QueueLink(mCustomIPNetObject->GetName(), PARAMETER_BASE, first.first, first.second, false, false);
        break;
    case sFunctionRow::NoMessage:
        break;
    }
}

void cZUNetButtonWidget::SetButtonType()
{
    cZUNetControlWidgetBase::SetButtonType();
    const sFunctionRow& function = CurrentFunction();
    // Row flags: NoClick makes clicked do nothing, and Latches keeps the switch on after a click
    // instead of dropping it after PULSE_INTERVAL.
    mClickDisabled = function.Has(sFunctionRow::NoClick);
    mIsToggle = function.Has(sFunctionRow::Latches);
}

// ---- presses

void cZUNetButtonWidget::Pulse()
{
    if (mSwitchDriver)
        mSwitchDriver->SetValue(true);
    // The widget is the timer's context, so the delayed switch-off is dropped if the widget is
    // destroyed first.
    QTimer::singleShot(PULSE_INTERVAL, this, &cZUNetButtonWidget::SwitchButtonValueToFalse);
}

void cZUNetButtonWidget::SwitchButtonValueToFalse()
{
    if (mSwitchDriver)
        mSwitchDriver->SetValue(false);
}

void cZUNetButtonWidget::pressed()
{
    const sFunctionRow& function = CurrentFunction();
    // Tap tempo acts on press only, and clicked returns for it. A first tap, or one after a long
    // gap, sends nothing.
    if (function.mWord == sFunctionRow::TapWord) {
        const int interval = GetUpdateTapTempoIntervalMs();
        if (mUWORDDriver && interval >= 0)
            mUWORDDriver->SetValueAndSendNetworkMessage(UWORD(interval));
    } else if (function.mMessage != sFunctionRow::NoMessage) {
        Pulse();
        SendMessage(true);
    }
}

void cZUNetButtonWidget::clicked()
{
    const sFunctionRow& function = CurrentFunction();
    // Tap tempo was already handled on press, and a NoClick row ignores clicks entirely.
    if (mClickDisabled || function.mWord == sFunctionRow::TapWord)
        return;
    // Toggles the switch. For a non-latching row, the timer at the end turns it off again after
    // PULSE_INTERVAL.
    if (mSwitchDriver)
        mSwitchDriver->SetValue(!mSwitchDriver->Value());
    // Scene numbers count from 1 in the editor and from 0 in the word sent, so Scene Number 1
    // sends 0.
    if (function.mWord == sFunctionRow::SceneWord) {
        if (mUWORDDriver && mSceneNumber)
            mUWORDDriver->SetValueAndSendNetworkMessage(UWORD(mSceneNumber.IntValue() - 1));
    } else if (function.Has(sFunctionRow::StepUp) || function.Has(sFunctionRow::StepDown)) {
        // Nothing to step from until the unit has sent its level.
        if (mUWORDDriver && mUWORDDriver->HasValue())
            mUWORDDriver->SetValue(IncrementDecrementGain(function.Has(sFunctionRow::StepUp)));
    } else {
        // Every other function, message functions included, sends its release message here;
        // SendMessage does nothing for NoMessage.
        SendMessage(false);
    }
    if (!mIsToggle)
        QTimer::singleShot(PULSE_INTERVAL, this, &cZUNetButtonWidget::SwitchButtonValueToFalse);
}

std::pair<cLazyMessage*, cLazyMessage*> cZUNetButtonWidget::Messages(sFunctionRow::eMessage message)
{
    // MIDI and network rows each map to their own press/release pair. NoMessage gives two nulls,
    // which SendMessage never dereferences.
    switch (message) {
    case sFunctionRow::MidiMessage:
        return { &mMidiPress, &mMidiRelease };
    case sFunctionRow::IPMessage:
        return { &mCustomIPPress, &mCustomIPRelease };
    case sFunctionRow::NoMessage:
        break;
    }
    return { nullptr, nullptr };
}

void cZUNetButtonWidget::SendMessage(bool press)
{
    const sFunctionRow::eMessage kind = CurrentFunction().mMessage;
    const auto messages = Messages(kind);
    const cLazyMessage* message = press ? messages.first : messages.second;
    // MIDI needs the vector driver and sends even an unset message, as zero bytes. Network
    // messages go through ApplyCustomIPAction, which makes its own checks.
    if (kind == sFunctionRow::MidiMessage && mVectorDriver)
        mVectorDriver->SetValueAndSendNetworkMessage(MessageBytes(*message));
    else if (kind == sFunctionRow::IPMessage)
        ApplyCustomIPAction(*message);
}

void cZUNetButtonWidget::ApplyCustomIPAction(const cLazyMessage& message)
{
    const cCustomIPProperty* property = message.Message();
    // Sends nothing without a message, an object, an address or payload bytes; the port is cast to
    // UWORD.
    if (!property || !mCustomIPNetObject || property->addressValue().isEmpty() || property->Message().empty())
        return;
    mCustomIPNetObject->SendIPMessage(
        property->addressValue(), UWORD(property->portValue()), property->isTCPValue(), property->Message());
}

// ---- level and tempo

int cZUNetButtonWidget::GainToWord(int gainDb)
{
    // 0 dB is 0x8000 and each dB is 256 in the word. For -40 dB, -10240 is 0xD800 in the low 16
    // bits, and XOR 0x8000 gives 0x5800, which is LEVEL_UP_FLOOR; 10 dB gives 0x8A00.
    return ((gainDb * 256) ^ 0x8000) & 0xFFFF;
}

UWORD cZUNetButtonWidget::StepLevel(UWORD level, bool up, int minGain, int maxGain, bool minToMinusInf)
{
    // With the default window of -40..10 dB, lo is 0x5800 (22528) and hi is 0x8A00 (35328);
    // GAIN_STEP 384 is 1.5 dB.
    const int lo = GainToWord(std::clamp(minGain, -127, 127));
    const int hi = GainToWord(std::clamp(maxGain, -127, 127));
    int value = level;
    if (up) {
        // Up from minus infinity (0): 384 is below lo, so the level jumps to 22528. From 35200 the
        // step would pass hi, so it stops at 35328. At or above hi, the level stays.
        if (value < hi)
            value = value + GAIN_STEP > hi ? hi : std::max(value + GAIN_STEP, lo);
        // Up never ends below LEVEL_UP_FLOOR, even when the window's bottom is lower. With min -60
        // dB, up from 0 gives 0x5800, not 0x4400.
        return UWORD(std::max(value, LEVEL_UP_FLOOR));
    }
    // A level of at most one step, 0 included, is kept. A level that would still be above hi after
    // a step drops to hi. Otherwise it goes one step down, held at lo, so 22528 stays 22528.
    if (value > GAIN_STEP)
        value = value - GAIN_STEP > hi ? hi : std::max(value - GAIN_STEP, lo);
    // At or below lo, Min = -inf decides between minus infinity and keeping the level; down from
    // 22528 gives 0 when minToMinusInf is set.
    if (value > lo)
        return UWORD(value);
    return minToMinusInf ? 0 : UWORD(value);
}

UWORD cZUNetButtonWidget::IncrementDecrementGain(bool up) const
{
    // Without a driver the result is NO_VALUE. Before the unit has sent a level, the driver's own
    // value comes back unchanged.
    if (!mUWORDDriver)
        return cZUNetUWORDDriver::NO_VALUE;
    const UWORD level = mUWORDDriver->Value();
    if (!mUWORDDriver->HasValue())
        return level;
    // Combo index 0 of Min = -inf, the declared default, passes true for minToMinusInf.
    return StepLevel(level, up, mMinGain.IntValue(), mMaxGain.IntValue(), mMinToMinusInf.Index() == 0);
}

int cZUNetButtonWidget::GetUpdateTapTempoIntervalMs()
{
    // The tap is remembered before the checks, so a rejected first tap still starts the next
    // measurement: taps at 1000 and 1500 ms give 500.
    const qint64 now = mClock();
    const qint64 last = mLastTapTimeMs;
    mLastTapTimeMs = now;
    // A first tap, or one after a pause longer than a word counts, measures no tempo.
    if (last < 0 || now - last < 0 || now - last > 0xFFFF)
        return -1;
    return int(now - last);
}

// ---- editor properties

void cZUNetButtonWidget::SetPropertyVisibility()
{
    cZUNetControlWidgetBase::SetPropertyVisibility();
    const sFunctionRow& function = CurrentFunction();
    // The gain window properties show only for level up/down rows.
    const bool steps = function.Has(sFunctionRow::StepUp) || function.Has(sFunctionRow::StepDown);
    for (cLazyPropertyBase* property :
        std::initializer_list<cLazyPropertyBase*> { &mMinGain, &mMaxGain, &mMinToMinusInf })
        property->setVisible(steps);
    const auto messages = Messages(function.mMessage);
    // Only the current kind's press and release properties show; NoMessage hides all four.
    for (cLazyMessage* message : { &mMidiPress, &mMidiRelease, &mCustomIPPress, &mCustomIPRelease })
        message->setVisible(message == messages.first || message == messages.second);
    mHoldTime.setVisible(!function.Has(sFunctionRow::HidesHoldTime));
}

void cZUNetButtonWidget::ConnectSignalsAndSlots()
{
    cZUNetControlWidgetBase::ConnectSignalsAndSlots();
    mHoldTime.Connect(&cZUNetButtonWidget::holdTimeChanged);
    if (mFunction)
        mFunction.Connect(&cZUNetControlWidgetBase::PropertyFunctionChanged);
}

void cZUNetButtonWidget::LoadAttributes(const cLayoutReader& reader)
{
    // Base attributes are read first, then this loop takes the button's own in document order.
    cZUNetControlWidgetBase::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == WidgetXml::kMinGain)
            mMinGain.SetIntValue(ReadInt(value));
        else if (name == WidgetXml::kMaxGain)
            mMaxGain.SetIntValue(ReadInt(value));
        else if (name == kHoldTime)
            mHoldTime.SetIntValue(std::clamp(ReadInt(value), 0, 10000));
        else if (name == kMinToMinusInf)
            mOnOffIndexToCodes.SetCombo(value.toString(), &mMinToMinusInf);
        else if (name == kMidiPressString)
            mMidiPress.setMIDIString(value.toString());
        else if (name == kMidiReleaseString)
            mMidiRelease.setMIDIString(value.toString());
        else if (name == kMidiPress)
            mMidiPress.setValue(value.toString());
        else if (name == kMidiRelease)
            mMidiRelease.setValue(value.toString());
        else if (name == kCustomIPPress)
            mCustomIPPress.setValue(value.toString());
        else if (name == kCustomIPRelease)
            mCustomIPRelease.setValue(value.toString());
    }
}

void cZUNetButtonWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetControlWidgetBase::WriteAttributes(writer);
    // MIDI messages are written only in hex form, and an unset message as an empty attribute,
    // which reads back as no message.
    writer.writeAttribute(WidgetXml::kMinGain, mMinGain.stringValue());
    writer.writeAttribute(WidgetXml::kMaxGain, mMaxGain.stringValue());
    writer.writeAttribute(kMinToMinusInf, mOnOffIndexToCodes.CodeOf(&mMinToMinusInf));
    writer.writeAttribute(kMidiPress, mMidiPress.stringValue());
    writer.writeAttribute(kMidiRelease, mMidiRelease.stringValue());
    writer.writeAttribute(kCustomIPPress, mCustomIPPress.stringValue());
    writer.writeAttribute(kCustomIPRelease, mCustomIPRelease.stringValue());
    writer.writeAttribute(kHoldTime, mHoldTime.stringValue());
}
