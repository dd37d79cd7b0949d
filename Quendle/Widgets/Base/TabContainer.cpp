/*
 * Builds a container whose children sit on up to kMaximumTabs tabs, with only the current tab's
 * children shown, and keeps its editor properties, tab model and per-child tab index in step. The
 * constructor makes every property at once and enters it in the tree; the tab count property
 * drives PropertyNumberOfTabsChanged, which grows or shrinks the tab model and shows only the name
 * properties in use. Loading reads the attributes first; LoadSubXml then walks the Tab elements by
 * position and hands each one's Widget elements to the factory. AddContainerChild records each
 * child's tab index in mChildLocations, which getContainerLocation, removal and ForgetChild use.
 */
#include "Quendle/Widgets/Base/TabContainer.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/QuendleFonts.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// The row order is the combo index. tabPosition() writes the code of the row at the combo's index,
// so index 0 saves as top.
const cCodeTable cTabContainer::mTabPostionValuesToCodes {
    { QStringLiteral("Top"), QStringLiteral("top") },
    { QStringLiteral("Bottom"), QStringLiteral("bottom") },
};

// Every property is made here, not lazily, with the container as parent. The tab count starts at
// 4, so the call at the end of the constructor leaves four tabs.
cTabContainer::cTabContainer(int id, QObject* parent, const cConfigBase& configuration)
    : cContainer(id, parent)
    , mNumberOfTabs(new cNumberOfTabsProperty(QStringLiteral("Number Of Tabs"), 4, this))
    , mFont(new cFontProperty(QStringLiteral("Font"), cQuendleFonts::mDefaultFontCode, this, true))
    , mTabPosition(new cComboProperty(QStringLiteral("Tab Position"), 0, mTabPostionValuesToCodes.Labels(), this))
    , mOnImage(new cImageProperty(QStringLiteral("On Image"), ImageHost(configuration), this))
    , mOffImage(new cImageProperty(QStringLiteral("Off Image"), ImageHost(configuration), this))
    , mColourOn(new cColourProperty(QStringLiteral("Colour On"), QColor(QStringLiteral("white")), this, true))
    , mColourOff(new cColourProperty(QStringLiteral("Colour Off"), QColor(QStringLiteral("darkgrey")), this, true))
    , mTabs(new QQmlObjectListModel<cTab>(this))
    , mConfiguration(configuration)
{
    // Both images start at _basic. They are set before any connection exists, so no change signal
    // of this container fires.
    mOnImage->setStringValue(QStringLiteral("_basic"));
    mOffImage->setStringValue(QStringLiteral("_basic"));
    // There is one name property for each possible tab, Tab 1 to Tab 10 with defaults 1 to 10.
    // They exist for unused tabs too, so a change of count only toggles their visibility.
    for (int i = 1; i <= kMaximumTabs; ++i) {
        mTabNames.append(new cStringProperty(QStringLiteral("Tab %1").arg(i), QString::number(i), this, true));
    }

    // This is the order of the editor's property list: position, font, the off colour and image,
    // the on colour and image, the count, then the ten names.
    AppendPropertyOrGroup(mTabPosition);
    AppendPropertyOrGroup(mFont);
    AppendPropertyOrGroup(mColourOff);
    AppendPropertyOrGroup(mOffImage);
    AppendPropertyOrGroup(mColourOn);
    AppendPropertyOrGroup(mOnImage);
    AppendPropertyOrGroup(mNumberOfTabs);
    for (cStringProperty* name : qAsConst(mTabNames))
        AppendPropertyOrGroup(name);

    // These are connected only after the initial values are set, so the defaults above notify
    // nothing.
    connect(mNumberOfTabs, &cProperty::valueChanged, this, &cTabContainer::PropertyNumberOfTabsChanged);
    connect(mFont, &cProperty::valueChanged, this, &cTabContainer::textFontChanged);
    connect(mOnImage, &cProperty::valueChanged, this, &cTabContainer::imageOnIdentifierChanged);
    // ImageChanged is forwarded separately from the identifier's valueChanged, as onImageChanged.
    connect(mOnImage, &cImageProperty::ImageChanged, this, &cTabContainer::onImageChanged);
    connect(mOffImage, &cProperty::valueChanged, this, &cTabContainer::imageOffIdentifierChanged);
    connect(mOffImage, &cImageProperty::ImageChanged, this, &cTabContainer::offImageChanged);
    connect(mColourOn, &cProperty::valueChanged, this, &cTabContainer::tabOnColourChanged);
    connect(mColourOff, &cProperty::valueChanged, this, &cTabContainer::tabOffColourChanged);
    connect(mTabPosition, &cProperty::valueChanged, this, &cTabContainer::tabPositionChanged);

    // Builds the initial four tabs from the default count and hides the names of tabs 5 to 10.
    PropertyNumberOfTabsChanged();
}

