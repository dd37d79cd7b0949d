/*
 * Base of the network-bound control widgets. A table of function rows tells, for each function
 * code, which properties make up the unit's object key, which word driver the widget needs besides
 * its switch driver, how the drivers are linked to the objects the unit names, and which traits
 * the button shows. Going on line builds the key from the current function and properties, asks
 * the unit for the matching objects and makes the drivers again. The answer arrives in
 * NetObjectNamesAndParametersReceived, which drops the old links and queues new ones. QML reads
 * the driver values through value(), and any change to a binding property repeats the request
 * while on line.
 */
#include "Quendle/Widgets/Base/ControlWidgetBase.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QColor>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// Side labels and codes, shared with the families' own table; read both for the "Source" combo and
// for one key segment of tap tempo.
const cZUNetWidget::tCodeTable cZUNetControlWidgetBase::mLeftRightSourceIndexToCodes = Families::Sides();

// Label shown in the editor, then the code sent in the key and written to the layout.
const cZUNetWidget::tCodeTable cZUNetControlWidgetBase::mGlobalLocalSourceIndexToCodes {
    { QStringLiteral("Global"), QStringLiteral("global") },
    { QStringLiteral("Local"), QStringLiteral("local") },
};

// Built on first call and shared by every widget. FunctionRow takes the first row whose code
// matches, so each code should appear once. Fields left out of a row take the struct's defaults.
// The order of key parts in a row is the order of the key's segments, both in the request and in
// the patterns.
const std::vector<cZUNetControlWidgetBase::sFunctionRow>& cZUNetControlWidgetBase::FunctionRows()
{
    using R = sFunctionRow;
    // code, key parts, word, links, traits, channel list, message
    static const std::vector<R> rows {
        { QLatin1String("mute"), { R::Channel }, R::NoWord, R::SwitchLink, R::Latches },
        { QLatin1String("pafl"), { R::Channel, R::PAFLNumber }, R::NoWord, R::SwitchLink, R::Latches },
        { QLatin1String("paflclear"), { R::PAFLNumber }, R::NoWord, R::PAFLClearLinks },
        { QLatin1String("talkbackassign"), { R::Destination }, R::NoWord, R::SwitchLink, R::Latches },
        { QLatin1String("mutegrp"), { R::MuteGroup }, R::NoWord, R::SwitchLink, R::Latches },
        { QLatin1String("ammchactive"), { R::ChannelNumber }, R::NoWord, R::SwitchLink, R::Latches },
        { QLatin1String("amminout"), { R::AMMNumber }, R::NoWord, R::SwitchLink, R::Latches | R::Invert },
        { QLatin1String("taptempo"), { R::FxUnit, R::GlobalLocalSource, R::LeftRightSource }, R::TapWord,
            R::TapTempoLinks, R::Flash | R::HidesHoldTime },
        { QLatin1String("sendonoff"), { R::Channel, R::Destination }, R::NoWord, R::SwitchLink, R::Latches },
        { QLatin1String("scenerecall"), { R::SceneNumber }, R::SceneWord, R::WordLink },
        { QLatin1String("xpmute"), { R::Channel, R::Destination }, R::NoWord, R::SwitchLink, R::Latches,
            R::CrossPointSource },
        { QLatin1String("levelup"), { R::Channel }, R::LevelWord, R::WordLink, R::StepUp, R::ChannelOrRoom },
        { QLatin1String("leveldown"), { R::Channel }, R::LevelWord, R::WordLink, R::StepDown, R::ChannelOrRoom },
        { QLatin1String("sendlevelup"), { R::Channel, R::Destination }, R::LevelWord, R::WordLink, R::StepUp,
            R::CrossPointSource },
        { QLatin1String("sendleveldown"), { R::Channel, R::Destination }, R::LevelWord, R::WordLink, R::StepDown,
            R::CrossPointSource },
        { QLatin1String("custmidi"), {}, R::NoWord, R::NoLinks, R::HidesHoldTime, R::AnyChannel, R::MidiMessage },
        { QLatin1String("custip"), {}, R::NoWord, R::NoLinks, R::HidesHoldTime, R::AnyChannel, R::IPMessage },
        // A lamp's: the word holds the fader's level; the switch is set by the lamp, not linked.
        { QLatin1String("faderstart"), { R::Channel }, R::LevelWord, R::NoLinks },
        { QLatin1String("faderonoff"), { R::Channel }, R::LevelWord, R::NoLinks },
        // The second family's button's own: their drivers and links are its.
        { QLatin1String("paging"), { R::PagingZones }, R::NoWord, R::NoLinks, R::Latches | R::NoClick },
        { QLatin1String("playback"), {}, R::NoWord, R::NoLinks, R::Latches | R::NoClick | R::ShowsPlayback },
        { QLatin1String("roomdivider"), { R::RoomA, R::RoomB }, R::NoWord, R::SwitchLink, R::Latches },
    };
    return rows;
}

