/*
 * Binds one of a unit's source selectors to drivers and exposes it to the views. Going online
 * requests the names and parameters for "sourcesel/<index>". A good reply makes the
 * number-of-sources and current-source drivers. The number driver's value then decides how many
 * per-source name and colour drivers and `cSourceInfo` items exist, and `Link` queues a link for
 * each of them. Driver changes come back through `DriverChanged`, which re-links, signals or
 * updates an item. The layout attributes are read and written through the code tables, and
 * property visibility follows the interface type and the border colour mode.
 */
#include "Quendle/Widgets/Control/SourceSelectorWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// The default image identifier for both image properties. The image slots compare the current
// selection against it to set `mUseCustomBackground` and `mUseDelegateImage`.
const QString kDefaultBackground = QStringLiteral("default_source_selector_background_0");

/// Numbers the per-source drivers of every selector of the process, so that no two share a name.
int gNextSourceDriver = 0;

// The returned array is a temporary at each call site, so the pointer from `constData` is valid
// only during the driver constructor call that receives it.
QByteArray DriverName(const QString& text)
{
    return text.toLocal8Bit();
}

} // namespace

// Each table maps a label shown in the property editor to the code written in the layout. The
// constructor declares every combo with index 0, so the first entry of each table is the default:
// here "Swipe Box".
const cZUNetWidget::tCodeTable cZUNetSourceSelectorWidget::mControlTypesToCodes {
    { QStringLiteral("Swipe Box"), QStringLiteral("swipebox") },
    { QStringLiteral("Combo Box"), QStringLiteral("combobox") },
};
const cZUNetWidget::tCodeTable cZUNetSourceSelectorWidget::mOnOffTypesToCodes = Families::OnOff();
const cZUNetWidget::tCodeTable cZUNetSourceSelectorWidget::mArrowsAlignmentTypesToCodes {
    { QStringLiteral("Right"), QStringLiteral("right") },
    { QStringLiteral("Left"), QStringLiteral("left") },
};
const cZUNetWidget::tCodeTable cZUNetSourceSelectorWidget::mStyleTypesToCodes {
    { QStringLiteral("Simple"), QStringLiteral("simple") },
    { QStringLiteral("Contrast"), QStringLiteral("contrast") },
    { QStringLiteral("Hidden"), QStringLiteral("hidden") },
};
// `useSourceColour()` is true at index 0 ("Source Colour"), and `SetPropertyVisibility` then hides
// the border colour.
const cZUNetWidget::tCodeTable cZUNetSourceSelectorWidget::mUseSourceColourTypesToCodes {
    { QStringLiteral("Source Colour"), QStringLiteral("source") },
    { QStringLiteral("Custom"), QStringLiteral("custom") },
};

