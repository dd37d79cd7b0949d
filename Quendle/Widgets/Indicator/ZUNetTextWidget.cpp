/*
 * Shows one text on a console widget, a channel's name, a level in dB or a scene's name, read from
 * the unit through drivers, optionally framed in the channel's colour. One table row for each
 * function decides the request key's parts, the driver that feeds the text, which reply pair that
 * driver is linked to, and whether a colour driver is also linked. Going online recreates the
 * drivers and then requests the key. The reply is stored, and CreateAssignments links the drivers
 * to its pairs. Driver changes come back through DriverChanged, which re-reads the colour or the
 * text. Property changes rebuild the key and, while online, go through SetOnline again.
 */
#include "Quendle/Widgets/Indicator/ZUNetTextWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ChannelColours.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/Plain/TextWidget.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace
{

// Layout attribute name of the on/off choice that frames the text in the channel's colour.
constexpr QLatin1String kShowBorderColour = Latin1Text("showBorderColour");
// The level type code that adds the send destination parts to a "channellevel" key and shows the
// destination properties.
const QString kSendLevel = QStringLiteral("sendlevel");

/// The fader word of 0 dB, and of +10 dB, the top of the fader law.
constexpr int kZeroDb = 32768;
// (35328 - 32768) / 256 = 10, so this is the +10 dB top; LevelText returns false for any word
// above it.
constexpr int kMaxLevel = 35328;

/// What one function of the text does, one row a function: its request key after the code (in
/// order; the editor shows the properties of these parts), the driver of its text, which pair of
/// a reply that driver reads, and whether the first pair is the channel's colour that frames it.
struct sTextFunction {
    // Each part adds slash-separated fields to the key: Channel and SendDestination add two (type
    // code, zero-based number), LevelType and SceneNumber add one.
    enum ePart {
        Channel, ///< channel type code / channel number
        LevelType, ///< the level type's code
        SendDestination, ///< after a send's level: destination type code / destination number
        SceneNumber,
    };
    enum eDriver {
        NoText,
        NameText, ///< a string driver
        LevelText, ///< a fader word, shown in dB
    };
    // Which pair of the reply feeds the text: the first pair, the first pair's object with the
    // last pair's parameter, or the last pair.
    enum ePair {
        FirstPair,
        FirstObjectLastParameter,
        LastPair,
    };

    QLatin1String mCode;
    std::vector<ePart> mKeyParts;
    eDriver mDriver = NoText;
    ePair mTextPair = FirstPair;
    bool mColour = false;

    bool HasPart(ePart part) const { return std::find(mKeyParts.begin(), mKeyParts.end(), part) != mKeyParts.end(); }
};

// Linear search of the rows. A code with no row gets a row with no key parts, the NoText driver
// and no colour, so it makes no text driver, no pattern and no links.
const sTextFunction& TextFunction(const QString& code)
{
    using F = sTextFunction;
    // code, key parts, driver, its pair, colour
    static const std::vector<F> rows {
        { QLatin1String("channelname"), { F::Channel }, F::NameText, F::FirstObjectLastParameter, true },
        { QLatin1String("channellevel"), { F::LevelType, F::Channel, F::SendDestination }, F::LevelText, F::LastPair,
            true },
        { QLatin1String("scenename"), { F::SceneNumber }, F::NameText, F::FirstPair, false },
    };
    for (const F& row : rows) {
        if (code == row.mCode)
            return row;
    }
    static const F none { QLatin1String(""), {} };
    return none;
}

/// The patterns of the key parts from `at` on, after `pattern`; `send` once a send's level is in it.
void AddPatterns(std::list<std::string>& patterns, const std::vector<sTextFunction::ePart>& parts, std::size_t at,
    const QString& pattern, bool send, const QStringList& levels, const QStringList& types)
{
    // All parts consumed: the pattern built so far is complete.
    if (at == parts.size()) {
        patterns.push_back(pattern.toStdString());
        return;
    }
    const auto next = [&](const QString& longer, bool isSend) {
        AddPatterns(patterns, parts, at + 1, longer, isSend, levels, types);
    };
    switch (parts[at]) {
    case sTextFunction::SendDestination:
        // Without a send level in front, the destination adds nothing; with one, it falls through
        // and adds a channel type and number like Channel does.
        if (!send) {
            next(pattern, send);
            break;
        }
        Q_FALLTHROUGH();
    case sTextFunction::Channel:
        // One branch for each channel type code. Numbers match any digits because keys carry them
        // zero-based.
        for (const QString& type : types)
            next(pattern + '/' + type + QStringLiteral("/\\d+"), send);
        break;
    case sTextFunction::LevelType:
        // One branch for each level code, and only the send code turns on the destination part
        // below. For example, with levels {a, sendlevel} and one type t, "channellevel" yields
        // "channellevel/a/t/\d+" and "channellevel/sendlevel/t/\d+/t/\d+".
        for (const QString& level : levels)
            next(pattern + '/' + level, level == kSendLevel);
        break;
    case sTextFunction::SceneNumber:
        next(pattern + QStringLiteral("/\\d+"), send);
        break;
    }
}

} // namespace

