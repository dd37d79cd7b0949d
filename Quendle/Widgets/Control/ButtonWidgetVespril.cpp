/*
 * The second family's button adds paging, playback and room-divider functions to the base button.
 * Paging keeps a switch that toggles on press, plus one boolean driver per parsed destination
 * zone. While paging is on, every zone driver is held closed, and a long press makes paging
 * momentary. Playback makes one net object for a track and channel, links it to three
 * object/parameter pairs, and reports playing or paused state through value and altValue. The
 * Channel Type list follows the current function, chosen from four tables, so a layout's function
 * is read before its other attributes.
 */
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Drivers/PlaybackNetObject.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// Layout attribute names. playbackChannel is stored as a code from mPlaybackChannelCodes, not as
// an index.
constexpr QLatin1String kPagingDestChannels = Latin1Text("pagingDestChannels");
constexpr QLatin1String kRoomA = Latin1Text("roomA");
constexpr QLatin1String kRoomB = Latin1Text("roomB");
constexpr QLatin1String kAltColour = Latin1Text("altColour");
constexpr QLatin1String kAltImageResourceId = Latin1Text("altImageResourceId");
constexpr QLatin1String kPlaybackTrack = Latin1Text("playbackTrack");
constexpr QLatin1String kPlaybackChannel = Latin1Text("playbackChannel");

// An exact, case-sensitive match of a function code.
bool Is(const QString& function, const char* code)
{
    return function == QLatin1String(code);
}

} // namespace

const cZUNetWidget::tCodeTable cZUNetButtonWidgetVespril::mButtonFunctionIndexToCodes
    = Families::Pick(Families::Second::Functions(),
        { "mute", "xpmute", "scenerecall", "levelup", "leveldown", "sendlevelup", "sendleveldown", "ammchactive",
            "amminout", "custmidi", "custip", "paging", "playback", "roomdivider" });

const cZUNetWidget::tCodeTable cZUNetButtonWidgetVespril::mChannelTypeIndexToCodesIncludingRoom
    = Families::Second::ChannelTypes();

const cZUNetWidget::tCodeTable cZUNetButtonWidgetVespril::mChannelTypeIndexToCodesMute
    = Families::Second::ControlChannelTypes();

const cZUNetWidget::tCodeTable cZUNetButtonWidgetVespril::mChannelTypeIndexToCodesXPointsSource
    = Families::Second::CrossPointSources();

const cZUNetWidget::tCodeTable cZUNetButtonWidgetVespril::mChannelTypeIndexToCodesXPointsDest
    = Families::Second::CrossPointDestinations();

// The order matches the Playback Channel combo labels, so index 1 is right both ways.
const QStringList cZUNetButtonWidgetVespril::mPlaybackChannelCodes { QStringLiteral("left"), QStringLiteral("right"),
    QStringLiteral("stereo") };

cZUNetButtonWidgetVespril::cZUNetButtonWidgetVespril(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetButtonWidget(id, parent, configuration)
    , mCurrentChannelTypeIndexToCodes(mChannelTypeIndexToCodesMute)
{
}

cZUNetButtonWidgetVespril::~cZUNetButtonWidgetVespril()
{
    // Retires the playback object and the zone drivers; the base destructor then retires the
    // button's own senders.
    RetireVesprilDrivers();
}

const QString& cZUNetButtonWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_button");
    return type;
}

