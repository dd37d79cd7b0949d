/*
 * Shared base of the level-meter widgets: it builds the request-key patterns and meter-type tables
 * of two families, declares and wires the addressing and label properties, and owns one meter
 * driver. Init sets the widget up in a fixed order, and SetOnline sends a request built by
 * RequestKey. NetObjectNamesAndParametersReceived stores the reply and links its first pair to the
 * driver only while the widget is visible; UpdateLinks links or unlinks as visibility changes.
 * Each addressing change calls Rerequest, which reruns SetOnline while on line.
 * mRebuildingMeterTypes keeps a replaced Meter Type list from sending a request of its own.
 */
#include "Quendle/Widgets/Indicator/MeterBase.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

const QLatin1String kMeterTypeAttribute("meterType");
const QLatin1String kMeterRadiusAttribute("meterRadius");

// Exact, case-sensitive match against each literal; an empty list gives false.
bool OneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* candidate : codes) {
        if (code == QLatin1String(candidate))
            return true;
    }
    return false;
}

/// Channel types whose key names the side of the channel.
bool HasSource(const QString& channelTypeCode)
{
    // Also decides the side suffix in RequestKey, where "mon" always gets one, even when
    // SetPropertyVisibility hides Source.
    return OneOf(channelTypeCode, { "stfx", "stgrp", "staux", "stmtx", "fxret", "mon" });
}

// Pattern("postfad", "aux") gives meter/postfad/aux/\d+, because the C++ literal "\\d" is the
// regex digit class.
QString Pattern(const QString& meterType, const QString& channelType)
{
    return QStringLiteral("meter/") + meterType + QLatin1Char('/') + channelType + QStringLiteral("/\\d+");
}

} // namespace

const cZUNetWidget::tCodeTable cZUNetMeterBase::mLeftRightSourceIndexToCodes = Families::Sides();

const cCodeTable& cZUNetMeterBase::LargeFamilyChannelTypes()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid for every caller.
    static const cCodeTable table = Families::Pick(Families::Large::ChannelTypes(),
        { "ip", "grp", "stgrp", "aux", "staux", "main", "mtx", "stmtx", "fx", "stfx", "fxret", "mon" });
    return table;
}

const cCodeTable& cZUNetMeterBase::SecondFamilyChannelTypes()
{
    return Families::Second::CrossPointSources();
}

// ip gets four meter types, fx, stfx, mon and fxret get only the " " type, and every other channel
// type gets six. Types with sides get one pattern per side code instead of a bare one. For
// example, stgrp with postfad yields two patterns, each ending in a side code.
std::list<std::string> cZUNetMeterBase::LargeFamilyRequestRegExps()
{
    static const QStringList input { "postpre", "postpeq", "postcomp", "postdelay" };
    static const QStringList single { " " };
    static const QStringList others { "postpre", "postins", "postpeq", "postgeq", "postcomp", "postfad" };
    std::list<std::string> expressions;
    for (const QString& channelType : LargeFamilyChannelTypes().Codes()) {
        // The " " entry gives patterns such as "meter/ /fx/\d+", matching the code of
        // BaseMeterTypes's single table.
        const QStringList& meterTypes = channelType == QLatin1String("ip") ? input
            : OneOf(channelType, { "fx", "stfx", "mon", "fxret" })         ? single
                                                                           : others;
        for (const QString& meterType : meterTypes) {
            const QString pattern = Pattern(meterType, channelType);
            if (!HasSource(channelType)) {
                expressions.push_back(pattern.toStdString());
                continue;
            }
            for (const QString& source : mLeftRightSourceIndexToCodes.Codes())
                expressions.push_back((pattern + QLatin1Char('/') + source).toStdString());
        }
    }
    return expressions;
}