// A linear search; rows hold at most three parts.
bool cZUNetControlWidgetBase::sFunctionRow::HasPart(ePart part) const
{
    return std::find(mKeyParts.begin(), mKeyParts.end(), part) != mKeyParts.end();
}

// Linear scan of the rows. A code no row has, the empty code included, gets the row below: it has
// no key parts, so the key is the code alone.
const cZUNetControlWidgetBase::sFunctionRow& cZUNetControlWidgetBase::FunctionRow(const QString& code)
{
    for (const sFunctionRow& row : FunctionRows()) {
        if (code == row.mCode)
            return row;
    }
    // Static so that the reference returned stays valid after the call.
    static const sFunctionRow none { QLatin1String(""), {} };
    return none;
}

// One regular-expression-like pattern per key a function can take, built by walking the row's key
// parts in the order GetObjectNamesAndParametersString uses. Example: "sendonoff" with two
// channel-type codes A, B and three destination codes gives six patterns, such as
// "sendonoff/A/\d+/D1/\d+". A code no row knows, or a row with no parts, yields the bare code.
std::list<std::string> cZUNetControlWidgetBase::RequestPatterns(const tCodeTable& functions, const cKeyTypes& types)
{
    using R = sFunctionRow;
    std::list<std::string> all;
    for (const QString& code : functions.Codes()) {
        const R& row = FunctionRow(code);
        std::vector<std::string> patterns { code.toStdString() };
        // Cross product: each pattern so far times each choice, with the suffix after the choice.
        // An empty choice list leaves no patterns at all, so that function contributes nothing.
        auto expand = [&patterns](const QStringList& choices, const char* after) {
            std::vector<std::string> longer;
            for (const std::string& pattern : patterns) {
                for (const QString& choice : choices)
                    longer.push_back(pattern + "/" + choice.toStdString() + after);
            }
            patterns.swap(longer);
        };
        // Adds a fixed suffix without multiplying the pattern count.
        auto append = [&patterns](const char* after) {
            for (std::string& pattern : patterns)
                pattern += after;
        };
        for (R::ePart part : row.mKeyParts) {
            switch (part) {
            case R::Channel:
                // The row's channel list picks which channel types the function accepts; each type
                // segment is followed by its number, as AppendKeyPart writes them.
                expand(types.Of(row.mChannels).Codes(), "/\\d+");
                break;
            case R::Destination:
                expand(types.Destinations().Codes(), "/\\d+");
                break;
            case R::GlobalLocalSource:
                expand(mGlobalLocalSourceIndexToCodes.Codes(), "");
                break;
            case R::LeftRightSource:
                expand(mLeftRightSourceIndexToCodes.Codes(), "");
                break;
            // Paging takes one or more zone numbers, so the suffix repeats.
            case R::PagingZones:
                append("(/\\d+)+");
                break;
            // Every other part (the numbered ones and the rooms) is a single number segment.
            default:
                append("/\\d+");
                break;
            }
        }
        all.insert(all.end(), patterns.begin(), patterns.end());
    }
    return all;
}