// Code table for the channel colour choice; showChannelColour compares its code with "on".
const cZUNetWidget::tCodeTable cZUNetTextWidget::mOnOffTypeIndextoCodes = Families::OnOff();

// What the plain text widget keeps of a text: a unit's name is shown the same way.
const int cZUNetTextWidget::kMaxTextLength = cTextWidget::kMaxTextLength;

cZUNetTextWidget::cZUNetTextWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
{
}

cZUNetTextWidget::~cZUNetTextWidget()
{
    // Drivers are retired here so that each one goes with its links when the widget does.
    RetireDrivers();
}

void cZUNetTextWidget::Init()
{
    using cThis = cZUNetTextWidget;
    // The base is initialised before this widget's properties are declared. The connections come
    // after all declarations, and the visibility is set last for the default function.
    cZUNetWidget::Init();
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mTextColour.Declare(*this, "Text Colour", QColor(Qt::black));
    mBackgroundColour.Declare(*this, "Background Colour", QColor(255, 255, 255, 0));
    mFunction.Declare(*this, "Function", 0, GetFunctionTypeToCodes().Labels());
    mChannelColour.Declare(*this, "Channel Colour", 0, mOnOffTypeIndextoCodes.Labels());
    mLevelType.Declare(*this, "Level Type", 0, GetLevelTypeIndexToCodes().Labels());
    const QStringList channelTypes = GetChannelTypeIndexToCodes().Labels();
    mChannelType.Declare(*this, "Channel Type", 0, channelTypes);
    // Shown to the user from 1; RequestKey subtracts 1, so 1..1000 becomes 0..999 in the key.
    mChannelNumber.Declare(*this, "Channel Number", 1, 1, 1000);
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, channelTypes);
    mDestChannelNumber.Declare(*this, "Dest Channel Number", 1, 1, 1000);
    // Scene numbers 1..500, also sent zero-based.
    mSceneNumber.Declare(*this, SceneNumberLabel(), 1, 1, 500);

    mChannelType.Connect(&cThis::PropertyChannelChanged);
    mChannelNumber.Connect(&cThis::PropertyChannelChanged);
    mDestChannelType.Connect(&cThis::PropertyChannelChanged);
    mDestChannelNumber.Connect(&cThis::PropertyChannelChanged);
    mSceneNumber.Connect(&cThis::PropertySceneNumberChanged);
    mChannelColour.Connect(&cThis::showChannelColourChanged);
    mTextColour.Connect(&cThis::textColourChanged);
    mFont.Connect(&cThis::textFontChanged);
    mBackgroundColour.Connect(&cThis::backgroundColourChanged);
    mFunction.Connect(&cThis::PropertyFunctionChanged);
    mLevelType.Connect(&cThis::PropertyLevelTypeChanged);
    SetPropertyVisibility();
}

