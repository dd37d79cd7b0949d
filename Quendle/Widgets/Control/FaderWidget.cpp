/*
 * Drives a slider bound to one gain of the unit and the dB scale beside it. QML writes a 0..1
 * position through setValue, and QmlValueChanged turns it into a gain code with sLevelLaw and
 * sends it. Codes from the driver come back through DriverValueChanged and the same law. The scale
 * list is built on first request and rebuilt when Min Gain, Max Gain or the taper change, while
 * Min To Inf only relabels its last mark. Each family leaf calls InitLeaf after Init to declare
 * its channel combos, level types and connections.
 */
#include "Quendle/Widgets/Control/FaderWidget.h"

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

const QLatin1String kShowFaderScaleAttribute("showFaderScale");
const QLatin1String kOrientationAttribute("orientation");
const QLatin1String kOn("on");
// This is the bottom label when Min To Inf is set, and always the bottom label of the audio-taper
// scale.
const QString kInfinity = QStringLiteral("\u221E");
// The gain span is divided by this before RoundGainStep rounds it; a 70 dB span gives 8.75, which
// rounds to a 10 dB step.
constexpr double kTargetNumberOfSteps = 8.0;

// Labels carry no sign, so -20 and 20 both read "20".
QString Magnitude(int db)
{
    return QString::number(std::abs(db));
}

} // namespace

void cFaderScaleObject::setLabel(const QString& label)
{
    // An unchanged label raises no labelChanged.
    if (label == mLabel)
        return;
    mLabel = label;
    Q_EMIT labelChanged();
}

const cZUNetWidget::tCodeTable cZUNetFaderWidget::mOrientationIndexToCodes = Families::Orientations();

cZUNetFaderWidget::cZUNetFaderWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetLevelControlWidgetBase(id, parent, configuration)
{
    static const QStringList onOff = mOnOffIndexToCodes.Labels();
    static const QStringList orientations = mOrientationIndexToCodes.Labels();
    cImageResourceHost& images = ImageHost(configuration);
    mBackgroundImage.Declare(*this, "Background Image", images);
    mControlImage.Declare(*this, "Knob Image", images);
    mShowScale.Declare(*this, "Show Scale", 0, onOff);
    mOrientation.Declare(*this, "Orientation", 0, orientations);
    mControlImage.setStringValue(QStringLiteral("default_fader_control_0"));
    mBackgroundImage.setStringValue(QStringLiteral("default_gen_fader_0"));
}

void cZUNetFaderWidget::Init()
{
    cZUNetLevelControlWidgetBase::Init();
    // The driver keeps "no value yet" until the unit sends one (nothing false is shown or sent);
    // the knob starts at 0 dB.
    mValue = sLevelLaw::Of(*this).PositionOf(0x8000);
}

void cZUNetFaderWidget::InitLeaf(const tCodeTable& channelTypes, const tCodeTable& levelTypes)
{
    const QStringList channelLabels = channelTypes.Labels();
    mChannelType.Declare(*this, "Channel Type", 0, channelLabels);
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, channelLabels);
    // This comes after the two Declare calls above, so both channel-type combos are in the order.
    ListInOrder({ &mOverlayColour, &mText, &mFont, &mTextColour, &mKnobColour, &mControlImage, &mBackgroundImage,
        &mShowScale, &mOrientation, &mLevelType, &mChannelType, &mChannelNumber, &mDestChannelType, &mDestChannelNumber,
        &mAudioTaper, &mMinGain, &mMaxGain, &mMinToInf });
    mLevelTypeCodes = levelTypes.Codes();
    mLevelType.UpdateComboValues(levelTypes.Labels(), 0, true);
    ConnectSignalsAndSlots();
    // The channel-type combos are connected here rather than in ConnectSignalsAndSlots, since they
    // are declared only in this method.
    mChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyChannelTypeChanged);
    mDestChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyDestChannelTypeChanged);
    SetPropertyVisibility();
}

void cZUNetFaderWidget::ConnectSignalsAndSlots()
{
    cZUNetLevelControlWidgetBase::ConnectSignalsAndSlots();
    using cThis = cZUNetFaderWidget;
    mMinGain.Connect(&cThis::UpdateFaderScaleList);
    mMaxGain.Connect(&cThis::UpdateFaderScaleList);
    mMinToInf.Connect(&cThis::PropertyMinToInfChanged);
    mShowScale.Connect(&cThis::showFaderScaleChanged);
    mControlImage.Connect(&cZUNetLevelControlWidgetBase::PropertyControlImageSelectionChanged);
    mControlImage.ConnectImage(&cZUNetLevelControlWidgetBase::controlImageChanged);
    mBackgroundImage.Connect(&cZUNetLevelControlWidgetBase::imageBackgroundIdentifierChanged);
    mBackgroundImage.ConnectImage(&cZUNetLevelControlWidgetBase::backgroundImageChanged);
    mOrientation.Connect(&cThis::PropertyOrientationChanged);
}