// Number properties range 1 to 1000 and start at 1; the radius runs 0 to 1 and starts at 0.1.
// Function, channel types, PAFL and scene numbers are not declared here, and every use below tests
// a property before it touches it.
cZUNetControlWidgetBase::cZUNetControlWidgetBase(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
{
    // Made once: every widget shares them.
    static const QColor onColour(QStringLiteral("#FF0000"));
    static const QColor offColour(QStringLiteral("#D7D6D5"));
    static const QColor textColour(QStringLiteral("#000000"));
    static const QStringList leftRight = mLeftRightSourceIndexToCodes.Labels();
    static const QStringList globalLocal = mGlobalLocalSourceIndexToCodes.Labels();
    // The image properties draw their choices from the configuration's image host.
    cImageResourceHost& images = ImageHost(configuration);
    mText.Declare(*this, "Text", QString());
    mChannelNumber.Declare(*this, "Channel Number", 1, 1, 1000);
    mDestChannelNumber.Declare(*this, "Dest Channel Number", 1, 1, 1000);
    mMuteGroup.Declare(*this, "Mute Group", 1, 1, 1000);
    mAMMNumber.Declare(*this, "AMM Number", 1, 1, 1000);
    mFxUnit.Declare(*this, "FX Unit", 1, 1, 1000);
    mOnColour.Declare(*this, "On Colour", onColour);
    mOffColour.Declare(*this, "Off Colour", offColour);
    // Both sources share the name "Source"; SetPropertyVisibility shows at most the one the
    // current function's key parts need.
    mLeftRightSource.Declare(*this, "Source", 0, leftRight);
    mGlobalLocalSource.Declare(*this, "Source", 0, globalLocal);
    mRadius.Declare(*this, "Radius", 0.1f, 0.0f, 1.0f);
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mTextColour.Declare(*this, "Text Colour", textColour);
    mOffImage.Declare(*this, "Off Image", images);
    mOnImage.Declare(*this, "On Image", images);
}

// Drivers are retired here, not left to the parent's teardown.
cZUNetControlWidgetBase::~cZUNetControlWidgetBase()
{
    DeleteDrivers();
}

// Empty when the widget has no function property; otherwise the code at the combo's index, which
// FunctionRow then looks up.
QString cZUNetControlWidgetBase::FunctionCode() const
{
    if (!mFunction)
        return QString();
    return CodeAt(mFunctionCodes, mFunction.Index());
}

// ---- going on and off line

void cZUNetControlWidgetBase::SetOnline()
{
    // The base goes on line first; the request then uses the key of the function and properties as
    // they are now.
    cZUNetWidget::SetOnline();
    std::string key;
    GetObjectNamesAndParametersString(key);
    RequestNetObjectNameAndParameter(key);
    // Made again each time: the function may have changed while off line, and with it the drivers it
    // needs (a word driver or none); and a fresh driver holds nothing the unit that was left sent.
    CreateDriver();
}

// Links go before the base goes off line, so none is left pointing at this widget's drivers.
void cZUNetControlWidgetBase::SetOffline()
{
    RemoveLinks();
    cZUNetWidget::SetOffline();
}

// Example: "taptempo" gives "taptempo/<fx unit>/<global or local code>/<side code>". A channel
// part adds two segments, type then number, matching the "/code/\d+" pattern in RequestPatterns.
void cZUNetControlWidgetBase::GetObjectNamesAndParametersString(std::string& key)
{
    const QString function = FunctionCode();
    QStringList parts { function };
    for (sFunctionRow::ePart part : FunctionRow(function).mKeyParts)
        AppendKeyPart(part, parts);
    key = parts.join(QLatin1Char('/')).toStdString();
}

void cZUNetControlWidgetBase::AppendKeyPart(sFunctionRow::ePart part, QStringList& parts) const
{
    // The channel address is built fresh from the four channel properties on each call.
    const sChannelAddress channels = Channels();
    switch (part) {
    case sFunctionRow::Channel:
        parts << channels.TypePart(GetChannelTypeIndexToCodes()) << channels.NumberPart();
        break;
    case sFunctionRow::Destination:
        parts << channels.DestTypePart(KeyTypes().Destinations()) << channels.DestNumberPart();
        break;
    case sFunctionRow::ChannelNumber:
        parts << channels.NumberPart();
        break;
    case sFunctionRow::GlobalLocalSource:
        parts << mGlobalLocalSourceIndexToCodes.CodeOf(&mGlobalLocalSource);
        break;
    case sFunctionRow::LeftRightSource:
        parts << mLeftRightSourceIndexToCodes.CodeOf(&mLeftRightSource);
        break;
    default:
        // Numbered parts go through CountedFromZero; PartNumber hands it null for a part with no
        // number property here (rooms, paging zones) or an undeclared one.
        parts << sChannelAddress::CountedFromZero(PartNumber(part));
        break;
    }
}

// The property behind a single-number key part, or null when the part has none or the property was
// never declared.
const cLazyInt* cZUNetControlWidgetBase::PartNumber(sFunctionRow::ePart part) const
{
    const cLazyInt* number = nullptr;
    switch (part) {
    case sFunctionRow::ChannelNumber:
        number = &mChannelNumber;
        break;
    case sFunctionRow::PAFLNumber:
        number = &mPAFLNumber;
        break;
    case sFunctionRow::MuteGroup:
        number = &mMuteGroup;
        break;
    case sFunctionRow::AMMNumber:
        number = &mAMMNumber;
        break;
    case sFunctionRow::FxUnit:
        number = &mFxUnit;
        break;
    case sFunctionRow::SceneNumber:
        number = &mSceneNumber;
        break;
    default:
        return nullptr;
    }
    // An undeclared property tests false, so callers never get one they cannot read.
    return *number ? number : nullptr;
}

// The editor properties one key part depends on. The default branch may hold a null entry, which
// SetPropertyVisibility skips.
QList<cLazyPropertyBase*> cZUNetControlWidgetBase::PartProperties(sFunctionRow::ePart part)
{
    switch (part) {
    case sFunctionRow::Channel:
        return { &mChannelType, &mChannelNumber };
    case sFunctionRow::Destination:
        return { &mDestChannelType, &mDestChannelNumber };
    case sFunctionRow::GlobalLocalSource:
        return { &mGlobalLocalSource };
    case sFunctionRow::LeftRightSource:
        return { &mLeftRightSource };
    default:
        return { const_cast<cLazyInt*>(PartNumber(part)) };
    }
}

sChannelAddress cZUNetControlWidgetBase::Channels() const
{
    auto* self = const_cast<cZUNetControlWidgetBase*>(this);
    return sChannelAddress::Of(
        self->mChannelType, self->mChannelNumber, self->mDestChannelType, self->mDestChannelNumber);
}

// Pointers are cleared after retiring, so value(), SwitchTempoIndicatorToFalse and
// CreateAssignments see no driver instead of a retired one, and a second call does nothing.
void cZUNetControlWidgetBase::DeleteDrivers()
{
    RetireDriver(mSwitchDriver);
    mSwitchDriver = nullptr;
    RetireDriver(mUWORDDriver);
    mUWORDDriver = nullptr;
}

// A switch driver always, plus a word driver when the function's row names a word. Names come from
// type key and id: type "T" with id 12 gives "T12" and "T12_uword_driver".
void cZUNetControlWidgetBase::CreateDriver()
{
    DeleteDrivers();
    const sFunctionRow::eWord word = CurrentFunction().mWord;
    // Type keys are ASCII.
    const QByteArray name = (Type() + QString::number(widgetId())).toUtf8();
    // The widget batch lock is held while the drivers are made and registered.
    const cWidgetBatch::cLock locker;
    mSwitchDriver = new cZUNetBooleanSwitchDriver(this, name.constData());
    // Switch changes always reach DriverChanged; the word driver reports only for scenes, whose
    // value() reads it.
    mSwitchDriver->SetListener(this);
    bool registered = DriverRegistered(mSwitchDriver);
    if (word != sFunctionRow::NoWord) {
        mUWORDDriver = new cZUNetUWORDDriver(this, (name + "_uword_driver").constData());
        if (word == sFunctionRow::SceneWord)
            mUWORDDriver->SetListener(this);
        registered = DriverRegistered(mUWORDDriver) && registered;
    }
    (void)registered;
}

// Called with the unit's answer to the key requested in SetOnline.
void cZUNetControlWidgetBase::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // Every link made for the previous answer goes, not only the first.
    RemoveLinks();
    // A failed request leaves no objects and disables the widget until a later answer succeeds.
    if (status != 0) {
        mNetObjectNamesAndParameters.clear();
        SetDisabled(true);
    } else {
        mNetObjectNamesAndParameters = namesAndParameters;
        CreateAssignments(true);
    }
    // Sent in both cases so QML reads value() again.
    ValueChanged();
}