// ---- attributes

void cZUNetTextWidget::LoadAttributes(const cLayoutReader& reader)
{
    // Attributes with names not listed here are skipped; combo values are looked up through their
    // code tables.
    cZUNetWidget::LoadAttributes(reader);
    const tCodeTable& channelTypes = GetChannelTypeIndexToCodes();
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == WidgetXml::kChannelType)
            channelTypes.SetCombo(value.toString(), &mChannelType);
        else if (name == WidgetXml::kChannelNumber)
            mChannelNumber.SetIntValue(ReadInt(value));
        else if (name == kShowBorderColour)
            mOnOffTypeIndextoCodes.SetCombo(value.toString(), &mChannelColour);
        else if (name == WidgetXml::kTextColour)
            mTextColour.setStringValue(value.toString());
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value.toString());
        else if (name == WidgetXml::kBackgroundColour)
            mBackgroundColour.setStringValue(value.toString());
        else if (name == WidgetXml::kFunction)
            GetFunctionTypeToCodes().SetCombo(value.toString(), &mFunction);
        else if (name == WidgetXml::kDestChannelType)
            channelTypes.SetCombo(value.toString(), &mDestChannelType);
        else if (name == WidgetXml::kDestChannelNumber)
            mDestChannelNumber.SetIntValue(ReadInt(value));
        else if (name == WidgetXml::kLevelType)
            GetLevelTypeIndexToCodes().SetCombo(value.toString(), &mLevelType);
        else if (name == WidgetXml::kSceneNumber)
            mSceneNumber.SetIntValue(ReadInt(value));
    }
}

void cZUNetTextWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    // Every attribute is written whatever the function is, under the same names LoadAttributes
    // reads, so hidden properties keep their values.
    cZUNetWidget::WriteAttributes(writer);
    const tCodeTable& channelTypes = GetChannelTypeIndexToCodes();
    writer.writeAttribute(WidgetXml::kChannelType, channelTypes.CodeOf(&mChannelType));
    writer.writeAttribute(WidgetXml::kChannelNumber, mChannelNumber.stringValue());
    writer.writeAttribute(kShowBorderColour, mOnOffTypeIndextoCodes.CodeOf(&mChannelColour));
    writer.writeAttribute(WidgetXml::kTextColour, textColour());
    writer.writeAttribute(WidgetXml::kTextFont, textFont());
    writer.writeAttribute(WidgetXml::kBackgroundColour, backgroundColour());
    writer.writeAttribute(WidgetXml::kFunction, FunctionCode());
    writer.writeAttribute(WidgetXml::kDestChannelType, channelTypes.CodeOf(&mDestChannelType));
    writer.writeAttribute(WidgetXml::kDestChannelNumber, mDestChannelNumber.stringValue());
    writer.writeAttribute(WidgetXml::kLevelType, LevelTypeCode());
    writer.writeAttribute(WidgetXml::kSceneNumber, mSceneNumber.stringValue());
}

// ---- request key and patterns

std::string cZUNetTextWidget::RequestKey() const
{
    const tCodeTable& channelTypes = GetChannelTypeIndexToCodes();
    const QString function = FunctionCode();
    const QString level = LevelTypeCode();
    // The key starts with the function code and adds one group of fields per key part. For
    // example, "scenename" with scene number 5 gives "scenename/4".
    QStringList parts { function };
    for (sTextFunction::ePart part : TextFunction(function).mKeyParts) {
        switch (part) {
        case sTextFunction::Channel:
            parts << channelTypes.CodeOf(&mChannelType) << QString::number(mChannelNumber.IntValue() - 1);
            break;
        case sTextFunction::LevelType:
            parts << level;
            break;
        case sTextFunction::SendDestination:
            // A destination is added only for the send level, matching the pattern AddPatterns
            // builds for the same row.
            if (level == kSendLevel)
                parts << channelTypes.CodeOf(&mDestChannelType) << QString::number(mDestChannelNumber.IntValue() - 1);
            break;
        case sTextFunction::SceneNumber:
            parts << QString::number(mSceneNumber.IntValue() - 1);
            break;
        }
    }
    return parts.join(QLatin1Char('/')).toStdString();
}