// Only ip and zone channels are covered here, and no pattern names a side.
std::list<std::string> cZUNetMeterBase::SecondFamilyRequestRegExps()
{
    static const QStringList input { "postpre", "postpeq", "postcomp", "postdelay" };
    static const QStringList zone { "postpre", "postins", "postpeq", "postgeq", "postcomp", "postfad", "postlim" };
    std::list<std::string> expressions;
    for (const QString& meterType : input)
        expressions.push_back(Pattern(meterType, QStringLiteral("ip")).toStdString());
    for (const QString& meterType : zone)
        expressions.push_back(Pattern(meterType, QStringLiteral("zone")).toStdString());
    return expressions;
}

cZUNetMeterBase::cZUNetMeterBase(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
{
}

cZUNetMeterBase::~cZUNetMeterBase()
{
    RetireDriver(mMeterDriver);
    mMeterDriver = nullptr;
}

// Runs after construction, so the virtual calls reach the leaf. The properties exist before they
// are connected and before SetPropertyVisibility reads Channel Type, and the driver exists before
// SetMeterToMinimum runs.
void cZUNetMeterBase::Init()
{
    cZUNetWidget::Init();
    AddPropertiesToList();
    ConnectSignalsAndSlots();
    CreateDriver();
    SetMeterToMinimum();
    SetPropertyVisibility();
}

void cZUNetMeterBase::AddPropertiesToList()
{
    static const QColor textColour(QStringLiteral("#000000"));
    // Default 0.2, range 0 to 1.
    mRadiusProperty.Declare(*this, "Radius", 0.2f, 0.0f, 1.0f);
    mTextProperty.Declare(*this, "Text", QString());
    mFontProperty.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mTextColourProperty.Declare(*this, "Text Colour", textColour);
}

// Meter Type comes last because its labels are built from the Channel Type value, which must
// already be declared.
void cZUNetMeterBase::AddAddressingProperties()
{
    static const QStringList sources = mLeftRightSourceIndexToCodes.Labels();
    mChannelTypeProperty.Declare(*this, "Channel Type", 0, GetChannelTypeIndexToCodes().Labels());
    // Shown counting from 1; RequestKey subtracts 1, so Channel Number 3 asks for channel 2.
    mChannelNumberProperty.Declare(*this, "Channel Number", 1, 1, 1000);
    mLeftRightSourceProperty.Declare(*this, "Source", 0, sources);
    mMeterTypeProperty.Declare(*this, "Meter Type", 0, CreateMeterTypeProppertiesListAndUpateCodes());
}

void cZUNetMeterBase::ConnectSignalsAndSlots()
{
    using cThis = cZUNetMeterBase;
    mTextProperty.Connect(&cThis::textChanged);
    mRadiusProperty.Connect(&cThis::meterRadiusChanged);
    mFontProperty.Connect(&cThis::textFontChanged);
    mTextColourProperty.Connect(&cThis::textColourChanged);
    mMeterTypeProperty.Connect(&cThis::PropertyMeterTypeChanged);
    mChannelTypeProperty.Connect(&cThis::PropertyChannelTypeChanged);
    mChannelNumberProperty.Connect(&cThis::PropertyChannelNumberChanged);
    mLeftRightSourceProperty.Connect(&cThis::PropertyLeftRightChanged);
    // Visibility decides linking, so a hidden meter costs the unit nothing.
    connect(this, &cWidget::isVisibleChanged, this, &cThis::UpdateLinks);
}

// The driver name is the type key followed by the widget id. Any earlier driver is retired first,
// so a second call replaces the driver rather than keeping two.
void cZUNetMeterBase::CreateDriver()
{
    // Type keys are ASCII.
    const QByteArray name = (Type() + QString::number(widgetId())).toLocal8Bit();
    RetireDriver(mMeterDriver);
    const cWidgetBatch::cLock locker;
    mMeterDriver = new cZUNetMeterDriver(this, name.constData());
    mMeterDriver->SetListener(this);
    DriverRegistered(mMeterDriver);
}

void cZUNetMeterBase::DriverChanged(cZUNetDriverBase& /*driver*/)
{
    // Whatever changed in the driver, QML rereads value() through this one notification.
    Q_EMIT valueChanged();
}

// Chosen by the channel-type label, not its code. "Input" gets four entries with postpeq
// relabelled, the four FX and monitor labels get one entry whose code and label are both a space,
// and all others get six.
cCodeTable cZUNetMeterBase::BaseMeterTypes(const QString& channelTypeLabel)
{
    static const cCodeTable input
        = Families::Relabel(Families::Pick(Families::MeterTypes(), { "postpre", "postpeq", "postcomp", "postdelay" }),
            "postpeq", QStringLiteral("Post Gate/PEQ"));
    static const cCodeTable single { { QStringLiteral(" "), QStringLiteral(" ") } };
    static const cCodeTable others
        = Families::Pick(Families::MeterTypes(), { "postpre", "postins", "postpeq", "postgeq", "postcomp", "postfad" });
    if (channelTypeLabel == QLatin1String("Input"))
        return input;
    if (OneOf(channelTypeLabel, { "FX Return", "Monitor", "Mono FX Send", "Stereo FX Send" }))
        return single;
    return others;
}

cCodeTable cZUNetMeterBase::SecondFamilyMeterTypes(const QString& channelTypeCode, const QString& channelTypeLabel)
{
    static const cCodeTable zone
        = Families::Pick(Families::MeterTypes(), { "postpeq", "postgeq", "postcomp", "postfad", "postlim" });
    // Only the code "zone" has its own five-entry list; any other code falls back on the label.
    return channelTypeCode == QLatin1String("zone") ? zone : BaseMeterTypes(channelTypeLabel);
}

QStringList cZUNetMeterBase::UseMeterTypes(const cCodeTable& table)
{
    // Codes and labels must stay index-aligned, because MeterTypeCode looks up the combo's index
    // in these codes.
    mMeterTypeCodes = table.Codes();
    return table.Labels();
}

QStringList cZUNetMeterBase::CreateMeterTypeProppertiesListAndUpateCodes()
{
    // Goes by the Channel Type label, so a relabelled table changes which meter list is picked.
    return UseMeterTypes(BaseMeterTypes(mChannelTypeProperty.stringValue()));
}

QString cZUNetMeterBase::MeterTypeCode() const
{
    // The combo index selects the code that UseMeterTypes stored last.
    return CodeAt(mMeterTypeCodes, mMeterTypeProperty.Index());
}

QString cZUNetMeterBase::ChannelTypeCode() const
{
    return GetChannelTypeIndexToCodes().CodeOf(&mChannelTypeProperty);
}

std::string cZUNetMeterBase::RequestKey() const
{
    const QString channelType = ChannelTypeCode();
    // For example, Meter Type postfad, channel type aux and Channel Number 3 give
    // "meter/postfad/aux/2".
    QString key = QStringLiteral("meter/") + MeterTypeCode() + QLatin1Char('/') + channelType + QLatin1Char('/')
        + QString::number(mChannelNumberProperty.IntValue() - 1);
    // Monitors name their side whatever the channel number, also while Source is hidden.
    if (HasSource(channelType))
        key += QLatin1Char('/') + mLeftRightSourceIndexToCodes.CodeOf(&mLeftRightSourceProperty);
    return key.toStdString();
}

void cZUNetMeterBase::SetPropertyVisibility()
{
    const QString channelType = ChannelTypeCode();
    // Source is shown for the stereo types and fxret; for mon it is shown only at channel number
    // 1.
    const bool source = OneOf(channelType, { "stfx", "stgrp", "staux", "stmtx", "fxret" })
        || (channelType == QLatin1String("mon") && mChannelNumberProperty.IntValue() == 1);
    mLeftRightSourceProperty.setVisible(source);
    // Hidden for the four channel types whose list holds only the " " entry.
    mMeterTypeProperty.setVisible(!OneOf(channelType, { "fxret", "mon", "fx", "stfx" }));
}

void cZUNetMeterBase::SetOnline()
{
    cZUNetWidget::SetOnline();
    SetMeterToMinimum();
    // The reply comes back through NetObjectNamesAndParametersReceived.
    RequestNetObjectNameAndParameter(RequestKey());
}

void cZUNetMeterBase::SetOffline()
{
    // Links go before the base class goes off line, while they can still be removed.
    RemoveLinks();
    cZUNetWidget::SetOffline();
    SetMeterToMinimum();
    // The one driver stays unregistered for the widget's life, and so the widget stays disabled.
    if (!mMeterDriver || mMeterDriver->RegistrationFailed())
        SetDisabled(true);
}

void cZUNetMeterBase::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // The link of an earlier reply goes first; removals carry no failure callback.
    RemoveLinks();
    // A failed status, or success with an empty list, clears the stored pairs and disables the
    // widget; only the empty success is logged.
    if (status != 0 || namesAndParameters.empty()) {
        if (status == 0)
            ZU_ERR("Widget %d (%s): the unit named no meter for \"%s\", widget disabled", widgetId(),
                qPrintable(Type()), RequestKey().c_str());
        mNetObjectNamesAndParameters.clear();
        SetDisabled(true);
        return;
    }
    mNetObjectNamesAndParameters = namesAndParameters;
    // With an unregistered driver the pairs are kept, but no link is made and the disabled state
    // is left as it is.
    if (!DriverRegistered(mMeterDriver))
        return;
    SetDisabled(false);
    // A hidden widget links later, from UpdateLinks, when it is shown.
    if (isVisible())
        LinkFirstPair();
}