// Queues the links between the widget's drivers and the objects the unit answered with. With
// `bidirect` false, tap tempo and PAFL clear skip their first link.
void cZUNetControlWidgetBase::CreateAssignments(bool bidirect)
{
    const sFunctionRow& function = CurrentFunction();
    // Scenes use only the word driver; functions with no word use only the switch.
    const bool usesSwitch = function.mWord != sFunctionRow::SceneWord;
    const bool usesWord = function.mWord != sFunctionRow::NoWord;
    // A driver nothing can link to keeps the widget disabled.
    if ((usesSwitch && !DriverRegistered(mSwitchDriver)) || (usesWord && !DriverRegistered(mUWORDDriver)))
        return;
    // Enabled even when the answer held no objects; such a widget then has no links.
    SetDisabled(false);
    if (mNetObjectNamesAndParameters.empty())
        return;
    // Functions with one object have first and last the same entry; the two-link kinds tie the
    // first object and the last object to different roles.
    const auto& first = mNetObjectNamesAndParameters.front();
    const auto& last = mNetObjectNamesAndParameters.back();
    switch (function.mLinks) {
    case sFunctionRow::SwitchLink:
        QueueLink(first.first, first.second, mSwitchDriver->GetName(), PARAMETER_BASE, true, bidirect);
        break;
    // The word driver's link to the first object is queued only when `bidirect`; the last object's
    // link to the switch driver is queued always.
    case sFunctionRow::TapTempoLinks:
        if (bidirect)
            QueueLink(mUWORDDriver->GetName(), PARAMETER_BASE, first.first, first.second, false, false);
        QueueLink(last.first, last.second, mSwitchDriver->GetName(), PARAMETER_BASE, false, false);
        break;
    // The same shape as tap tempo, but both links use the switch driver.
    case sFunctionRow::PAFLClearLinks:
        if (bidirect)
            QueueLink(mSwitchDriver->GetName(), PARAMETER_BASE, first.first, first.second, false, false);
        QueueLink(last.first, last.second, mSwitchDriver->GetName(), PARAMETER_BASE, true, false);
        break;
    case sFunctionRow::WordLink:
        QueueLink(first.first, first.second, mUWORDDriver->GetName(), PARAMETER_BASE, true, true);
        break;
    // Faderstart, faderonoff, paging, playback and the custom messages get no links here.
    case sFunctionRow::NoLinks:
        break;
    }
}