std::list<std::string> cZUNetTextWidget::RequestRegExps(
    const tCodeTable& functions, const tCodeTable& levels, const tCodeTable& channelTypes)
{
    // From the rows that build the keys, so that a key and its pattern cannot drift apart.
    std::list<std::string> patterns;
    const QStringList levelCodes = levels.Codes();
    const QStringList types = channelTypes.Codes();
    // Functions whose row has the NoText driver get no pattern, so no key of theirs is matched.
    for (const QString& function : functions.Codes()) {
        const sTextFunction& row = TextFunction(function);
        if (row.mDriver != sTextFunction::NoText)
            AddPatterns(patterns, row.mKeyParts, 0, function, false, levelCodes, types);
    }
    return patterns;
}

// ---- on and off line, drivers and links

void cZUNetTextWidget::SetOnline()
{
    // The base goes online first, then the drivers are recreated, and only then is the key
    // requested.
    cZUNetWidget::SetOnline();
    // The drivers first: an answer finds the ones it is for.
    RecreateDrivers();
    RequestNetObjectNameAndParameter(RequestKey());
}

void cZUNetTextWidget::SetOffline()
{
    // Fresh drivers replace the linked ones before the base goes offline; RecreateDrivers then
    // emits the colour signal and re-reads the text from them.
    RecreateDrivers();
    cZUNetWidget::SetOffline();
}

void cZUNetTextWidget::RetireDrivers()
{
    // Each goes with its links, after the commands queued before.
    RetireDriver(mTextDriver);
    RetireDriver(mLevelDriver);
    RetireDriver(mColourDriver);
    // Cleared so that channelColour, TextChanged and DriverChanged see no driver rather than a
    // retired one.
    mTextDriver = nullptr;
    mLevelDriver = nullptr;
    mColourDriver = nullptr;
}

void cZUNetTextWidget::RecreateDrivers()
{
    RetireDrivers();
    // Type keys are ASCII.
    const QByteArray id = ' ' + QByteArray::number(widgetId());
    const QByteArray type = Type().toLatin1();
    // The colour driver is always made; the function's row picks a string driver for names, a word
    // driver for levels, or neither.
    const sTextFunction::eDriver driver = TextFunction(FunctionCode()).mDriver;
    {
        const cWidgetBatch::cLock locker;
        // Driver names are the widget type, a role word and the widget id, for example "<type>
        // colour 7".
        mColourDriver = new cZUNetUBYTEDriver(this, (type + " colour" + id).constData());
        mColourDriver->SetListener(this);
        if (driver == sTextFunction::NameText) {
            mTextDriver = new cZUNetStringDriver(this, (type + " text" + id).constData());
            mTextDriver->SetListener(this);
        } else if (driver == sTextFunction::LevelText) {
            mLevelDriver = new cZUNetUWORDDriver(this, (type + " uword" + id).constData());
            mLevelDriver->SetListener(this);
        }
    }
    Q_EMIT channelColourChanged();
    TextChanged();
}

std::size_t cZUNetTextWidget::PairsNeeded() const
{
    // A colour row needs the colour pair as well as the text's pair; any other row needs one.
    return TextFunction(FunctionCode()).mColour ? 2 : 1;
}