void cZUNetButtonWidgetVespril::Init()
{
    cZUNetButtonWidget::Init();
    // Built once and shared by every button of this class.
    static const QStringList destinations = mChannelTypeIndexToCodesXPointsDest.Labels();
    static const QStringList channels { QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Stereo") };
    static const QColor altColour(QStringLiteral("#0000FF"));
    // Function is declared first because the Channel Type list below is chosen from it.
    DeclareFunction();
    mPAFLNumber.Declare(*this, "PAFL Number", 1, 1, 1000);
    mChannelType.Declare(*this, "Channel Type", 0, CreateChannelTypePropertiesListAndUpateCodes());
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, destinations);
    // The scene number is shown as Preset Number here.
    mSceneNumber.Declare(*this, "Preset Number", 1, 1, 500);
    mPagingDestChannels.Declare(*this, "Dest Channels", QStringLiteral("1"));
    // Parsed now so that FinishInit's CreateDriver already has the zones.
    ParsePagingZones();
    mRoomA.Declare(*this, "Room A", 1, 1, 16);
    mRoomB.Declare(*this, "Room B", 1, 1, 16);
    mAltColour.Declare(*this, "Paused Colour", altColour);
    mAltImage.Declare(*this, "Paused Image", ImageHost(Configuration()));
    mAltImage.setStringValue(QStringLiteral("default_btn_on_0"));
    // Tracks run 1..65535, the range CreateDriver accepts.
    mPlaybackTrack.Declare(*this, "Track Number", 1, 1, 65535);
    mPlaybackChannel.Declare(*this, "Playback Channel", 0, channels);
    FinishInit();
    // The family's own properties enter the editor order after FinishInit has set the base order.
    ListInOrder(
        { &mPagingDestChannels, &mRoomA, &mRoomB, &mAltImage, &mAltColour, &mPlaybackTrack, &mPlaybackChannel });
}

const cZUNetControlWidgetBase::cKeyTypes& cZUNetButtonWidgetVespril::FamilyKeyTypes()
{
    // Four tables, built once; a row's mChannels picks one of them through Of.
    static const cKeyTypes types(mChannelTypeIndexToCodesMute, mChannelTypeIndexToCodesIncludingRoom,
        mChannelTypeIndexToCodesXPointsSource, mChannelTypeIndexToCodesXPointsDest);
    return types;
}

std::list<std::string> cZUNetButtonWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestPatterns(mButtonFunctionIndexToCodes, FamilyKeyTypes());
    return patterns;
}

// ---- channel types by function

QStringList cZUNetButtonWidgetVespril::CreateChannelTypePropertiesListAndUpateCodes()
{
    // A function without a channel keeps the list of the one before.
    const QString function = FunctionCode();
    const sFunctionRow& row = FunctionRow(function);
    const tCodeTable* list = nullptr;
    // A channel row takes its table from the four, an empty function falls back to the mute table,
    // and any other row leaves the current list.
    if (row.HasPart(sFunctionRow::Channel))
        list = &FamilyKeyTypes().Of(row.mChannels);
    else if (function.isEmpty())
        list = &mChannelTypeIndexToCodesMute;
    // Copied only when it differs.
    if (list && mCurrentChannelTypeIndexToCodes != *list)
        mCurrentChannelTypeIndexToCodes = *list;
    return mCurrentChannelTypeIndexToCodes.Labels();
}

void cZUNetButtonWidgetVespril::PropertyFunctionChanged()
{
    // Codes are swapped before the base handler runs, so the base handler reads the new list.
    const QStringList labels = CreateChannelTypePropertiesListAndUpateCodes();
    // New entries start at the first; the same entries keep the selection.
    if (mChannelType && mChannelType.comboValues() != labels)
        mChannelType.UpdateComboValues(labels, 0, true);
    cZUNetButtonWidget::PropertyFunctionChanged();
}

// ---- paging zones