// ---- what QML shows

bool cZUNetControlWidgetBase::value() const
{
    // Example: scene number 5 is lit when the unit's word holds 4. Off line, without a word
    // driver, scene property or value, the button is unlit.
    if (CurrentFunction().mWord == sFunctionRow::SceneWord) {
        if (!IsOnline() || !mUWORDDriver || !mSceneNumber || !mUWORDDriver->HasValue())
            return false;
        // The unit counts scenes from 0.
        return mSceneNumber.IntValue() == int(mUWORDDriver->Value()) + 1;
    }
    if (!mSwitchDriver)
        return false;
    // The switch value, flipped for rows with the Invert trait (set by SetButtonType).
    return mSwitchDriver->Value() != mInvert;
}

void cZUNetControlWidgetBase::ValueChanged()
{
    Q_EMIT valueChanged();
    // Flash functions light for TAP_TEMPO_FLASH_MS, then the switch is set false. The timer has
    // this widget as context, so it is dropped if the widget goes first.
    if (CurrentFunction().Has(sFunctionRow::Flash) && value())
        QTimer::singleShot(TAP_TEMPO_FLASH_MS, this, &cZUNetControlWidgetBase::SwitchTempoIndicatorToFalse);
}

void cZUNetControlWidgetBase::DriverChanged(cZUNetDriverBase& /*driver*/)
{
    ValueChanged();
}