void cTabContainer::PropertyNumberOfTabsChanged()
{
    const int count = mNumberOfTabs->IntValue();
    // The count is clamped to 1..kMaximumTabs. A count of 0 or less gives one tab, and 15 gives
    // ten.
    const int wanted = count >= 1 ? std::min(count, kMaximumTabs) : 1;
    while (mTabs->count() < wanted) {
        auto* tab = new cTab(this);
        // The model's count before the append is the new tab's index, so tab i is always bound to
        // mTabNames[i]. Later edits of that name reach the tab through the connection.
        cStringProperty* name = mTabNames.at(mTabs->count());
        connect(name, &cProperty::valueChanged, tab, &cTab::SetTabNameFromProperty);
        tab->SetTabName(name->stringValue());
        mTabs->append(tab);
    }
    // A removed tab stays the container's child until the container goes.
    while (mTabs->count() > wanted)
        mTabs->remove(mTabs->count() - 1);
    // Only the names of existing tabs stay visible. For a count of 3, names 4 to 10 are hidden.
    for (int i = 0; i < mTabNames.count(); ++i)
        mTabNames.at(i)->setVisible(i < wanted);
}

void cTabContainer::LoadAttributes(const cLayoutReader& reader)
{
    cContainer::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QString value = attribute.value().toString();
        // SetHeld keeps the read number within one step of the property's range. The tab number
        // actually used still comes from the 1..10 clamp in PropertyNumberOfTabsChanged.
        if (name == WidgetXml::kNumTabs)
            SetHeld(*mNumberOfTabs, value.toInt(nullptr, 10));
        else if (name == WidgetXml::kTextFont)
            mFont->setStringValue(value);
        else if (name == WidgetXml::kOnImageResourceId)
            mOnImage->setStringValue(mConfiguration.ConvertImageId(value));
        else if (name == WidgetXml::kOffImageResourceId)
            mOffImage->setStringValue(mConfiguration.ConvertImageId(value));
        else if (name == WidgetXml::kTabOnColour)
            mColourOn->setStringValue(value);
        else if (name == WidgetXml::kTabOffColour)
            mColourOff->setStringValue(value);
        else if (name == WidgetXml::kTabPosition)
            mTabPostionValuesToCodes.SetCombo(value, mTabPosition);
    }
}

// The index is the position among all child elements. Because of that, a stray element shifts
// every later Tab by one.
void cTabContainer::LoadSubXml(const cLayoutReader& reader, QSet<int>& ids, const cConfigBase& configuration,
    QObject* parent, const cWidgetFactoryBase& factory)
{
    // Every child element counts, `Tab` or not.
    int index = 0;
    // readNextStartElement returns false at this Widget's end element, so the whole element is
    // consumed.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Tab"))
            ReadTab(reader, index, ids, configuration, parent, factory);
        else
            reader.skipCurrentElement();
        ++index;
    }
}

void cTabContainer::ReadTab(const cLayoutReader& reader, int index, QSet<int>& ids, const cConfigBase& configuration,
    QObject* parent, const cWidgetFactoryBase& factory)
{
    // The name is stored for any of the ten positions, even one beyond the current count, because
    // all ten name properties exist.
    if (index < mTabNames.count()) {
        const cLayoutAttributes attributes = reader.attributes();
        for (const cLayoutAttribute& attribute : attributes) {
            if (attribute.name() == WidgetXml::kTabName)
                mTabNames.at(index)->setStringValue(attribute.value().toString());
        }
    }
    // Widgets of a tab that does not exist could never be shown, yet would go on line.
    if (index >= mTabs->count()) {
        // Skipping consumes the Tab element with every widget inside it, so none of them reaches
        // the factory.
        reader.skipCurrentElement();
        return;
    }
    // Stops at the Tab's end element. Children that are not Widget elements are skipped whole.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Widget")) {
            reader.skipCurrentElement();
            continue;
        }
        // Only widgets the factory built are placed, each on this tab's index.
        if (cWidget* widget = factory.CreateFromXml(reader, ids, configuration, parent))
            AddContainerChild(widget, index);
    }
}

void cTabContainer::WriteAttributes(QXmlStreamWriter& writer) const
{
    cContainer::WriteAttributes(writer);
    writer.writeAttribute(WidgetXml::kNumTabs, mNumberOfTabs->stringValue());
    writer.writeAttribute(WidgetXml::kTextFont, mFont->stringValue());
    writer.writeAttribute(WidgetXml::kOnImageResourceId, mOnImage->stringValue());
    writer.writeAttribute(WidgetXml::kOffImageResourceId, mOffImage->stringValue());
    writer.writeAttribute(WidgetXml::kTabOnColour, mColourOn->stringValue());
    writer.writeAttribute(WidgetXml::kTabOffColour, mColourOff->stringValue());
    // The position is written as its code from the table, not as the editor label.
    writer.writeAttribute(WidgetXml::kTabPosition, tabPosition());
}

