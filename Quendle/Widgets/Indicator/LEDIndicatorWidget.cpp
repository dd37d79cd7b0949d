/*
 * Turns a control widget into a read-only lamp. Incoming replies that are too short for the
 * current Function disable the widget, and every state link is forced one way. For the two fader
 * functions, a word driver carrying the fader's level is linked from the first reply pair; its
 * changes reach FaderPositionMoved through a nested listener, which sets the switch driver that
 * the lamp shows. faderonoff follows the fader, while faderstart lights for PULSE_INTERVAL on each
 * move off minus infinity, with a counter so that only the latest pulse's timer turns the lamp
 * off.
 */
#include "Quendle/Widgets/Indicator/LEDIndicatorWidget.h"

#include "AES-Standards/Conversions.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "ZUNet/Core/Trace.h"

#include <QTimer>

#include <algorithm>

namespace
{

// Exact, case-sensitive comparison of a function code with a plain literal.
bool Is(const QString& function, const char* code)
{
    return function == QLatin1String(code);
}

} // namespace

cZUNetLEDIndicatorWidget::cZUNetLEDIndicatorWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetControlWidgetBase(id, parent, configuration)
{
    mOnImage.setStringValue(QStringLiteral("default_led_on_0"));
    mOffImage.setStringValue(QStringLiteral("default_led_off_0"));
}

cZUNetLEDIndicatorWidget::~cZUNetLEDIndicatorWidget()
{
    // The word driver may outlive the widget until the builder has done with it.
    if (mUWORDDriver)
        mUWORDDriver->SetListener(nullptr);
}

void cZUNetLEDIndicatorWidget::Init()
{
    cZUNetControlWidgetBase::Init();
    // The leaf returns the table by value; its codes are kept in mFunctionCodes alongside the
    // combo labels.
    const tCodeTable functions = GetFunctionTypeIndexToCodes();
    const QStringList channelTypes = GetChannelTypeIndexToCodes().Labels();
    mFunctionCodes = functions.Codes();
    mFunction.Declare(*this, "Function", 0, functions.Labels());
    mPAFLNumber.Declare(*this, "PAFL Number", 1, 1, 1000);
    mChannelType.Declare(*this, "Channel Type", 0, channelTypes);
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, channelTypes);
    // The scene number's label comes from the leaf; it runs 1 to 500, and the PAFL number 1 to
    // 1000.
    mSceneNumber.Declare(*this, SceneNumberLabel(), 1, 1, 500);
    ListInOrder({ &mRadius, &mText, &mFont, &mTextColour, &mOffColour, &mOffImage, &mOnColour, &mOnImage, &mFunction,
        &mSceneNumber, &mChannelType, &mChannelNumber, &mDestChannelType, &mDestChannelNumber, &mPAFLNumber,
        &mMuteGroup, &mAMMNumber, &mFxUnit, &mLeftRightSource, &mGlobalLocalSource });
    // CreateDriver runs last, after the Function and the connections are in place, so the fader
    // listener is attached only when the current Function needs it.
    SetButtonType();
    ConnectSignalsAndSlots();
    SetPropertyVisibility();
    CreateDriver();
}

bool cZUNetLEDIndicatorWidget::IsFaderFunction() const
{
    // The fader functions are the rows whose word is LevelWord.
    return CurrentFunction().mWord == sFunctionRow::LevelWord;
}

int cZUNetLEDIndicatorWidget::PairsNeeded() const
{
    // A lamp of these two shows the last object; with one pair that would be the press object.
    const sFunctionRow::eLinks links = CurrentFunction().mLinks;
    // For example, a tap-tempo reply with one pair would be read from its press object, so it
    // counts as too short.
    return links == sFunctionRow::TapTempoLinks || links == sFunctionRow::PAFLClearLinks ? 2 : 1;
}