void cZUNetControlWidgetBase::SwitchTempoIndicatorToFalse()
{
    // The drivers may have been made again or retired while the timer ran.
    if (mSwitchDriver)
        mSwitchDriver->SetValue(false);
}

void cZUNetControlWidgetBase::SetButtonType()
{
    // Must follow any function change, since value() reads it.
    mInvert = CurrentFunction().Has(sFunctionRow::Invert);
}

QString cZUNetControlWidgetBase::text() const
{
    return mText.stringValue();
}

QString cZUNetControlWidgetBase::textFont() const
{
    return mFont.stringValue();
}

QString cZUNetControlWidgetBase::textColour() const
{
    return mTextColour.stringValue();
}

QString cZUNetControlWidgetBase::onColour() const
{
    return mOnColour.stringValue();
}

QString cZUNetControlWidgetBase::offColour() const
{
    return mOffColour.stringValue();
}

QString cZUNetControlWidgetBase::imageOffIdentifier() const
{
    return mOffImage.stringValue();
}

QString cZUNetControlWidgetBase::imageOnIdentifier() const
{
    return mOnImage.stringValue();
}

float cZUNetControlWidgetBase::cornerRadius() const
{
    return mRadius.FloatValue();
}

void cZUNetControlWidgetBase::SetOffColour(const QString& colour)
{
    mOffColour.setStringValue(colour);
}

QStringList cZUNetControlWidgetBase::ImageIdentifiers()
{
    return { mOffImage.stringValue(), mOnImage.stringValue() };
}

// Both slots are checked, so an id used by both is replaced in both.
void cZUNetControlWidgetBase::ReplaceImageId(const QString& oldId, const QString& newId)
{
    for (cLazyImage* image : { &mOffImage, &mOnImage }) {
        if (image->stringValue() == oldId)
            image->setStringValue(newId);
    }
}

// ---- editor properties

void cZUNetControlWidgetBase::SetPropertyVisibility()
{
    // Every binding property is hidden first, then only those the current function's key parts use
    // are shown again. Example: "sendonoff" shows channel type and number and destination type and
    // number.
    for (cLazyPropertyBase* property : std::initializer_list<cLazyPropertyBase*> { &mChannelType, &mChannelNumber,
             &mDestChannelType, &mDestChannelNumber, &mPAFLNumber, &mMuteGroup, &mAMMNumber, &mFxUnit,
             &mLeftRightSource, &mGlobalLocalSource }) {
        if (*property)
            property->setVisible(false);
    }
    // Colour pickers show only for images that can be recoloured.
    mOffColour.setVisible(IsImageRecolourable(mOffImage.stringValue()));
    mOnColour.setVisible(IsImageRecolourable(mOnImage.stringValue()));
    if (mSceneNumber)
        mSceneNumber.setVisible(false);
    // The corner radius matters only for the "_basic" image, on either side.
    mRadius.setVisible(
        mOffImage.stringValue() == QLatin1String("_basic") || mOnImage.stringValue() == QLatin1String("_basic"));

    for (sFunctionRow::ePart part : CurrentFunction().mKeyParts) {
        for (cLazyPropertyBase* property : PartProperties(part)) {
            if (property && *property)
                property->setVisible(true);
        }
    }
}