std::string cZUNetFaderWidget::RequestKey() const
{
    // With level code sendlevel the key gains the destination's type and number, making five parts
    // joined by '/'; any other level has three.
    const QString level = LevelTypeCode();
    const tCodeTable types = GetChannelTypeIndexToCodes();
    const sChannelAddress channels = Channels();
    QStringList parts { level, channels.TypePart(types), channels.NumberPart() };
    if (level == QLatin1String("sendlevel"))
        parts << channels.DestTypePart(types) << channels.DestNumberPart();
    return parts.join(QLatin1Char('/')).toStdString();
}

std::list<std::string> cZUNetFaderWidget::RequestRegExps(const tCodeTable& levelTypes, const tCodeTable& channelTypes)
{
    std::list<std::string> expressions;
    // With T channel types, each non-send level adds T expressions and sendlevel adds T×T; two
    // types with levels {x, sendlevel} give 2 + 4 = 6.
    for (const QString& level : levelTypes.Codes()) {
        for (const QString& type : channelTypes.Codes()) {
            if (level != QLatin1String("sendlevel")) {
                expressions.push_back((level + QLatin1Char('/') + type + QStringLiteral("/\\d+")).toStdString());
                continue;
            }
            for (const QString& dest : channelTypes.Codes())
                expressions.push_back(
                    (QStringLiteral("sendlevel/") + type + QStringLiteral("/\\d+/") + dest + QStringLiteral("/\\d+"))
                        .toStdString());
        }
    }
    return expressions;
}

void cZUNetFaderWidget::SetOnline()
{
    // The key is rebuilt from the current properties, so a channel changed while offline is asked
    // for under its new key.
    cZUNetWidget::SetOnline();
    // The one level driver stays: a new one would hold "no value yet" until the unit answers.
    RequestNetObjectNameAndParameter(RequestKey());
}

bool cZUNetFaderWidget::showFaderScale() const
{
    return mOnOffIndexToCodes.CodeOf(&mShowScale) == kOn;
}

QString cZUNetFaderWidget::orientation() const
{
    return mOrientationIndexToCodes.CodeOf(&mOrientation);
}

void cZUNetFaderWidget::setValue(double value)
{
    if (!std::isfinite(value))
        return;
    // For example, 1.2 from QML sends the top position, 1.0.
    QmlValueChanged(qBound(0.0, value, 1.0));
}

void cZUNetFaderWidget::QmlValueChanged(double position)
{
    // While mWriting is set, DriverValueChanged returns at once. A driver change raised during
    // SendLevel therefore cannot replace the position with one read back from the rounded code.
    mWriting = true;
    SendLevel(sLevelLaw::Of(*this).CodeOf(position));
    mWriting = false;
    // The exact position, not the one read back from the code.
    if (position == mValue)
        return;
    mValue = position;
    Q_EMIT valueChanged();
}

void cZUNetFaderWidget::DriverValueChanged(UWORD code)
{
    if (mWriting)
        return;
    const double position = sLevelLaw::Of(*this).PositionOf(code);
    // Positions are compared exactly; a code that maps to the stored position raises no
    // valueChanged.
    if (position == mValue)
        return;
    mValue = position;
    Q_EMIT valueChanged();
}

void cZUNetFaderWidget::PropertyAudioTaperChanged()
{
    cZUNetLevelControlWidgetBase::PropertyAudioTaperChanged();
    // The taper moves every mark, so the whole list is rebuilt.
    UpdateFaderScaleList();
}

int cZUNetFaderWidget::RoundGainStep(double step)
{
    // Worked values: 8.75 and 7.5 give 10, 13.75 gives 10, 16 gives 20, 3.4 gives 3 and 0.5 gives
    // 1. The result is never below 1, so the loops in FillScaleList always end.
    if (step >= 7.5)
        return int(std::round(step / 10.0)) * 10;
    if (step >= 1.0)
        return int(std::round(step));
    return 1;
}

double cZUNetFaderWidget::GetRatio(int db) const
{
    const sLevelLaw law = sLevelLaw::Of(*this);
    // Equal gains would divide by zero, so a gain below them lies at the bottom and any other at
    // the top. Otherwise, with Min -60 and Max 10, -20 dB gives 40/70 ≈ 0.571.
    if (law.mMaxGain == law.mMinGain)
        return db < law.mMinGain ? 0.0 : 1.0;
    return double(db - law.mMinGain) / double(law.mMaxGain - law.mMinGain);
}