void cZUNetMeterBase::LinkFirstPair()
{
    // Keeps at most one link, and makes none without pairs or with a driver whose registration
    // failed.
    if (!Links().empty() || mNetObjectNamesAndParameters.empty() || !mMeterDriver || mMeterDriver->RegistrationFailed())
        return;
    const auto& first = mNetObjectNamesAndParameters.front();
    // Not Sync: the unit sends levels as they come; a level asked for at once would be stale soon.
    QueueLink(first.first, first.second, mMeterDriver->GetName(), PARAMETER_BASE, false, true);
}

void cZUNetMeterBase::UpdateLinks()
{
    // In demo mode the timer drives the level, so nothing is ever linked.
    if (!IsOnline() || mDemoTimer)
        return;
    // Emptied first so a meter shown again does not keep its old level until the next one arrives.
    SetMeterToMinimum();
    if (mNetObjectNamesAndParameters.empty())
        return;
    if (isVisible())
        LinkFirstPair();
    else
        RemoveLinks();
}

void cZUNetMeterBase::Rerequest()
{
    // A full SetOnline: the meter is emptied and a new key is requested; the old link goes when
    // the reply arrives.
    if (IsOnline())
        SetOnline();
}

void cZUNetMeterBase::PropertyMeterTypeChanged()
{
    // The list replaced for a new channel type asks once, from there.
    if (!mRebuildingMeterTypes)
        Rerequest();
}