void cZUNetControlWidgetBase::ConnectSignalsAndSlots()
{
    using cThis = cZUNetControlWidgetBase;
    // Properties never declared are skipped rather than connected.
    auto hook = [](cLazyPropertyBase& property, void (cThis::*slot)()) {
        if (property)
            property.Connect(slot);
    };
    hook(mText, &cThis::textChanged);
    hook(mChannelType, &cThis::PropertyChannelTypeChanged);
    hook(mChannelNumber, &cThis::PropertyChannelNumberChanged);
    hook(mDestChannelType, &cThis::PropertyDestChannelTypeChanged);
    hook(mDestChannelNumber, &cThis::PropertyDestchannelNumberChanged);
    hook(mPAFLNumber, &cThis::PropertyPAFLNumberChanged);
    hook(mMuteGroup, &cThis::PropertyMuteGroupNumberChanged);
    hook(mAMMNumber, &cThis::PropertyAMMNumberChanged);
    hook(mFxUnit, &cThis::PropertyFxUnitChanged);
    hook(mGlobalLocalSource, &cThis::PropertyGlobalSourceChanged);
    hook(mLeftRightSource, &cThis::PropertyLeftSourceChanged);
    hook(mOnColour, &cThis::onColourChanged);
    hook(mOffColour, &cThis::offColourChanged);
    hook(mRadius, &cThis::cornerRadiusChanged);
    hook(mFont, &cThis::textFontChanged);
    hook(mTextColour, &cThis::textColourChanged);
    hook(mSceneNumber, &cThis::PropertySceneNumberChanged);
    hook(mOffImage, &cThis::PropertyOffImageSelectionChanged);
    // Each image has two hooks: its selection, which changes which properties show, and the image
    // it loads.
    mOffImage.ConnectImage(&cThis::offImageChanged);
    hook(mOnImage, &cThis::PropertyOnImageSelectionChanged);
    mOnImage.ConnectImage(&cThis::onImageChanged);
}

// On line, the new function needs a new key, new drivers and new links; SetOnline gives all three.
// Off line, the change waits for the next SetOnline.
void cZUNetControlWidgetBase::PropertyFunctionChanged()
{
    if (IsOnline()) {
        SetOnline();
        ValueChanged();
    }
    SetPropertyVisibility();
    SetButtonType();
}

void cZUNetControlWidgetBase::PropertyOffImageSelectionChanged()
{
    Q_EMIT imageOffIdentifierChanged();
    SetPropertyVisibility();
}

void cZUNetControlWidgetBase::PropertyOnImageSelectionChanged()
{
    Q_EMIT imageOnIdentifierChanged();
    SetPropertyVisibility();
}

// Off line nothing is sent; the next SetOnline builds the key from the properties as they are
// then.
void cZUNetControlWidgetBase::BindingChanged()
{
    if (IsOnline())
        SetOnline();
}

void cZUNetControlWidgetBase::PropertyChannelTypeChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyChannelNumberChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyDestChannelTypeChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyDestchannelNumberChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyPAFLNumberChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyMuteGroupNumberChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyAMMNumberChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyFxUnitChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyGlobalSourceChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertyLeftSourceChanged()
{
    BindingChanged();
}

void cZUNetControlWidgetBase::PropertySceneNumberChanged()
{
    BindingChanged();
}

// ---- layout attributes