void cZUNetTextWidget::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // The unit may announce the key again: the links of the answer before go first, so that no
    // object is linked twice.
    RemoveLinks();
    // A channel's colour and its name or level are two pairs; with fewer there is nothing sound to
    // link (the colour would be read as a name).
    if (status != 0 || namesAndParameters.size() < PairsNeeded()) {
        mNetObjectNamesAndParameters.clear();
        SetText(QString());
        SetDisabled(true);
        return;
    }
    // Kept so CreateAssignments can link from it once the drivers are registered.
    mNetObjectNamesAndParameters = namesAndParameters;
    SetDisabled(false);
    CreateAssignments();
}

void cZUNetTextWidget::CreateAssignments()
{
    // The same pair count NetObjectNamesAndParametersReceived checks; fewer pairs means nothing is
    // linked.
    if (mNetObjectNamesAndParameters.size() < PairsNeeded())
        return;
    const sTextFunction& function = TextFunction(FunctionCode());
    const cZUNetDriverBase* text = function.mDriver == sTextFunction::LevelText
        ? static_cast<const cZUNetDriverBase*>(mLevelDriver)
        : static_cast<const cZUNetDriverBase*>(mTextDriver);
    // Nothing is linked until each driver the row uses is registered; the colour driver matters
    // only for colour rows.
    if (function.mDriver == sTextFunction::NoText || (function.mColour && !DriverRegistered(mColourDriver))
        || !DriverRegistered(text))
        return;
    const auto& first = mNetObjectNamesAndParameters.front();
    const auto& last = mNetObjectNamesAndParameters.back();
    // The colour is always read from the first pair, so for "channelname" with pairs (A,p1),(B,p2)
    // the colour comes from (A,p1) and the name from (A,p2).
    if (function.mColour)
        QueueLink(first.first, first.second, mColourDriver->GetName(), PARAMETER_BASE, true, false);
    switch (function.mTextPair) {
    case sTextFunction::FirstPair:
        QueueLink(first.first, first.second, text->GetName(), PARAMETER_BASE, true, false);
        break;
    case sTextFunction::FirstObjectLastParameter:
        QueueLink(first.first, last.second, text->GetName(), PARAMETER_BASE, true, false);
        break;
    // For "channellevel" the level is read from the last pair, (B,p2) in the same example.
    case sTextFunction::LastPair:
        QueueLink(last.first, last.second, text->GetName(), PARAMETER_BASE, true, false);
        break;
    }
}

void cZUNetTextWidget::DriverChanged(cZUNetDriverBase& driver)
{
    // Only the colour driver raises the colour signal; any other driver re-reads the text for the
    // current function.
    if (&driver == mColourDriver)
        Q_EMIT channelColourChanged();
    else
        TextChanged();
}

// ---- texts

bool cZUNetTextWidget::LevelText(UWORD value, QString& text)
{
    // Zero is the bottom of the fader law and reads "-Inf" rather than a number.
    if (value == 0) {
        text = QStringLiteral("-Inf");
        return true;
    }
    // Returning false makes TextChanged keep the text it had.
    if (value > kMaxLevel)
        return false;
    // 256 words per dB around 32768, so 33024 reads "1.0 dB" and 32512 reads "-1.0 dB".
    QString number = QString::number((int(value) - kZeroDb) / 256.0, 'f', 1);
    // Just below 0 dB rounds to a zero with a sign.
    if (number == QLatin1String("-0.0"))
        number = QStringLiteral("0.0");
    text = number + QStringLiteral(" dB");
    return true;
}

void cZUNetTextWidget::TextChanged()
{
    // Only the driver that matches the function is read; with NoText the text stays as it was.
    const sTextFunction::eDriver driver = TextFunction(FunctionCode()).mDriver;
    if (driver == sTextFunction::NameText) {
        if (mTextDriver)
            SetText(QString::fromStdString(mTextDriver->Value()));
    } else if (driver == sTextFunction::LevelText && mLevelDriver) {
        QString level;
        if (LevelText(mLevelDriver->Value(), level))
            SetText(level);
    }
}