cZUNetSourceSelectorWidget::cZUNetSourceSelectorWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
    , mSourceList(new tSourceList(this))
{
    using cThis = cZUNetSourceSelectorWidget;
    // The label lists are static locals, so they are built once for every selector.
    static const QStringList controlTypes = mControlTypesToCodes.Labels();
    static const QStringList alignments = mArrowsAlignmentTypesToCodes.Labels();
    static const QStringList styles = mStyleTypesToCodes.Labels();
    static const QStringList borderModes = mUseSourceColourTypesToCodes.Labels();
    cImageResourceHost& images = ImageHost(configuration);
    // The selector number is 1-based; `RequestKey` subtracts one.
    mSourceSelector.Declare(*this, "Source Selector", 1, 1, 100);
    mFont.Declare(*this, "Font", cQuendleFonts::mDefaultFontCode);
    mInterfaceType.Declare(*this, "Interface Type", 0, controlTypes);
    mArrowAlignment.Declare(*this, "Arrow Alignment", 0, alignments);
    mArrowStyle.Declare(*this, "Arrow Style", 0, styles);
    mConfirmButtonStyle.Declare(*this, "Confirm Button Style", 0, styles);
    mBorderColourMode.Declare(*this, "Border Colour Mode", 0, borderModes);
    mBackgroundColour.Declare(*this, "Background Colour", QColor(QStringLiteral("#FFFFFF")));
    mItemColour.Declare(*this, "Item Colour", QColor(QStringLiteral("#F0F0F0")));
    mBorderColour.Declare(*this, "Border Colour", QColor(QStringLiteral("#000000")));
    mTextColour.Declare(*this, "Text Colour", QColor(QStringLiteral("#000000")));
    mRadius.Declare(*this, "Radius", 0.0f, 0.0f, 1.0f);
    mConfirmText.Declare(*this, "Confirm Text", QStringLiteral("OK"));
    mBackgroundImage.Declare(*this, "Background Image", images);
    mItemImage.Declare(*this, "Item Image", images);
    ListInOrder({ &mInterfaceType, &mSourceSelector, &mConfirmText, &mFont, &mTextColour, &mConfirmButtonStyle,
        &mArrowStyle, &mArrowAlignment, &mBackgroundImage, &mBackgroundColour, &mBorderColourMode, &mBorderColour,
        &mItemColour, &mItemImage, &mRadius });
    // The image identifiers are set before the connections below, so the image slots don't run for
    // these values. The custom-image flags keep their initial false, which matches the default
    // identifier.
    mBackgroundImage.setStringValue(kDefaultBackground);
    mItemImage.setStringValue(kDefaultBackground);

    mSourceSelector.Connect(&cThis::SourceIntPropertyChanged);
    mFont.Connect(&cThis::textFontChanged);
    mInterfaceType.Connect(&cThis::PropertyControlTypeChanged);
    mArrowAlignment.Connect(&cThis::arrowsAlignmentChanged);
    mArrowStyle.Connect(&cThis::arrowStyleChanged);
    mConfirmButtonStyle.Connect(&cThis::okButtonStyleChanged);
    mBorderColourMode.Connect(&cThis::PropertyUseSourceColourChanged);
    mBackgroundColour.Connect(&cThis::backgroundColourChanged);
    mItemColour.Connect(&cThis::delegateBgColourChanged);
    mBorderColour.Connect(&cThis::borderColourChanged);
    mTextColour.Connect(&cThis::textColourChanged);
    mRadius.Connect(&cThis::cornerRadiusChanged);
    mConfirmText.Connect(&cThis::confirmationTextChanged);
    mBackgroundImage.Connect(&cThis::PropertyBackgroundImageSelectionChanged);
    mBackgroundImage.ConnectImage(&cThis::imageBackgroundChanged);
    mItemImage.Connect(&cThis::PropertyDelegateImageSelectionChanged);
    mItemImage.ConnectImage(&cThis::imageDelegateChanged);
    // With the defaults (swipe box, source colour), this shows the confirm button style and
    // confirm text and hides the arrow alignment, item colour, item image and border colour.
    SetPropertyVisibility();
}

cZUNetSourceSelectorWidget::~cZUNetSourceSelectorWidget()
{
    // The links and the two main drivers go first, then every per-source driver and its item.
    DeleteDrivers();
    RemoveLastNNameAndColourDrivers(SourceDriverCount());
}

std::string cZUNetSourceSelectorWidget::SourceSelectorObjectName() const
{
    return "sourcesel";
}

std::list<std::string> cZUNetSourceSelectorWidget::GetAllObjectRequestRegExps() const
{
    // Matches the request of any selector index.
    return { "sourcesel/\\d+" };
}

std::string cZUNetSourceSelectorWidget::RequestKey() const
{
    // Example: with `mSourceSelector` at 3, the key is "sourcesel/2".
    return SourceSelectorObjectName() + '/' + std::to_string(mSourceSelector.IntValue() - 1);
}

void cZUNetSourceSelectorWidget::SetOnline()
{
    cZUNetWidget::SetOnline();
    // The base goes online first; the reply arrives later in
    // `NetObjectNamesAndParametersReceived`.
    RequestNetObjectNameAndParameter(RequestKey());
}

