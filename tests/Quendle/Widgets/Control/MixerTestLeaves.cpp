/*
 * Two small test widgets plug short code tables into the mixer's control and level base classes.
 * cTestControlWidget fills the function, channel and destination combos from its tables and number
 * properties, then hands QML presses to the switch driver once there is one. cTestLevelWidget
 * replaces the base's level-type list and builds its request key from the level code and the
 * channel address. It asks for that key when it goes online, and converts between driver codes and
 * a 0 to 1 QML position through the fader law. In both Init methods the base Init runs first, and
 * signals are wired before property visibility is set.
 */
#include "tests/Quendle/Widgets/Control/MixerTestLeaves.h"

#include "Common/Misc/NonLinearLookup.h"
#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"

#include <QtMath>

// Label to code rows in combo order, so index 0 of the Function combo is Mute.
const cZUNetWidget::tCodeTable cTestControlWidget::kFunctions {
    { "Mute", "mute" },
    { "PAFL", "pafl" },
    { "PAFL Clear", "paflclear" },
    { "Talkback", "talkbackassign" },
    { "Mute Group", "mutegrp" },
    { "AMM Active", "ammchactive" },
    { "AMM In/Out", "amminout" },
    { "Tap Tempo", "taptempo" },
    { "Send", "sendonoff" },
    { "Scene", "scenerecall" },
    { "XP Mute", "xpmute" },
    { "Own", "ownfunction" },
};
const cZUNetWidget::tCodeTable cTestControlWidget::kChannelTypes { { "In", "ip" }, { "Out", "op" } };
// The destination table adds Bus to the two channel types, so the channel and destination combos
// offer different lists.
const cZUNetWidget::tCodeTable cTestControlWidget::kDestChannelTypes { { "In", "ip" }, { "Out", "op" },
    { "Bus", "bus" } };

cTestControlWidget::cTestControlWidget(int id, QObject* parent, const cConfigBase& configuration, const QString& type)
    : cZUNetControlWidgetBase(id, parent, configuration)
    , mType(type)
{
}

void cTestControlWidget::Init()
{
    // The base Init runs before this leaf declares its own properties.
    cZUNetControlWidgetBase::Init();
    // Shared by every leaf, as a leaf's own tables would be.
    static const QList<QString> codes = kFunctions.Codes();
    static const QStringList functions = kFunctions.Labels();
    static const QStringList channelTypes = kChannelTypes.Labels();
    static const QStringList destChannelTypes = kDestChannelTypes.Labels();
    // SelectFunction looks codes up in this copy to find the combo index.
    mFunctionCodes = codes;
    mFunction.Declare(*this, "Function", 0, functions);
    mChannelType.Declare(*this, "Channel Type", 0, channelTypes);
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, destChannelTypes);
    // Default 1, range 1 to 1000, the same as the scene number below.
    mPAFLNumber.Declare(*this, "PAFL Number", 1, 1, 1000);
    mSceneNumber.Declare(*this, "Scene Number", 1, 1, 1000);
    // Signals are connected before the Function handler is attached and before visibility and
    // button type are set from the current function.
    ConnectSignalsAndSlots();
    mFunction.Connect(&cZUNetControlWidgetBase::PropertyFunctionChanged);
    SetPropertyVisibility();
    SetButtonType();
}

std::list<std::string> cTestControlWidget::GetAllObjectRequestRegExps() const
{
    // Only mute on ip or op and scene recall are routed to this leaf.
    return { "mute/(ip|op)/\\d+", "scenerecall/\\d+" };
}

void cTestControlWidget::setValue(bool on)
{
    // With no switch driver yet, the press is dropped.
    if (mSwitchDriver)
        mSwitchDriver->SetValue(on);
}

void cTestControlWidget::SelectFunction(const QString& code)
{
    // A code not in the table gives index -1 from indexOf.
    mFunction.setIntValue(int(mFunctionCodes.indexOf(code)));
}

const cZUNetWidget::tCodeTable cTestLevelWidget::kLevelTypes { { "Main", "mainlevel" }, { "Send", "sendlevel" } };
const cZUNetWidget::tCodeTable cTestLevelWidget::kChannelTypes { { "In", "ip" }, { "Out", "op" } };

cTestLevelWidget::cTestLevelWidget(int id, QObject* parent, const cConfigBase& configuration, const QString& type)
    : cZUNetLevelControlWidgetBase(id, parent, configuration)
    , mType(type)
{
}

void cTestLevelWidget::Init()
{
    cZUNetLevelControlWidgetBase::Init();
    // Shared by every leaf, as a leaf's own tables would be.
    static const QList<QString> codes = kLevelTypes.Codes();
    static const QStringList levelTypes = kLevelTypes.Labels();
    static const QStringList channelTypes = kChannelTypes.Labels();
    mLevelTypeCodes = codes;
    // The level-type combo comes from the base; here its values are replaced, starting at index 0,
    // Main.
    mLevelType.UpdateComboValues(levelTypes, 0, true);
    mChannelType.Declare(*this, "Channel Type", 0, channelTypes);
    // The destination combo reuses the In/Out list of the source.
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, channelTypes);
    cImageResourceHost& images = ImageHost(Configuration());
    mBackgroundImage.Declare(*this, "Background Image", images);
    mControlImage.Declare(*this, "Knob Image", images);
    ConnectSignalsAndSlots();
    mChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyChannelTypeChanged);
    mDestChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyDestChannelTypeChanged);
    mControlImage.Connect(&cZUNetLevelControlWidgetBase::PropertyControlImageSelectionChanged);
    SetPropertyVisibility();
}

std::list<std::string> cTestLevelWidget::GetAllObjectRequestRegExps() const
{
    return { "mainlevel/(ip|op)/\\d+", "sendlevel/(ip|op)/\\d+/(ip|op)/\\d+" };
}

std::string cTestLevelWidget::Key() const
{
    const QString level = LevelTypeCode();
    const sChannelAddress channels = Channels();
    // The level code, channel type code and number are joined by '/': three parts for mainlevel,
    // five for sendlevel.
    QStringList parts { level, channels.TypePart(kChannelTypes), channels.NumberPart() };
    if (level == QLatin1String("sendlevel"))
        parts << channels.DestTypePart(kChannelTypes) << channels.DestNumberPart();
    return parts.join(QLatin1Char('/')).toStdString();
}

void cTestLevelWidget::SetOnline()
{
    cZUNetWidget::SetOnline();
    // The key is requested only after the base has gone online.
    RequestNetObjectNameAndParameter(Key());
}

void cTestLevelWidget::DriverValueChanged(UWORD code)
{
    // Counted on every call, even when the position does not move.
    ++mDriverValueCalls;
    // The fader law index divided by 255: index 255 gives 1.0 and 128 gives about 0.502.
    const double position = cFaderLookup().GetIndex(code) / 255.0;
    // An equal position emits nothing, so positionChanged marks real moves only.
    if (position == mPosition)
        return;
    mPosition = position;
    Q_EMIT positionChanged();
}

void cTestLevelWidget::QmlValueChanged(double position)
{
    // Rounded and clamped to the table: 0.5 gives qRound(127.5) = 128, and 1.2 gives 306, held at
    // 255.
    const int index = qBound(0, qRound(position * 255.0), 255);
    SendLevel(cFaderLookup::kFaderLawTable[index]);
}