void cZUNetButtonWidgetVespril::ParsePagingZones()
{
    mPagingZones.clear();
    // For example, "1, 3,3,0,x" gives zones 0 and 2. The repeated 3 and the 0 are reported and
    // skipped, and x is skipped silently.
    const QStringList parts = mPagingDestChannels.stringValue().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool number = false;
        const int zone = part.trimmed().toInt(&number, 10);
        if (!number)
            continue;
        // A zone below 1 names no zone; a repeated one would make two drivers of one name.
        if (zone < 1 || mPagingZones.contains(zone - 1)) {
            ZU_NOTIF("Widget %d: paging zone \"%s\" skipped", widgetId(), qPrintable(part));
            continue;
        }
        // At most MAX_PAGING_ZONES are kept, and parsing stops at the first zone past that.
        if (mPagingZones.size() >= MAX_PAGING_ZONES) {
            ZU_NOTIF("Widget %d: more than %d paging zones, the rest skipped", widgetId(), MAX_PAGING_ZONES);
            break;
        }
        // Stored counted from zero, as the key parts and driver names use them.
        mPagingZones.append(zone - 1);
    }
}

void cZUNetButtonWidgetVespril::EnforcePagingZones()
{
    if (!mSwitchDriver)
        return;
    // Each zone is set to the opposite of the paging switch: paging on closes every zone, paging
    // off opens them. Zones already in that state are left alone.
    const bool paging = mSwitchDriver->Value();
    for (cZUNetBooleanSwitchDriver* zone : mPagingZoneDrivers) {
        if (zone->Value() == paging)
            zone->SetValue(!paging);
    }
}

void cZUNetButtonWidgetVespril::cZoneListener::DriverChanged(cZUNetDriverBase& driver)
{
    // indexOf gives -1 for a driver not in the list, which PagingDriverValueChanged ignores.
    mOwner.PagingDriverValueChanged(
        int(mOwner.mPagingZoneDrivers.indexOf(static_cast<cZUNetBooleanSwitchDriver*>(&driver))));
}

void cZUNetButtonWidgetVespril::PagingDriverValueChanged(int index)
{
    // Acts only while the paging switch is on; an index out of range does nothing.
    if (!mSwitchDriver || !mSwitchDriver->Value() || index < 0 || index >= mPagingZoneDrivers.size())
        return;
    // While paging, a zone the unit opens is closed again.
    if (mPagingZoneDrivers[index]->Value())
        mPagingZoneDrivers[index]->SetValue(false);
}

void cZUNetButtonWidgetVespril::PropertyPagingDestinationsChanged()
{
    ParsePagingZones();
    // Only while online are SetOnline and ValueChanged run again; otherwise the next CreateDriver
    // uses the new zone list.
    if (IsOnline()) {
        SetOnline();
        ValueChanged();
    }
}

void cZUNetButtonWidgetVespril::RoomABPropertyChanged()
{
    // Room A and B are read again only while online.
    if (IsOnline())
        SetOnline();
}

// ---- key, drivers and links

const cLazyInt* cZUNetButtonWidgetVespril::PartNumber(sFunctionRow::ePart part) const
{
    // Room parts take their numbers from Room A and Room B; all other parts come from the base.
    if (part == sFunctionRow::RoomA)
        return &mRoomA;
    if (part == sFunctionRow::RoomB)
        return &mRoomB;
    return cZUNetButtonWidget::PartNumber(part);
}

QList<cLazyPropertyBase*> cZUNetButtonWidgetVespril::PartProperties(sFunctionRow::ePart part)
{
    // The paging key part is edited through Channel Number and Dest Channels.
    if (part == sFunctionRow::PagingZones)
        return { &mChannelNumber, &mPagingDestChannels };
    return cZUNetButtonWidget::PartProperties(part);
}

void cZUNetButtonWidgetVespril::AppendKeyPart(sFunctionRow::ePart part, QStringList& parts) const
{
    if (part != sFunctionRow::PagingZones) {
        cZUNetButtonWidget::AppendKeyPart(part, parts);
        return;
    }
    // Paging key: the channel counted from zero, then each zero-based zone, so Dest Channels "2,5"
    // adds 1 and 4.
    parts << sChannelAddress::CountedFromZero(&mChannelNumber);
    for (int zone : mPagingZones)
        parts << QString::number(zone);
}