void cTabContainer::WriteXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("Widget"));
    WriteAttributes(writer);
    // Only tabs in the model are written. A name entered for a position beyond the count is not
    // saved.
    for (cTab* tab : mTabs->toList()) {
        writer.writeStartElement(QStringLiteral("Tab"));
        writer.writeAttribute(WidgetXml::kTabName, tab->tabName());
        for (cWidget* widget : tab->Widgets())
            widget->WriteXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

int cTabContainer::getContainerLocation(cWidget* WidgetToFind) const
{
    // Gives -1 for a widget never placed through AddContainerChild.
    return mChildLocations.value(WidgetToFind, -1);
}

void cTabContainer::AddContainerChild(cWidget* widget, int location)
{
    // A widget already among the children is not added again, so it keeps its first tab index.
    if (widget == nullptr || widgetChildren()->contains(widget))
        return;
    cContainer::AddContainerChild(widget, location);
    // The widget is shown only when the container is visible and its tab is the current one.
    widget->SetIsVisible(isVisible() && location == mCurrentTabIndex);
    if (cTab* tab = mTabs->at(location))
        tab->AddWidget(widget);
    // The location is recorded even if the model gives no tab for it.
    mChildLocations.insert(widget, location);
}

void cTabContainer::RemoveContainerChild(cWidget* widget)
{
    // Every tab is asked to drop the widget, since its tab is not looked up first.
    for (cTab* tab : mTabs->toList())
        tab->RemoveWidget(widget);
    mChildLocations.remove(widget);
    cContainer::RemoveContainerChild(widget);
}

void cTabContainer::ForgetChild(QObject* child)
{
    for (auto it = mChildLocations.begin(); it != mChildLocations.end();) {
        // The match is by address as a QObject*, so child is never cast to cWidget.
        if (static_cast<QObject*>(it.key()) == child) {
            for (cTab* tab : mTabs->toList())
                tab->RemoveWidget(it.key());
            it = mChildLocations.erase(it);
        } else {
            ++it;
        }
    }
    cContainer::ForgetChild(child);
}

QList<QQuickItem*> cTabContainer::LinkedContainerQuickItems(int location)
{
    cTab* tab = mTabs->at(location);
    // Gives an empty list when the model has no tab at location.
    return tab != nullptr ? tab->LinkedItems() : QList<QQuickItem*>();
}

void cTabContainer::setCurrentTabIndex(int index)
{
    if (index == mCurrentTabIndex)
        return;
    // The old tab's children are hidden before the new tab's are shown. Going from tab 0 to tab 2
    // in a visible container hides tab 0's widgets, then shows tab 2's.
    SetTabChildrenVisibility(mCurrentTabIndex, false);
    mCurrentTabIndex = index;
    // Inside a hidden container nothing shows.
    SetTabChildrenVisibility(mCurrentTabIndex, isVisible());
    Q_EMIT currentTabIndexChanged();
}

void cTabContainer::SetTabChildrenVisibility(int tab, bool visible)
{
    // A no-op when the model has no tab at that index.
    cTab* found = mTabs->at(tab);
    if (found == nullptr)
        return;
    for (cWidget* widget : found->Widgets())
        widget->SetIsVisible(visible);
}

void cTabContainer::SetIsVisible(bool visible)
{
    // With no change, the tabs are not walked. Otherwise each child is visible only if the
    // container is visible and the child sits on the current tab.
    if (visible == isVisible())
        return;
    cContainer::SetIsVisible(visible);
    const QList<cTab*> tabs = mTabs->toList();
    for (int i = 0; i < tabs.count(); ++i) {
        for (cWidget* widget : tabs.at(i)->Widgets())
            widget->SetIsVisible(visible && i == mCurrentTabIndex);
    }
}

QString cTabContainer::textFont() const
{
    return mFont->stringValue();
}

QString cTabContainer::tabPosition() const
{
    const int index = mTabPosition->Index();
    // An out-of-range index, such as -1 from an empty combo, falls back to the first row's code.
    if (index < 0 || index >= mTabPostionValuesToCodes.count())
        return mTabPostionValuesToCodes.first().second;
    return mTabPostionValuesToCodes.at(index).second;
}

QString cTabContainer::imageOnIdentifier() const
{
    return mOnImage->stringValue();
}

QString cTabContainer::imageOffIdentifier() const
{
    return mOffImage->stringValue();
}

QString cTabContainer::tabOnColour() const
{
    return mColourOn->stringValue();
}

QString cTabContainer::tabOffColour() const
{
    return mColourOff->stringValue();
}