void cZUNetLEDIndicatorWidget::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    const int pairs = int(namesAndParameters.size());
    // Failures and long-enough replies go to the base unchanged; only a resolved reply that is too
    // short is handled here.
    if (status != Quendle::NameParamResolved || pairs >= PairsNeeded()) {
        cZUNetControlWidgetBase::NetObjectNamesAndParametersReceived(status, namesAndParameters);
        return;
    }
    // Nothing to show from: as good as a refusal.
    ZU_ERR("Widget %d (%s): %d objects for \"%s\", %d needed; widget disabled", widgetId(), qPrintable(Type()), pairs,
        qPrintable(FunctionCode()), PairsNeeded());
    // Links from an earlier reply are removed and the pairs cleared, so nothing linked before
    // stays shown; ValueChanged then announces the unbound state.
    RemoveLinks();
    mNetObjectNamesAndParameters.clear();
    SetDisabled(true);
    ValueChanged();
}

void cZUNetLEDIndicatorWidget::CreateDriver()
{
    cZUNetControlWidgetBase::CreateDriver();
    // Only for the fader functions does the word driver report to the fader listener, which
    // forwards to FaderPositionMoved.
    if (IsFaderFunction() && mUWORDDriver)
        mUWORDDriver->SetListener(&mFaderListener);
}

void cZUNetLEDIndicatorWidget::CreateAssignments(bool /*bidirect*/)
{
    // The lamp never sends: every state link runs from the unit only.
    cZUNetControlWidgetBase::CreateAssignments(false);
    // The level link needs a fader function, at least one pair, and a word driver whose
    // registration did not fail.
    if (!IsFaderFunction() || mNetObjectNamesAndParameters.empty() || !mUWORDDriver
        || mUWORDDriver->RegistrationFailed())
        return;
    const auto& fader = mNetObjectNamesAndParameters.front();
    // The first pair is the fader's level object.
    QueueLink(fader.first, fader.second, mUWORDDriver->GetName(), PARAMETER_BASE, true, false);
}

void cZUNetLEDIndicatorWidget::ConnectSignalsAndSlots()
{
    cZUNetControlWidgetBase::ConnectSignalsAndSlots();
    // Connected only if the Function property was made; the pointer to the virtual slot dispatches
    // to this class's override.
    if (mFunction)
        mFunction.Connect(&cZUNetControlWidgetBase::PropertyFunctionChanged);
}

void cZUNetLEDIndicatorWidget::PropertyFunctionChanged()
{
    // A new Function starts from the bottom, so a fader already up at its first report counts as
    // leaving minus infinity.
    mFaderAtBottom = true;
    // The inversion first: the value announced below must already read through it.
    SetButtonType();
    cZUNetControlWidgetBase::PropertyFunctionChanged();
    // Online, the new reply brings a value; offline, the lamp is refreshed here.
    if (!IsOnline())
        ValueChanged();
}

void cZUNetLEDIndicatorWidget::cFaderListener::DriverChanged(cZUNetDriverBase& /*driver*/)
{
    mOwner.FaderPositionMoved();
}

void cZUNetLEDIndicatorWidget::FaderPositionMoved()
{
    if (!IsFaderFunction() || !mUWORDDriver || !mSwitchDriver || !mUWORDDriver->HasValue())
        return;
    // Level codes 0 and 1 are both minus infinity.
    const bool atBottom = UWORDToGain(mUWORDDriver->Value()) == GAIN_MINUS_INFINITY;
    // faderonoff, and any other fader function, simply follows the fader: lit while it is above
    // minus infinity.
    if (!Is(FunctionCode(), "faderstart")) {
        mSwitchDriver->SetValue(!atBottom);
    } else if (!atBottom && mFaderAtBottom) {
        mSwitchDriver->SetValue(true);
        // A later pulse's timer ends the lamp; an earlier one's finds itself outrun.
        const quint32 pulse = ++mPulse;
        // For example, pulse 1 starts, the fader drops and rises, and pulse 2 starts; timer 1 then
        // finds mPulse at 2 and does nothing, and timer 2 turns the lamp off.
        QTimer::singleShot(PULSE_INTERVAL, this, [this, pulse] {
            if (pulse == mPulse)
                PulseElapsed();
        });
    }
    // Stored on every report, so the next report can tell a move off the bottom.
    mFaderAtBottom = atBottom;
}

void cZUNetLEDIndicatorWidget::PulseElapsed()
{
    if (mSwitchDriver)
        mSwitchDriver->SetValue(false);
}