void cZUNetButtonWidgetVespril::RetireVesprilDrivers()
{
    // Cleared after retiring so that CreateDriver and the press handlers find nothing stale.
    RetireDriver(mPlaybackNetObject);
    mPlaybackNetObject = nullptr;
    for (cZUNetBooleanSwitchDriver* zone : mPagingZoneDrivers)
        RetireDriver(zone);
    mPagingZoneDrivers.clear();
}

void cZUNetButtonWidgetVespril::CreateDriver()
{
    cZUNetButtonWidget::CreateDriver();
    // Base senders first, then this family's old drivers go, so a rebuild never leaves two drivers
    // of one name.
    RetireVesprilDrivers();
    const QString function = FunctionCode();
    const QByteArray name = (Type() + QString::number(widgetId())).toUtf8();
    if (Is(function, "playback")) {
        const int track = mPlaybackTrack.IntValue();
        // A track the unit cannot number is refused, not cut to another track.
        if (track < 1 || track > 65535) {
            ZU_ERR("Widget %d: playback track %d outside 1..65535, nothing played", widgetId(), track);
            return;
        }
        {
            // The lock covers construction only; registration and the signal connections follow
            // outside it.
            const cWidgetBatch::cLock locker;
            mPlaybackNetObject = new cQuendlePlaybackNetObject(this, (name + "_playback_driver").constData(),
                UWORD(track), ePlaybackChannel(mPlaybackChannel.Index()));
        }
        DriverRegistered(mPlaybackNetObject);
        // A state change refreshes both value and altValue, which read playing and paused state
        // from this object.
        connect(mPlaybackNetObject, &cQuendlePlaybackNetObject::PlaybackStateChanged, this,
            &cZUNetControlWidgetBase::valueChanged);
        connect(mPlaybackNetObject, &cQuendlePlaybackNetObject::PlaybackStateChanged, this,
            &cZUNetButtonWidget::altValueChanged);
    } else if (Is(function, "paging")) {
        const cWidgetBatch::cLock locker;
        for (int zone : mPagingZones) {
            // Named by zero-based zone: Dest Channels "3" on widget 3 gives
            // vsp_zunet_button3_paging_zone_2.
            auto* driver
                = new cZUNetBooleanSwitchDriver(this, (name + "_paging_zone_" + QByteArray::number(zone)).constData());
            // Idle is open: the first press then has a change to send.
            driver->SetValue(true);
            driver->SetListener(&mZoneListener);
            mPagingZoneDrivers.append(driver);
        }
        // Registered only after every zone driver is made, still under the lock.
        for (cZUNetBooleanSwitchDriver* driver : mPagingZoneDrivers)
            DriverRegistered(driver);
    }
}

void cZUNetButtonWidgetVespril::CreateAssignments(bool bidirect)
{
    cZUNetButtonWidget::CreateAssignments(bidirect);
    if (mNetObjectNamesAndParameters.empty())
        return;
    const QString function = FunctionCode();
    const auto& first = mNetObjectNamesAndParameters.front();
    if (Is(function, "paging")) {
        // Zone k to the k-th parameter, all on the first pair's object.
        auto zone = mPagingZoneDrivers.begin();
        for (const auto& pair : mNetObjectNamesAndParameters) {
            // Stops at the shorter of the two lists, so extra pairs or zones stay unlinked. A zone
            // whose registration failed is skipped but still uses up its pair.
            if (zone == mPagingZoneDrivers.end())
                break;
            if (!(*zone)->RegistrationFailed())
                QueueLink((*zone)->GetName(), PARAMETER_BASE, first.first, pair.second, false, true);
            ++zone;
        }
    } else if (Is(function, "playback")) {
        if (!mPlaybackNetObject || mPlaybackNetObject->RegistrationFailed())
            return;
        // Fewer than three pairs disables the widget and links nothing.
        if (mNetObjectNamesAndParameters.size() < 3) {
            ZU_ERR("Widget %d: %d playback objects, 3 needed", widgetId(), int(mNetObjectNamesAndParameters.size()));
            SetDisabled(true);
            return;
        }
        // Start requests, state requests, and the players' reports back.
        auto pair = mNetObjectNamesAndParameters.begin();
        const auto& start = *pair++;
        const auto& request = *pair++;
        const auto& reports = *pair;
        const std::string object = mPlaybackNetObject->GetName();
        // Start and state requests leave the object's first two parameters, and reports come in to
        // its third.
        QueueLink(object, PARAMETER_BASE, start.first, start.second, false, false);
        QueueLink(object, PARAMETER_BASE + 1, request.first, request.second, false, false);
        QueueLink(reports.first, reports.second, object, PARAMETER_BASE + 2, true, false);
    }
}