QString cZUNetFaderWidget::BottomLabel() const
{
    const sLevelLaw law = sLevelLaw::Of(*this);
    // For example, Min Gain -60 without Min To Inf labels the bottom "60".
    return law.mMinToInf ? kInfinity : Magnitude(law.mMinGain);
}

cZUNetFaderWidget::tScaleList* cZUNetFaderWidget::ScaleList() const
{
    if (!mScaleList) {
        // Filling the list changes the widget, hence the const_cast. The widget is passed as the
        // list's parent.
        auto* self = const_cast<cZUNetFaderWidget*>(this);
        mScaleList = new tScaleList(self);
        self->FillScaleList();
    }
    return mScaleList;
}

void cZUNetFaderWidget::UpdateFaderScaleList()
{
    // Before the first request there is nothing to refill, and ScaleList later builds from the
    // gains as they are then.
    if (mScaleList)
        FillScaleList();
}

void cZUNetFaderWidget::FillScaleList()
{
    // Gains clamped to -128..10: at most 139 marks, whatever the layout holds.
    const sLevelLaw law = sLevelLaw::Of(*this);
    QList<cFaderScaleObject*> marks;
    // Audio-taper marks are fixed dB values placed through the law, using code = dB × 256 + 0x8000
    // (-10 dB gives 0x7600). Infinity sits at position 0.
    if (law.mAudioTaper) {
        for (int db : { 10, 5, 0, -5, -10, -20, -30, -40 })
            marks.append(new cFaderScaleObject(Magnitude(db), law.PositionOf(UWORD(db * 256 + 0x8000))));
        marks.append(new cFaderScaleObject(kInfinity, 0.0));
    } else {
        const int min = law.mMinGain;
        const int max = law.mMaxGain;
        // Trace for Min -60 and Max 10: the step is 10, and the middle branch marks 0 at 60/70 ≈
        // 0.857, then -10 down to -50. -60 itself is left to the bottom mark.
        const int step = RoundGainStep((max - min) / kTargetNumberOfSteps);
        auto mark = [&](int db) { marks.append(new cFaderScaleObject(Magnitude(db), GetRatio(db))); };
        // With Max at or below 0, marks count down from one step under Max. With Min at or above
        // 0, they count up from one step over Min. Both ends are added after the loops.
        if (max < 1) {
            for (int v = max - step; v > min; v -= step)
                mark(v);
        } else if (min < 0) {
            for (int v = 0; v < max; v += step)
                mark(v);
            for (int v = -step; v > min; v -= step)
                mark(v);
        } else {
            for (int v = min + step; v < max; v += step)
                mark(v);
        }
        marks.append(new cFaderScaleObject(Magnitude(max), 1.0));
        marks.append(new cFaderScaleObject(BottomLabel(), 0.0));
    }
    // Marks are gathered first, so the model is cleared and refilled in two calls rather than one
    // per mark.
    mScaleList->clear();
    mScaleList->append(marks);
}

void cZUNetFaderWidget::PropertyMinToInfChanged()
{
    // The bottom mark is always the last.
    if (!mScaleList)
        return;
    // Only this label depends on Min To Inf, and its position stays 0, so the list is not rebuilt.
    if (cFaderScaleObject* bottom = mScaleList->at(mScaleList->count() - 1))
        bottom->setLabel(BottomLabel());
}

void cZUNetFaderWidget::PropertyOrientationChanged()
{
    Q_EMIT orientationChanged();
    // A stored orientation comes with its stored size.
    if (mLoadingAttributes || (mOrientation.IsMade() && mOrientation->ExtraFlag()))
        return;
    TurnOnSide();
}

void cZUNetFaderWidget::LoadAttributes(const cLayoutReader& reader)
{
    // The flag also spans the base load, so an orientation set while reading the layout skips
    // TurnOnSide in PropertyOrientationChanged.
    mLoadingAttributes = true;
    cZUNetLevelControlWidgetBase::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        // Other attribute names are ignored by this loop, and a missing attribute leaves its combo
        // as it was.
        if (name == kShowFaderScaleAttribute)
            mOnOffIndexToCodes.SetCombo(attribute.value().toString(), &mShowScale);
        else if (name == kOrientationAttribute)
            mOrientationIndexToCodes.SetCombo(attribute.value().toString(), &mOrientation);
    }
    mLoadingAttributes = false;
}

void cZUNetFaderWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetLevelControlWidgetBase::WriteAttributes(writer);
    // Values are written as codes, the same text that LoadAttributes passes to SetCombo when
    // reading.
    writer.writeAttribute(kShowFaderScaleAttribute, mOnOffIndexToCodes.CodeOf(&mShowScale));
    writer.writeAttribute(kOrientationAttribute, orientation());
}