void cZUNetSourceSelectorWidget::SetOffline()
{
    // Only the links and the two main drivers go. The per-source drivers and items stay until the
    // next reply or destruction.
    DeleteDrivers();
    cZUNetWidget::SetOffline();
}

void cZUNetSourceSelectorWidget::DeleteDrivers()
{
    // Every link, the per-source ones too: a new answer may name other objects.
    RemoveLinks();
    // The loop runs over the members' addresses so that each pointer is nulled in place.
    // Afterwards `currentSourceIndex` returns -1 and `FollowNumberOfSources` counts 0 wanted.
    for (cZUNetUBYTEDriver** driver : { &mNumberOfSources, &mCurrentSource }) {
        RetireDriver(*driver);
        *driver = nullptr;
    }
}

void cZUNetSourceSelectorWidget::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // Every reply, good or failed, starts from no main drivers, so drivers from an earlier reply
    // never stay linked.
    DeleteDrivers();
    // Without all four pairs there is nothing to bind: as good as a failed answer.
    if (status != 0 || namesAndParameters.size() < kPairsNeeded) {
        mNetObjectNamesAndParameters.clear();
        RemoveLastNNameAndColourDrivers(SourceDriverCount());
        // On failure the stored pairs and every source item go and the widget is disabled. The
        // signal lets views read the -1 index.
        SetDisabled(true);
        Q_EMIT currentSourceIndexChanged();
        return;
    }
    SetDisabled(false);
    mNetObjectNamesAndParameters = namesAndParameters;
    CreateDrivers();
}

void cZUNetSourceSelectorWidget::CreateDrivers()
{
    // The widget id in the driver names keeps the drivers of different selectors apart.
    const QString id = QString::number(widgetId());
    {
        const cWidgetBatch::cLock locker;
        mNumberOfSources = new cZUNetUBYTEDriver(this, DriverName(Type() + " number of sources" + id).constData());
        mCurrentSource = new cZUNetUBYTEDriver(this, DriverName(Type() + " current source" + id).constData());
        mNumberOfSources->SetListener(this);
        mCurrentSource->SetListener(this);
    }
    // The new count is 0: the sources of an earlier answer go, after the lock is released.
    FollowNumberOfSources();
    // Views reread the index, which now comes from the new driver.
    Q_EMIT currentSourceIndexChanged();
    Link();
}

void cZUNetSourceSelectorWidget::Link()
{
    // Made again from nothing: a link is never queued twice.
    RemoveLinks();
    // Nothing is queued unless both main drivers are registered.
    if (!DriverRegistered(mNumberOfSources) || !DriverRegistered(mCurrentSource))
        return;
    // The pairs are read in the order the reply holds them: number of sources, current source,
    // first name, first colour. The path of the first pair is used for every link.
    // `NetObjectNamesAndParametersReceived` makes sure there are at least `kPairsNeeded` pairs.
    auto pair = mNetObjectNamesAndParameters.cbegin();
    const std::string& path = pair->first;
    QueueLink(path, pair->second, mNumberOfSources->GetName(), PARAMETER_BASE, true, false);
    ++pair;
    // Both ways: the user's choice goes back to the unit.
    QueueLink(path, pair->second, mCurrentSource->GetName(), PARAMETER_BASE, true, true);
    ++pair;
    const UWORD firstName = pair->second;
    // Example: with the first name at 20, the first colour at 40 and three sources, the names link
    // to 20, 21 and 22 and the colours to 40, 41 and 42.
    const UWORD firstColour = (++pair)->second;
    // If any source driver is not registered, only the two main links are queued.
    for (const sSourceDrivers& source : mSourceDrivers) {
        if (!DriverRegistered(source.mName) || !DriverRegistered(source.mColour))
            return;
    }
    // Every name, then every colour, each synchronised afresh from the unit.
    for (std::size_t i = 0; i < mSourceDrivers.size(); ++i)
        QueueLink(path, UWORD(firstName + i), mSourceDrivers[i].mName->GetName(), PARAMETER_BASE, true, false);
    for (std::size_t i = 0; i < mSourceDrivers.size(); ++i)
        QueueLink(path, UWORD(firstColour + i), mSourceDrivers[i].mColour->GetName(), PARAMETER_BASE, true, false);
}