// ---- presses

qint64 cZUNetButtonWidgetVespril::PressedFor() const
{
    // 0 when no press is recorded.
    return mPressedAt < 0 ? 0 : Now() - mPressedAt;
}

void cZUNetButtonWidgetVespril::pressed()
{
    // The base press runs first, and the press time is taken after it.
    cZUNetButtonWidget::pressed();
    mPressedAt = Now();
    const QString function = FunctionCode();
    if (Is(function, "paging") && mSwitchDriver) {
        // Paging toggles on every press, and EnforcePagingZones then closes or opens all zones to
        // match.
        mSwitchDriver->SetValue(!mSwitchDriver->Value());
        EnforcePagingZones();
    }
}

void cZUNetButtonWidgetVespril::released()
{
    cZUNetButtonWidget::released();
    const QString function = FunctionCode();
    // The hold time is read before the press is cleared, and a release without a recorded press
    // does nothing.
    const qint64 held = PressedFor();
    const bool pressedBefore = mPressedAt >= 0;
    mPressedAt = -1;
    if (!pressedBefore)
        return;
    if (Is(function, "paging")) {
        // A long press is momentary: paging ends with it.
        if (mSwitchDriver && mSwitchDriver->Value() && held >= mPagingToggleTimeout) {
            // A shorter press leaves paging on until the next press toggles it off.
            mSwitchDriver->SetValue(false);
            EnforcePagingZones();
        }
    } else if (Is(function, "playback")) {
        if (mPlaybackNetObject)
            mPlaybackNetObject->Clicked(held >= mPlaybackModeTimeout);
    }
}

// ---- what QML shows

bool cZUNetButtonWidgetVespril::value() const
{
    // Playback shows as on while playing or paused; altValue marks paused alone.
    if (Is(FunctionCode(), "playback"))
        return mPlaybackNetObject && (mPlaybackNetObject->IsPlaying() || mPlaybackNetObject->IsPaused());
    return cZUNetButtonWidget::value();
}

bool cZUNetButtonWidgetVespril::altValue() const
{
    return Is(FunctionCode(), "playback") && mPlaybackNetObject && mPlaybackNetObject->IsPaused();
}

QString cZUNetButtonWidgetVespril::altColour() const
{
    return mAltColour.stringValue();
}

QString cZUNetButtonWidgetVespril::imageAltIdentifier() const
{
    return mAltImage.stringValue();
}

QStringList cZUNetButtonWidgetVespril::ImageIdentifiers()
{
    // Adds the paused image so that image lists and id replacements cover it too.
    return cZUNetButtonWidget::ImageIdentifiers() << mAltImage.stringValue();
}

void cZUNetButtonWidgetVespril::ReplaceImageId(const QString& oldId, const QString& newId)
{
    cZUNetButtonWidget::ReplaceImageId(oldId, newId);
    // The alt image follows a rename only when it used the old id.
    if (mAltImage.stringValue() == oldId)
        mAltImage.setStringValue(newId);
}

void cZUNetButtonWidgetVespril::PropertyAltImageSelectionChanged()
{
    Q_EMIT imageAltIdentifierChanged();
}

// ---- editor properties