void cZUNetTextWidget::SetText(const QString& text)
{
    // A unit's name can be as long as a message: cut as the plain text widget cuts its text.
    const QString bounded = ReadBoundedText(QStringRef(&text), kMaxTextLength);
    // textChanged is emitted only when the bounded text differs from the current one.
    if (bounded == mText)
        return;
    mText = bounded;
    Q_EMIT textChanged();
}

QString cZUNetTextWidget::channelColour() const
{
    // The linked driver's colour comes first, then a demo colour that is not negative, and
    // otherwise dark grey.
    if (mColourDriver)
        return cChannelColourHelper::ChannelColourToQString(mColourDriver->Value());
    if (mDemoColour >= 0)
        return cChannelColourHelper::ChannelColourToQString(mDemoColour);
    return QStringLiteral("darkgrey");
}

bool cZUNetTextWidget::showChannelColour() const
{
    // The frame is shown only when the function carries a colour and the choice's code is "on".
    return TextFunction(FunctionCode()).mColour
        && mOnOffTypeIndextoCodes.CodeOf(&mChannelColour) == QLatin1String("on");
}

void cZUNetTextWidget::SetWidgetToDemoMode()
{
    const sTextFunction& function = TextFunction(FunctionCode());
    // Scene rows show the first word of the scene label and the 1-based number, and keep the demo
    // colour as it is.
    if (function.HasPart(sTextFunction::SceneNumber)) {
        // "Scene" or "Preset", as the family calls them.
        SetText(QString::fromLatin1(SceneNumberLabel()).section(' ', 0, 0) + ' '
            + QString::number(mSceneNumber.IntValue()));
        return;
    }
    if (function.mDriver == sTextFunction::LevelText)
        SetText(QStringLiteral("0.0 dB"));
    else
        SetText(mChannelType.stringValue() + ' ' + QString::number(mChannelNumber.IntValue()));
    // Neighbouring channels in different colours, never the dark grey of no colour.
    mDemoColour = 1 + (qMax(mChannelNumber.IntValue(), 1) - 1) % 7;
    Q_EMIT channelColourChanged();
}

// ---- property reactions

void cZUNetTextWidget::SetPropertyVisibility()
{
    const sTextFunction& function = TextFunction(FunctionCode());
    const bool channel = function.HasPart(sTextFunction::Channel);
    mChannelColour.setVisible(function.mColour);
    mChannelType.setVisible(channel);
    mChannelNumber.setVisible(channel);
    mLevelType.setVisible(function.HasPart(sTextFunction::LevelType));
    // The destination properties show only for a row with a destination part while the send level
    // is chosen, as RequestKey adds them.
    const bool destination = function.HasPart(sTextFunction::SendDestination) && LevelTypeCode() == kSendLevel;
    mDestChannelType.setVisible(destination);
    mDestChannelNumber.setVisible(destination);
    mSceneNumber.setVisible(function.HasPart(sTextFunction::SceneNumber));
    // Emitted because showChannelColour depends on the function as well as the choice.
    Q_EMIT showChannelColourChanged();
}

void cZUNetTextWidget::PropertyFunctionChanged()
{
    // A new function changes the key and the drivers, so online it recreates both and requests
    // again; offline only the visibility changes.
    if (IsOnline()) {
        SetOnline();
        TextChanged();
    }
    SetPropertyVisibility();
}

void cZUNetTextWidget::PropertyLevelTypeChanged()
{
    // The level type is part of the key and decides whether a destination is shown, so it both
    // re-requests and refreshes the visibility.
    if (IsOnline())
        SetOnline();
    SetPropertyVisibility();
}

void cZUNetTextWidget::PropertyChannelChanged()
{
    // Channel and destination fields change only the key, so the visibility stays as it is.
    if (IsOnline())
        SetOnline();
}

void cZUNetTextWidget::PropertySceneNumberChanged()
{
    // The scene number changes only the key.
    if (IsOnline())
        SetOnline();
}