void cZUNetSourceSelectorWidget::DriverChanged(cZUNetDriverBase& driver)
{
    if (&driver == mNumberOfSources) {
        // The sources the unit has now are linked again, the kept ones too.
        if (FollowNumberOfSources())
            Link();
        return;
    }
    if (&driver == mCurrentSource) {
        Q_EMIT currentSourceIndexChanged();
        return;
    }
    // Updates the item whose name or colour driver changed, leaving the other items as they are.
    for (const sSourceDrivers& source : mSourceDrivers) {
        if (&driver == source.mName)
            source.mInfo->SetSourceName(QString::fromStdString(source.mName->Value()));
        else if (&driver == source.mColour)
            source.mInfo->SetSourceColourFromChannelColour(source.mColour->Value());
    }
}

bool cZUNetSourceSelectorWidget::FollowNumberOfSources()
{
    const int have = SourceDriverCount();
    // Without a number driver, 0 is wanted and every source is removed.
    const int wanted = mNumberOfSources ? mNumberOfSources->Value() : 0;
    if (wanted > have)
        CreateAndAppendNameAndColourDrivers(wanted - have);
    else if (wanted < have)
        RemoveLastNNameAndColourDrivers(have - wanted);
    return wanted != have;
}

void cZUNetSourceSelectorWidget::CreateAndAppendNameAndColourDrivers(int count)
{
    const QString id = QString::number(widgetId());
    QList<cSourceInfo*> items;
    {
        const cWidgetBatch::cLock locker;
        for (int i = 0; i < count; ++i) {
            // The counter is never reset, so even after removals a new driver never reuses a
            // number.
            const QString number = QString::number(gNextSourceDriver++);
            // The item starts with an empty name and colour until its drivers report values.
            auto* info = new cSourceInfo(this, QString(), QString());
            auto* name
                = new cZUNetStringDriver(this, DriverName(Type() + " source name " + number + ' ' + id).constData());
            auto* colour
                = new cZUNetUBYTEDriver(this, DriverName(Type() + " source colour " + number + ' ' + id).constData());
            name->SetListener(this);
            colour->SetListener(this);
            // The vector keeps source order, and `Link` pairs entry i with parameter `firstName +
            // i` and `firstColour + i`.
            mSourceDrivers.push_back({ name, colour, info });
            items.append(info);
        }
    }
    // Views hear of the new sources after the lock is released.
    mSourceList->append(items);
}

void cZUNetSourceSelectorWidget::RemoveLastNNameAndColourDrivers(int count)
{
    QList<cSourceInfo*> removed;
    // A count larger than the number of sources stops at empty, and a count of 0 does nothing.
    for (int i = 0; i < count && !mSourceDrivers.empty(); ++i) {
        // The entry is copied before `pop_back` destroys it.
        const sSourceDrivers source = mSourceDrivers.back();
        mSourceDrivers.pop_back();
        // Each takes the poll lock around its own removal.
        RetireDriver(source.mName);
        RetireDriver(source.mColour);
        removed.append(source.mInfo);
    }
    if (removed.isEmpty())
        return;
    // The views see the list emptied and filled again with the sources kept.
    QList<cSourceInfo*> kept = mSourceList->toList();
    for (cSourceInfo* info : qAsConst(removed))
        kept.removeOne(info);
    mSourceList->clear();
    mSourceList->append(kept);
    for (cSourceInfo* info : qAsConst(removed))
        info->deleteLater();
}