void cZUNetButtonWidgetVespril::SetPropertyVisibility()
{
    // Hidden first: the key parts of the rows show some of them again.
    for (cLazyPropertyBase* property : std::initializer_list<cLazyPropertyBase*> {
             &mPagingDestChannels, &mRoomA, &mRoomB, &mAltColour, &mAltImage, &mPlaybackTrack, &mPlaybackChannel })
        property->setVisible(false);
    cZUNetButtonWidget::SetPropertyVisibility();
    // Playback rows also show the paused colour and image, the track and the channel.
    if (CurrentFunction().Has(sFunctionRow::ShowsPlayback)) {
        for (cLazyPropertyBase* property :
            std::initializer_list<cLazyPropertyBase*> { &mAltColour, &mAltImage, &mPlaybackTrack, &mPlaybackChannel })
            property->setVisible(true);
    }
}

void cZUNetButtonWidgetVespril::ConnectSignalsAndSlots()
{
    cZUNetButtonWidget::ConnectSignalsAndSlots();
    mPagingDestChannels.Connect(&cZUNetButtonWidgetVespril::PropertyPagingDestinationsChanged);
    // Both room properties go through RoomABPropertyChanged, which acts only while online.
    mRoomA.Connect(&cZUNetButtonWidgetVespril::RoomABPropertyChanged);
    mRoomB.Connect(&cZUNetButtonWidgetVespril::RoomABPropertyChanged);
    mAltColour.Connect(&cZUNetButtonWidget::altColourChanged);
    mAltImage.Connect(&cZUNetButtonWidgetVespril::PropertyAltImageSelectionChanged);
    mAltImage.ConnectImage(&cZUNetButtonWidgetVespril::altImageChanged);
}

// ---- layout attributes

void cZUNetButtonWidgetVespril::LoadAttributes(const cLayoutReader& reader)
{
    // The function chooses the channel-type list that `channelType` is read in, wherever it stands.
    const cLayoutAttributes attributes = reader.attributes();
    const QStringRef function = attributes.value(WidgetXml::kFunction);
    if (!function.isNull() && mFunction)
        SetComboPropertyIndex(function.toString(), mFunctionCodes, &mFunction);
    cZUNetButtonWidget::LoadAttributes(reader);
    // Then this family's attributes, in document order.
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == kPagingDestChannels)
            mPagingDestChannels.setStringValue(ReadBoundedText(value, 1000));
        else if (name == kRoomA)
            mRoomA.SetIntValue(ReadInt(value));
        else if (name == kRoomB)
            mRoomB.SetIntValue(ReadInt(value));
        else if (name == kPlaybackTrack)
            mPlaybackTrack.SetIntValue(ReadInt(value));
        else if (name == kAltColour)
            mAltColour.setStringValue(value.toString());
        else if (name == kAltImageResourceId)
            mAltImage.setStringValue(Configuration().ConvertImageId(value.toString()));
        else if (name == kPlaybackChannel && mPlaybackChannelCodes.contains(value.toString()))
            mPlaybackChannel.setIntValue(int(mPlaybackChannelCodes.indexOf(value.toString())));
    }
}

void cZUNetButtonWidgetVespril::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetButtonWidget::WriteAttributes(writer);
    writer.writeAttribute(kPagingDestChannels, mPagingDestChannels.stringValue());
    writer.writeAttribute(kRoomA, mRoomA.stringValue());
    writer.writeAttribute(kRoomB, mRoomB.stringValue());
    writer.writeAttribute(kAltColour, mAltColour.stringValue());
    writer.writeAttribute(kAltImageResourceId, mAltImage.stringValue());
    writer.writeAttribute(kPlaybackTrack, mPlaybackTrack.stringValue());
    // Written as a code, so index 2 gives stereo.
    writer.writeAttribute(kPlaybackChannel, CodeAt(mPlaybackChannelCodes, mPlaybackChannel.Index()));
}