void cZUNetControlWidgetBase::LoadAttributes(const cLayoutReader& reader)
{
    // The base reads its own attributes first, from the same reader.
    cZUNetWidget::LoadAttributes(reader);
    const cConfigBase& configuration = Configuration();
    const sChannelAddress channels = Channels();
    // Both code tables are fetched once, outside the loop.
    const tCodeTable channelTypes = GetChannelTypeIndexToCodes();
    const tCodeTable destChannelTypes = GetDestChannelTypeIndexToCodes();
    auto number = [](cLazyInt& property, const QStringRef& text) {
        if (property)
            property.SetIntValue(ReadInt(text));
    };
    // Held const: a loop over the reader's own copy would detach it, attribute by attribute.
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        // Channel attributes are offered to the channel address first; those it takes are not
        // matched against the names below.
        if (channels.Load(name, value, channelTypes, destChannelTypes))
            continue;
        if (name == WidgetXml::kText)
            mText.setStringValue(value.toString());
        else if (name == WidgetXml::kFunction) {
            // Ignored by a widget with no function property.
            if (mFunction)
                SetComboPropertyIndex(value.toString(), mFunctionCodes, &mFunction);
        } else if (name == WidgetXml::kPaflChannelNumber)
            number(mPAFLNumber, value);
        else if (name == WidgetXml::kMuteGrpNumber)
            number(mMuteGroup, value);
        else if (name == WidgetXml::kAmmNumber)
            number(mAMMNumber, value);
        else if (name == WidgetXml::kFxUnitNumber)
            number(mFxUnit, value);
        else if (name == WidgetXml::kLeftRightSource)
            mLeftRightSourceIndexToCodes.SetCombo(value.toString(), &mLeftRightSource);
        else if (name == WidgetXml::kGlobalLocalSource)
            mGlobalLocalSourceIndexToCodes.SetCombo(value.toString(), &mGlobalLocalSource);
        else if (name == WidgetXml::kColour)
            mOnColour.setStringValue(value.toString());
        else if (name == WidgetXml::kOffImageResourceId)
            mOffImage.setStringValue(configuration.ConvertImageId(value.toString()));
        else if (name == WidgetXml::kOnImageResourceId)
            mOnImage.setStringValue(configuration.ConvertImageId(value.toString()));
        else if (name == WidgetXml::kRadius)
            mRadius.setFloatValue(ReadFiniteFloat(value));
        else if (name == WidgetXml::kOffColour)
            mOffColour.setStringValue(value.toString());
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value.toString());
        else if (name == WidgetXml::kTextColour)
            mTextColour.setStringValue(value.toString());
        else if (name == WidgetXml::kSceneNumber)
            number(mSceneNumber, value);
    }
}

// Uses the attribute names LoadAttributes reads, so a written layout reads back the same. Numbers
// and combos are written only for declared properties; the function is always written, empty when
// there is none.
void cZUNetControlWidgetBase::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetWidget::WriteAttributes(writer);
    auto number = [&writer](QLatin1String name, const cLazyInt& property) {
        if (property)
            writer.writeAttribute(name, QString::number(property.IntValue()));
    };
    auto combo = [&writer](QLatin1String name, const tCodeTable& table, const cLazyCombo& property) {
        if (property)
            writer.writeAttribute(name, table.CodeOf(&property));
    };
    writer.writeAttribute(WidgetXml::kText, mText.stringValue());
    writer.writeAttribute(WidgetXml::kFunction, FunctionCode());
    Channels().Write(writer, GetChannelTypeIndexToCodes(), GetDestChannelTypeIndexToCodes());
    number(WidgetXml::kPaflChannelNumber, mPAFLNumber);
    number(WidgetXml::kMuteGrpNumber, mMuteGroup);
    number(WidgetXml::kAmmNumber, mAMMNumber);
    number(WidgetXml::kFxUnitNumber, mFxUnit);
    combo(WidgetXml::kLeftRightSource, mLeftRightSourceIndexToCodes, mLeftRightSource);
    combo(WidgetXml::kGlobalLocalSource, mGlobalLocalSourceIndexToCodes, mGlobalLocalSource);
    writer.writeAttribute(WidgetXml::kColour, mOnColour.stringValue());
    writer.writeAttribute(WidgetXml::kOffImageResourceId, mOffImage.stringValue());
    writer.writeAttribute(WidgetXml::kOnImageResourceId, mOnImage.stringValue());
    // Six significant digits: 0.1 is written as "0.1".
    writer.writeAttribute(WidgetXml::kRadius, QString::number(double(mRadius.FloatValue()), 'g', 6));
    writer.writeAttribute(WidgetXml::kOffColour, mOffColour.stringValue());
    writer.writeAttribute(WidgetXml::kTextFont, mFont.stringValue());
    writer.writeAttribute(WidgetXml::kTextColour, mTextColour.stringValue());
    number(WidgetXml::kSceneNumber, mSceneNumber);
}