void cZUNetMeterBase::PropertyLeftRightChanged()
{
    Rerequest();
}

void cZUNetMeterBase::PropertyChannelTypeChanged()
{
    const QStringList labels = CreateMeterTypeProppertiesListAndUpateCodes();
    // An unchanged list keeps the user's selection. A changed one resets it to index 0, with the
    // flag set so PropertyMeterTypeChanged does not send a request; one request follows below.
    if (labels != mMeterTypeProperty.comboValues()) {
        mRebuildingMeterTypes = true;
        mMeterTypeProperty.UpdateComboValues(labels, 0, false);
        mRebuildingMeterTypes = false;
    }
    SetPropertyVisibility();
    Rerequest();
}

void cZUNetMeterBase::PropertyChannelNumberChanged()
{
    // The number matters for visibility, because monitor 1 alone shows Source.
    SetPropertyVisibility();
    Rerequest();
}

void cZUNetMeterBase::SetWidgetToDemoMode()
{
    // Idempotent; the timer is parented to the widget, so it is destroyed with it.
    if (mDemoTimer)
        return;
    mDemoTimer = new QTimer(this);
    mDemoTimer->setInterval(kDemoIntervalMs);
    connect(mDemoTimer, &QTimer::timeout, this, [this] { SetDemoMeterValue(); });
    mDemoTimer->start();
}