int cZUNetSourceSelectorWidget::currentSourceIndex() const
{
    return mCurrentSource ? mCurrentSource->Value() : -1;
}

void cZUNetSourceSelectorWidget::setCurrentSourceIndex(int index)
{
    // `UBYTE` holds only 0 to 255, so larger indices are ignored rather than truncated.
    if (!mCurrentSource || index < 0 || index > 255)
        return;
    mCurrentSource->SetValue(UBYTE(index));
}

bool cZUNetSourceSelectorWidget::isSwipeBox() const
{
    return mControlTypesToCodes.CodeOf(&mInterfaceType) == QLatin1String("swipebox");
}

bool cZUNetSourceSelectorWidget::arrowsAlignment() const
{
    // True only for "left", which the views read as `arrowsAlignLeft`.
    return mArrowsAlignmentTypesToCodes.CodeOf(&mArrowAlignment) == QLatin1String("left");
}

void cZUNetSourceSelectorWidget::SetPropertyVisibility()
{
    // A swipe box shows the confirm button style and confirm text. Otherwise the arrow alignment,
    // item colour and item image are shown.
    const bool swipeBox = isSwipeBox();
    mArrowAlignment.setVisible(!swipeBox);
    mItemColour.setVisible(!swipeBox);
    mItemImage.setVisible(!swipeBox);
    mConfirmButtonStyle.setVisible(swipeBox);
    mConfirmText.setVisible(swipeBox);
    mBorderColour.setVisible(!useSourceColour());
}

void cZUNetSourceSelectorWidget::SourceIntPropertyChanged()
{
    // Online, the widget requests again under the new key. Offline, the new number is used at the
    // next `SetOnline`.
    if (IsOnline())
        SetOnline();
}

void cZUNetSourceSelectorWidget::PropertyControlTypeChanged()
{
    SetPropertyVisibility();
    Q_EMIT isSwipeBoxChanged();
}

void cZUNetSourceSelectorWidget::PropertyUseSourceColourChanged()
{
    SetPropertyVisibility();
    Q_EMIT useSourceColourChanged();
}

void cZUNetSourceSelectorWidget::PropertyBackgroundImageSelectionChanged()
{
    // A background counts as custom whenever the chosen identifier differs from the default.
    mUseCustomBackground = imageBackgroundIdentifier() != kDefaultBackground;
    Q_EMIT imageBackgroundIdentifierChanged();
    Q_EMIT imageBackgroundChanged();
    SetPropertyVisibility();
}

void cZUNetSourceSelectorWidget::PropertyDelegateImageSelectionChanged()
{
    mUseDelegateImage = imageDelegateIdentifier() != kDefaultBackground;
    Q_EMIT imageDelegateIdentifierChanged();
    Q_EMIT imageDelegateChanged();
    SetPropertyVisibility();
}

void cZUNetSourceSelectorWidget::SetWidgetToDemoMode()
{
    // Demo mode appends four fixed sources with colour names to the list. It makes no drivers, so
    // nothing is linked to the unit.
    const std::pair<const char*, const char*> sources[] { { "TV", "blue" }, { "CD", "cyan" }, { "Stream", "yellow" },
        { "Mic", "red" } };
    QList<cSourceInfo*> items;
    for (const auto& source : sources)
        items.append(new cSourceInfo(this, QLatin1String(source.first), QLatin1String(source.second)));
    mSourceList->append(items);
}

void cZUNetSourceSelectorWidget::LoadAttributes(const cLayoutReader& reader)
{
    // The base attributes are read first, then this widget's own.
    cZUNetWidget::LoadAttributes(reader);
    const cConfigBase& configuration = Configuration();
    const cLayoutAttributes attributes = reader.attributes();
    // In document order: a later "arrowStyle" wins over the older "showArrows".
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QString value = attribute.value().toString();
        // An unknown attribute name is skipped.
        if (name == QLatin1String("sourceNumber"))
            mSourceSelector.SetIntValue(ReadInt(attribute.value()));
        else if (name == WidgetXml::kTextFont)
            mFont.setStringValue(value);
        else if (name == QLatin1String("confirmText"))
            mConfirmText.setStringValue(ReadBoundedText(attribute.value(), 256));
        else if (name == QLatin1String("controlType"))
            mControlTypesToCodes.SetCombo(value, &mInterfaceType);
        else if (name == QLatin1String("arrowsAlignment"))
            mArrowsAlignmentTypesToCodes.SetCombo(value, &mArrowAlignment);
        else if (name == QLatin1String("arrowStyle"))
            mStyleTypesToCodes.SetCombo(value, &mArrowStyle);
        else if (name == QLatin1String("okButtonStyle"))
            mStyleTypesToCodes.SetCombo(value, &mConfirmButtonStyle);
        else if (name == QLatin1String("useSourceColour"))
            mUseSourceColourTypesToCodes.SetCombo(value, &mBorderColourMode);
        else if (name == WidgetXml::kOffImageResourceId)
            mBackgroundImage.setStringValue(configuration.ConvertImageId(value));
        else if (name == WidgetXml::kOnImageResourceId)
            mItemImage.setStringValue(configuration.ConvertImageId(value));
        else if (name == WidgetXml::kBackgroundColour)
            mBackgroundColour.setStringValue(value);
        else if (name == QLatin1String("delegateBgColour"))
            mItemColour.setStringValue(value);
        else if (name == WidgetXml::kBorderColour)
            mBorderColour.setStringValue(value);
        else if (name == WidgetXml::kTextColour)
            mTextColour.setStringValue(value);
        else if (name == WidgetXml::kRadius)
            mRadius.setFloatValue(ReadFiniteFloat(attribute.value()));
        else if (name == QLatin1String("showArrows"))
            mStyleTypesToCodes.SetCombo(
                value == QLatin1String("on") ? QStringLiteral("simple") : QStringLiteral("hidden"), &mArrowStyle);
    }
}

// Every property is written as its code. "showArrows" is never written, so a saved layout holds
// only "arrowStyle" and loads without the older attribute.
void cZUNetSourceSelectorWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetWidget::WriteAttributes(writer);
    writer.writeAttribute(QStringLiteral("sourceNumber"), QString::number(mSourceSelector.IntValue()));
    writer.writeAttribute(WidgetXml::kTextFont, textFont());
    writer.writeAttribute(QStringLiteral("confirmText"), confirmationText());
    writer.writeAttribute(QStringLiteral("controlType"), mControlTypesToCodes.CodeOf(&mInterfaceType));
    writer.writeAttribute(QStringLiteral("arrowsAlignment"), mArrowsAlignmentTypesToCodes.CodeOf(&mArrowAlignment));
    writer.writeAttribute(QStringLiteral("arrowStyle"), mStyleTypesToCodes.CodeOf(&mArrowStyle));
    writer.writeAttribute(QStringLiteral("okButtonStyle"), mStyleTypesToCodes.CodeOf(&mConfirmButtonStyle));
    writer.writeAttribute(QStringLiteral("useSourceColour"), mUseSourceColourTypesToCodes.CodeOf(&mBorderColourMode));
    writer.writeAttribute(WidgetXml::kOffImageResourceId, imageBackgroundIdentifier());
    writer.writeAttribute(WidgetXml::kBackgroundColour, backgroundColour());
    writer.writeAttribute(WidgetXml::kOnImageResourceId, imageDelegateIdentifier());
    writer.writeAttribute(QStringLiteral("delegateBgColour"), delegateBgColour());
    writer.writeAttribute(WidgetXml::kBorderColour, borderColour());
    writer.writeAttribute(WidgetXml::kTextColour, textColour());
    // The radius is written with six significant digits: for example 0.25 is written as "0.25".
    writer.writeAttribute(WidgetXml::kRadius, QString::number(double(cornerRadius()), 'g', 6));
}