void cZUNetMeterBase::SetDemoMeterValue()
{
    if (!mMeterDriver)
        return;
    // -5 to +4 dB a step.
    const int step = int(QRandomGenerator::global()->bounded(10)) - 5;
    // Clamped to -23..10 dB, so a level of 9 with a step of +4 stays at 10.
    mMeterDriver->SetValue(qBound(kDemoMinimumDb, mMeterDriver->Value() + float(step), kDemoMaximumDb));
}

void cZUNetMeterBase::LoadAttributes(const cLayoutReader& reader)
{
    cZUNetWidget::LoadAttributes(reader);
    // Held as text until after the loop, because the valid codes are known only once Channel Type
    // is read, in whatever order the attributes come.
    QString meterType;
    const tCodeTable channelTypes = GetChannelTypeIndexToCodes();
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == kMeterTypeAttribute)
            meterType = ReadBoundedText(value, kMaxTextLength);
        else if (name == WidgetXml::kChannelType)
            channelTypes.SetCombo(value.toString(), &mChannelTypeProperty);
        else if (name == WidgetXml::kLeftRightSource)
            mLeftRightSourceIndexToCodes.SetCombo(value.toString(), &mLeftRightSourceProperty);
        else if (name == WidgetXml::kChannelNumber)
            mChannelNumberProperty.SetIntValue(ReadInt(value));
        else if (name == kMeterRadiusAttribute)
            mRadiusProperty.setFloatValue(ReadFiniteFloat(value));
        else if (name == WidgetXml::kTextLabel)
            mTextProperty.setStringValue(ReadBoundedText(value, kMaxTextLength));
        else if (name == WidgetXml::kTextFont)
            mFontProperty.setStringValue(ReadBoundedText(value, kMaxTextLength));
        else if (name == WidgetXml::kTextColour)
            mTextColourProperty.setStringValue(value.toString());
    }
    // The meter types depend on the channel type, wherever it stood.
    mRebuildingMeterTypes = true;
    mMeterTypeProperty.UpdateComboValues(CreateMeterTypeProppertiesListAndUpateCodes(), 0, false);
    mRebuildingMeterTypes = false;
    // Picks the stored code's index among the freshly built codes.
    SetComboPropertyIndex(meterType, mMeterTypeCodes, &mMeterTypeProperty);
    SetPropertyVisibility();
}

void cZUNetMeterBase::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetWidget::WriteAttributes(writer);
    writer.writeAttribute(WidgetXml::kTextLabel, mTextProperty.stringValue());
    // Codes are written, not labels, so a relabelled entry still loads.
    writer.writeAttribute(kMeterTypeAttribute, MeterTypeCode());
    writer.writeAttribute(WidgetXml::kChannelType, ChannelTypeCode());
    writer.writeAttribute(WidgetXml::kChannelNumber, mChannelNumberProperty.stringValue());
    // Six significant digits, so 0.2f is written as "0.2".
    writer.writeAttribute(kMeterRadiusAttribute, QString::number(double(mRadiusProperty.FloatValue()), 'g', 6));
    writer.writeAttribute(WidgetXml::kTextFont, mFontProperty.stringValue());
    writer.writeAttribute(WidgetXml::kTextColour, mTextColourProperty.stringValue());
    writer.writeAttribute(WidgetXml::kLeftRightSource, mLeftRightSourceIndexToCodes.CodeOf(&mLeftRightSourceProperty));
}

float cZUNetMeterBase::value() const
{
    // 0 while no driver exists.
    return mMeterDriver ? mMeterDriver->Value() : 0.0f;
}

QString cZUNetMeterBase::text() const
{
    return mTextProperty.stringValue();
}

float cZUNetMeterBase::meterRadius() const
{
    return mRadiusProperty.FloatValue();
}

QString cZUNetMeterBase::textFont() const
{
    return mFontProperty.stringValue();
}

QString cZUNetMeterBase::textColour() const
{
    return mTextColourProperty.stringValue();
}
