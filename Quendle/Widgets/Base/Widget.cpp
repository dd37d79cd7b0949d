/*
 * Implements the widget base: geometry values stored as plain fields until the editor's property
 * tree is first asked for, XML loading and saving, visibility, completion items and layout-group
 * bookkeeping. Before the tree exists, entries (lazy properties and early objects) wait on two
 * singly linked lists, front and back. MakeProperties builds the Visual group and fills the root
 * group with the front list, the Visual group and then the back list. From then on, entries go
 * straight into the group. Each getter reads the property object once it is made and the stored
 * field before that. Setters follow the same split and emit the widget's own signal for a plain
 * change.
 */
#include "Quendle/Widgets/Base/Widget.h"

#include "Quendle/Properties/Properties.h"
#include "Quendle/Properties/PropertyGroup.h"
#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/Trace.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

const QString cWidget::mMultipleTypeName = QStringLiteral("multiple");

namespace
{
/// An object a widget put in its tree before the tree existed; the widget owns the entry.
class cEarlyObject final : public cWidgetTreeEntry
{
public:
    // Wraps an object given to AppendPropertyOrGroup or PrependPropertyOrGroup before the tree
    // exists. Its non-null HeldObject marks it as the widget's to delete.
    explicit cEarlyObject(cPropertyBase* item)
        : mItem(item)
    {
    }
    cPropertyBase* TreeItem() override { return mItem; }
    cPropertyBase* HeldObject() const override { return mItem; }

private:
    cPropertyBase* mItem;
};

/// Deletes the entry when it is an early object's; lazy properties belong to their widgets.
void DropEntry(cWidgetTreeEntry* entry)
{
    // HeldObject tells the two kinds apart: a lazy property returns null and stays with its
    // widget.
    if (entry->HeldObject())
        delete static_cast<cEarlyObject*>(entry);
}
} // namespace

cSelectable::cSelectable(QObject* parent)
    : QObject(parent)
{
}

void cSelectable::SetSelected(bool selected)
{
    if (mSelected == selected)
        return;
    mSelected = selected;
    Q_EMIT selectedChanged();
}

cWidget::cWidget(int id, QObject* parent)
    : cSelectable(parent)
    , mWidgetId(id)
{
    cWidgetBatch::Step();
}

// MakeProperties is const so that const getters can build the tree on first use. mRootGroup is set
// before the entries are drained, so a call back into RootGroup during the drain returns at once
// instead of building again.
void cWidget::MakeProperties() const
{
    if (mRootGroup != nullptr)
        return;
    auto* self = const_cast<cWidget*>(this);
    mVisualGroup = new cPropertyGroup(QStringLiteral("Visual"), self, true);
    // Each property starts from its stored field, so values set while plain carry over. X and Y
    // range over -2..2; width and height over just under 0.001 to 2.
    mX = new cSizeFractionProperty(QStringLiteral("X"), mStored.mX, self, -2.0f, 2.0f);
    mY = new cSizeFractionProperty(QStringLiteral("Y"), mStored.mY, self, -2.0f, 2.0f);
    mWidth = new cSizeFractionProperty(QStringLiteral("Width"), mStored.mWidth, self, 0.000999f, 2.0f);
    mHeight = new cSizeFractionProperty(QStringLiteral("Height"), mStored.mHeight, self, 0.000999f, 2.0f);
    mContentSizeMode = new cComboProperty(QStringLiteral("Content Size Mode"), mStored.mContentSizeMode,
        QStringList { QStringLiteral("Fill"), QStringLiteral("Lock Aspect") }, self);
    mZ = new cFloatProperty(QStringLiteral("Z"), mStored.mZ, self, 0.0f, 2.0f);
    mPixelAspect = new cFloatProperty(QStringLiteral("PixelAspect"), mStored.mPixelAspect, self, -1.0f, 20000.0f);
    mPositionLock = new cIntProperty(QStringLiteral("PositionLock"), mStored.mPositionLock, self, 0, 1);
    mRootGroup = new cPropertyGroup(QStringLiteral("root"), self, true);

    // These are kept but hidden from the editor.
    mZ->setVisible(false);
    mPixelAspect->setVisible(false);
    mPositionLock->setVisible(false);

    mVisualGroup->AppendContents({ mX, mY, mWidth, mHeight, mZ, mContentSizeMode, mPixelAspect, mPositionLock });
    QList<cPropertyBase*> root;
    // Taken off first: a lazy property made now must not find itself still waiting.
    auto take = [&root](cWidgetTreeEntry* entry) {
        while (entry != nullptr) {
            // The next link is saved first, because DropEntry may delete the entry.
            cWidgetTreeEntry* next = std::exchange(entry->mNextEntry, nullptr);
            root.append(entry->TreeItem());
            DropEntry(entry);
            entry = next;
        }
    };
    // The back list's tail is cleared along with the heads. Both lists end up empty, so the
    // destructor finds nothing left to drop.
    mLastBackEntry = nullptr;
    take(std::exchange(mFrontEntries, nullptr));
    // The Visual group sits between the front entries and the back entries.
    root.append(mVisualGroup);
    take(std::exchange(mBackEntries, nullptr));
    mRootGroup->AppendContents(root);

    // By index: no functor object per connection.
    static const int valueChangedIdx = cProperty::staticMetaObject.indexOfSignal("valueChanged()");
    // The indices are looked up once per process and reused by every widget.
    static const int xIdx = staticMetaObject.indexOfSignal("xFractionChanged()");
    static const int yIdx = staticMetaObject.indexOfSignal("yFractionChanged()");
    static const int widthIdx = staticMetaObject.indexOfSignal("widthFractionChanged()");
    static const int heightIdx = staticMetaObject.indexOfSignal("heightFractionChanged()");
    static const int zIdx = staticMetaObject.indexOfSignal("zChanged()");
    static const int pixelAspectIdx = staticMetaObject.indexOfSignal("pixelAspectChanged()");
    static const int positionLockIdx = staticMetaObject.indexOfSignal("positionLockedChanged()");
    static const int preserveAspectIdx = staticMetaObject.indexOfSlot("PreserveAspectChangedSlot()");
    QMetaObject::connect(mX, valueChangedIdx, self, xIdx);
    QMetaObject::connect(mY, valueChangedIdx, self, yIdx);
    QMetaObject::connect(mWidth, valueChangedIdx, self, widthIdx);
    QMetaObject::connect(mHeight, valueChangedIdx, self, heightIdx);
    QMetaObject::connect(mZ, valueChangedIdx, self, zIdx);
    QMetaObject::connect(mPixelAspect, valueChangedIdx, self, pixelAspectIdx);
    QMetaObject::connect(mPositionLock, valueChangedIdx, self, positionLockIdx);
    // The content size mode goes to a slot, not a signal: PreserveAspectChangedSlot recomputes the
    // pixel aspect.
    QMetaObject::connect(mContentSizeMode, valueChangedIdx, self, preserveAspectIdx);
}

cPropertyGroup* cWidget::RootGroup() const
{
    // Every accessor builds the whole tree, so asking for one property makes all of them.
    MakeProperties();
    return mRootGroup;
}

cPropertyGroup* cWidget::VisualGroup() const
{
    MakeProperties();
    return mVisualGroup;
}

cSizeFractionProperty* cWidget::XProperty() const
{
    MakeProperties();
    return mX;
}

cSizeFractionProperty* cWidget::YProperty() const
{
    MakeProperties();
    return mY;
}

cSizeFractionProperty* cWidget::WidthProperty() const
{
    MakeProperties();
    return mWidth;
}

cSizeFractionProperty* cWidget::HeightProperty() const
{
    MakeProperties();
    return mHeight;
}

cComboProperty* cWidget::ContentSizeModeProperty() const
{
    MakeProperties();
    return mContentSizeMode;
}

cFloatProperty* cWidget::ZProperty() const
{
    MakeProperties();
    return mZ;
}

cFloatProperty* cWidget::PixelAspectProperty() const
{
    MakeProperties();
    return mPixelAspect;
}

cIntProperty* cWidget::PositionLockProperty() const
{
    MakeProperties();
    return mPositionLock;
}

int cWidget::ContentSizeModeIndex() const
{
    // Reads without building the tree, unlike ContentSizeModeProperty.
    return mContentSizeMode != nullptr ? mContentSizeMode->Index() : mStored.mContentSizeMode;
}

int cWidget::PositionLockValue() const
{
    return mPositionLock != nullptr ? mPositionLock->IntValue() : mStored.mPositionLock;
}

void cWidget::SetBaseFloat(cFloatProperty* property, float& stored, float value, void (cWidget::*changed)())
{
    // Once the property exists, its own setter applies, and its valueChanged reaches changed
    // through the connection made in MakeProperties. Before that, the field changes and changed is
    // emitted directly.
    if (property != nullptr) {
        property->setFloatValue(value);
        return;
    }
    // NaN never equals anything, so it always counts as a change.
    if (value == stored)
        return;
    stored = value;
    Q_EMIT(this->*changed)();
}

void cWidget::SetContentSizeMode(int index)
{
    if (mContentSizeMode != nullptr) {
        mContentSizeMode->setIntValue(index);
        return;
    }
    // A plain change calls the slot directly, as the combo's valueChanged would once it is made.
    if (index == mStored.mContentSizeMode)
        return;
    mStored.mContentSizeMode = index;
    PreserveAspectChangedSlot();
}

void cWidget::SetPositionLock(int value)
{
    if (mPositionLock != nullptr) {
        mPositionLock->SetIntValue(value);
        return;
    }
    // Follows the same split as SetBaseFloat, with positionLockedChanged emitted for a plain
    // change.
    if (value == mStored.mPositionLock)
        return;
    mStored.mPositionLock = value;
    Q_EMIT positionLockedChanged();
}

cWidget::~cWidget()
{
    // The lazy properties have left with their widgets' parts; what is left are early objects.
    for (cWidgetTreeEntry* list : { mFrontEntries, mBackEntries }) {
        // The next link is read before DropEntry may delete the entry.
        while (list != nullptr)
            DropEntry(std::exchange(list, list->mNextEntry));
    }
}

void cWidget::EnterTree(cWidgetTreeEntry& entry, bool front) const
{
    // Once the tree exists, the entry goes into the group directly.
    if (mRootGroup != nullptr) {
        if (front)
            mRootGroup->PrependPropertyOrGroup(entry.TreeItem());
        else
            mRootGroup->AppendPropertyOrGroup(entry.TreeItem());
        return;
    }
    // Front entries are pushed at the head, so the one entered last comes first: A then B at the
    // front gives B, A. Back entries are appended at the tail kept in mLastBackEntry.
    if (front) {
        entry.mNextEntry = mFrontEntries;
        mFrontEntries = &entry;
        return;
    }
    (mLastBackEntry != nullptr ? mLastBackEntry->mNextEntry : mBackEntries) = &entry;
    mLastBackEntry = &entry;
}

void cWidget::LeaveTree(cWidgetTreeEntry& entry) const
{
    // Unlinks through a pointer to the link. previous tracks the entry before it, so removing the
    // tail moves the tail back to that entry. An entry in neither list changes nothing.
    for (cWidgetTreeEntry** list : { &mFrontEntries, &mBackEntries }) {
        cWidgetTreeEntry* previous = nullptr;
        for (cWidgetTreeEntry** link = list; *link != nullptr; link = &(*link)->mNextEntry) {
            if (*link == &entry) {
                *link = entry.mNextEntry;
                if (mLastBackEntry == &entry)
                    mLastBackEntry = previous;
                return;
            }
            previous = *link;
        }
    }
}

bool cWidget::HoldsEarly(const cPropertyBase* item) const
{
    // A linear scan of both lists. It keeps an object appended twice before the tree exists from
    // getting a second entry.
    for (const cWidgetTreeEntry* list : { mFrontEntries, mBackEntries }) {
        for (; list != nullptr; list = list->mNextEntry) {
            if (list->HeldObject() == item)
                return true;
        }
    }
    return false;
}

bool cWidget::LoadBaseAttributes(const cLayoutReader& reader, int& id, QString& type)
{
    // -1 and an empty type mark missing values, so an id that reads as -1 is reported as missing
    // too.
    id = -1;
    type.clear();
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        // The scan stops once both values are found.
        if (id != -1 && !type.isEmpty())
            break;
        if (attribute.name() == WidgetXml::kId)
            id = ReadInt(attribute.value());
        else if (attribute.name() == WidgetXml::kType)
            type = attribute.value().toString();
    }
    if (id == -1) {
        ZU_ERR("Error loading widget id");
        return false;
    }
    if (type.isEmpty()) {
        ZU_ERR("Error loading widget type");
        return false;
    }
    return true;
}

float cWidget::ReadGeometry(const QStringRef& text)
{
    return ReadFiniteFloat(text, &mNonFiniteGeometry);
}

void cWidget::LoadAttributes(const cLayoutReader& reader)
{
    // mLoading stops PreserveAspectChangedSlot while the content size mode is being set, so a
    // loaded pixel aspect is not replaced by the editor's aspect.
    mLoading = true;
    // The flag is reset at each load, so it reflects only this layout element's geometry.
    mNonFiniteGeometry = false;
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == WidgetXml::kX) {
            setXFraction(ReadGeometry(value));
        } else if (name == WidgetXml::kY) {
            setYFraction(ReadGeometry(value));
        } else if (name == WidgetXml::kWidth) {
            setWidthFraction(ReadGeometry(value));
        } else if (name == WidgetXml::kHeight) {
            setHeightFraction(ReadGeometry(value));
        } else if (name == WidgetXml::kZ) {
            SetZ(ReadFiniteFloat(value));
        } else if (name == WidgetXml::kGroup) {
            SetLayoutGroupString(value.toString());
        } else if (name == WidgetXml::kContentSizeMode) {
            if (value == QLatin1String("fill")) {
                SetContentSizeMode(0);
            } else {
                // Any mode other than fill is read as the pixel aspect, then the mode becomes Lock
                // Aspect. For example, "1.5" sets the aspect to 1.5 and the index to 1.
                SetBaseFloat(mPixelAspect, mStored.mPixelAspect, ReadFiniteFloat(value), &cWidget::pixelAspectChanged);
                SetContentSizeMode(1);
            }
        } else if (name == WidgetXml::kPositionLock) {
            SetPositionLock(ReadInt(value));
        }
    }
    mLoading = false;
}

void cWidget::WriteXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("Widget"));
    WriteAttributes(writer);
    writer.writeEndElement();
}

void cWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    // Numbers keep 6 significant digits, so 0.1234567 is written as 0.123457.
    auto number = [](float value) { return QString::number(value, 'g', 6); };
    writer.writeAttribute(WidgetXml::kId, QString::number(mWidgetId));
    writer.writeAttribute(WidgetXml::kType, Type());
    writer.writeAttribute(WidgetXml::kX, number(xFraction()));
    writer.writeAttribute(WidgetXml::kY, number(yFraction()));
    writer.writeAttribute(WidgetXml::kWidth, number(widthFraction()));
    writer.writeAttribute(WidgetXml::kHeight, number(heightFraction()));
    writer.writeAttribute(WidgetXml::kZ, number(z()));
    writer.writeAttribute(WidgetXml::kGroup, LayoutGroupString());
    // Mirrors LoadAttributes: the word fill, or the pixel aspect as a number.
    writer.writeAttribute(
        WidgetXml::kContentSizeMode, ContentSizeModeIndex() == 0 ? QStringLiteral("fill") : number(pixelAspect()));
    writer.writeAttribute(WidgetXml::kPositionLock, QString::number(PositionLockValue()));
}

void cWidget::LoadSubXml(const cLayoutReader& reader, QSet<int>& ids, const cConfigBase& configuration, QObject* parent,
    const cWidgetFactoryBase& factory)
{
    // The base has no sub-elements, so the rest of its element is consumed.
    reader.skipCurrentElement();
}

void cWidget::SetOnline()
{
    mOnline = true;
}

void cWidget::SetOffline()
{
    mOnline = false;
    // Going offline also clears the disabled state and signals that change.
    if (mDisabled) {
        mDisabled = false;
        Q_EMIT disabledChanged();
    }
}

void cWidget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    Q_EMIT disabledChanged();
}

void cWidget::SetIsVisible(bool visible)
{
    if (mIsVisible == visible)
        return;
    mIsVisible = visible;
    Q_EMIT isVisibleChanged();
    // Only a change to visible notifies the completion items, each through forceCompletion with
    // the widget id. The list is copied into guarded pointers first, and an item gone or
    // unregistered by an earlier call is skipped.
    if (!mIsVisible)
        return;
    // A completion item may remove itself or be destroyed by the call before ours.
    QList<QPointer<QQuickItem>> items;
    items.reserve(mCompletionItems.count());
    for (QQuickItem* item : qAsConst(mCompletionItems))
        items.append(item);
    for (const QPointer<QQuickItem>& item : qAsConst(items)) {
        if (item.isNull() || !mCompletionItems.contains(item.data()))
            continue;
        QMetaObject::invokeMethod(item.data(), "forceCompletion", Q_ARG(QVariant, QVariant(mWidgetId)));
    }
}

void cWidget::addCompletionItem(QQuickItem* item)
{
    if (item == nullptr)
        return;
    // The one page that registers with every widget would make a uniqueness check of its own
    // connections grow with the widget count: the widget's own short list says it is connected.
    if (!mCompletionItems.contains(item))
        mCompletionConnections.emplace_back(
            item, connect(item, &QObject::destroyed, this, &cWidget::CompletionItemDestroyed));
    mCompletionItems.append(item);
}

void cWidget::removeCompletionItem(QQuickItem* item)
{
    if (item == nullptr)
        return;
    // Disconnected by its handle: no search through the item's connections.
    const auto held = std::find_if(mCompletionConnections.begin(), mCompletionConnections.end(),
        [item](const auto& entry) { return entry.first == item; });
    if (held != mCompletionConnections.end()) {
        disconnect(held->second);
        mCompletionConnections.erase(held);
    }
    // removeAll drops every registration of the item at once, matching its single connection.
    mCompletionItems.removeAll(item);
}

void cWidget::CompletionItemDestroyed(QObject* item)
{
    // The item is half destroyed: compare addresses only.
    mCompletionItems.erase(std::remove_if(mCompletionItems.begin(), mCompletionItems.end(),
                               [item](QQuickItem* held) { return static_cast<QObject*>(held) == item; }),
        mCompletionItems.end());
    mCompletionConnections.erase(std::remove_if(mCompletionConnections.begin(), mCompletionConnections.end(),
                                     [item](const auto& entry) { return static_cast<QObject*>(entry.first) == item; }),
        mCompletionConnections.end());
}

void cWidget::PreserveAspectChangedSlot()
{
    // Skipped while loading or when the combo's extra flag is set. Lock Aspect stores the editor's
    // height-to-width ratio and Fill stores -1, so a 200 by 100 widget in Lock Aspect gets 0.5.
    if (mLoading || (mContentSizeMode != nullptr && mContentSizeMode->ExtraFlag()))
        return;
    SetBaseFloat(mPixelAspect, mStored.mPixelAspect, ContentSizeModeIndex() != 0 ? mEditorAspect : -1.0f,
        &cWidget::pixelAspectChanged);
    Q_EMIT pixelAspectChanged();
}

void cWidget::setCurrentEditorPixelSizes(float WidgetWidth, float WidgetHeight, float ScreenWidth, float ScreenHeight)
{
    // The ratio is height over width, matching what PreserveAspectChangedSlot stores.
    mEditorAspect = WidgetHeight / WidgetWidth;
    mEditorWidgetWidth = WidgetWidth;
    mEditorWidgetHeight = WidgetHeight;
    mEditorScreenWidth = ScreenWidth;
    mEditorScreenHeight = ScreenHeight;
}

namespace
{
/// `pixels` as a fraction of `screen`; false when the screen gives none.
bool SizeFraction(float pixels, float screen, float& fraction)
{
    // Rejects a screen size that is not finite or not positive, and a result that is not finite.
    // For example, 300 px on a 1200 px screen gives 0.25.
    if (!std::isfinite(screen) || screen <= 0.0f)
        return false;
    fraction = pixels / screen;
    return std::isfinite(fraction);
}
} // namespace

// Swaps the editor width and height, inverts the pixel aspect in Lock Aspect mode, then recomputes
// both fractions against the unchanged screen. A 400 by 100 widget on a 1600 by 900 screen becomes
// 100 by 400, with width 0.0625, height about 0.444 and the aspect going from 0.25 to 4. This
// builds the property tree.
void cWidget::TurnOnSide()
{
    const float width = mEditorWidgetHeight;
    const float height = mEditorWidgetWidth;
    setCurrentEditorPixelSizes(width, height, mEditorScreenWidth, mEditorScreenHeight);
    if (ContentSizeModeProperty()->Index() != 0) {
        cFloatProperty* aspect = PixelAspectProperty();
        // An aspect of 0 has no reciprocal to keep.
        const float turned = 1.0f / aspect->FloatValue();
        if (std::isfinite(turned))
            aspect->setFloatValue(turned);
    }
    float fraction = 0.0f;
    if (SizeFraction(width, mEditorScreenWidth, fraction)) {
        setWidthFraction(fraction);
        Q_EMIT WidthProperty()->valueChangedInformGroup();
    }
    if (SizeFraction(height, mEditorScreenHeight, fraction)) {
        setHeightFraction(fraction);
        Q_EMIT HeightProperty()->valueChangedInformGroup();
    }
}

float cWidget::xFraction() const
{
    // Like every getter here, it reads the property once it exists and the stored field before
    // that.
    return mX != nullptr ? mX->FloatValue() : mStored.mX;
}

float cWidget::yFraction() const
{
    return mY != nullptr ? mY->FloatValue() : mStored.mY;
}

float cWidget::widthFraction() const
{
    return mWidth != nullptr ? mWidth->FloatValue() : mStored.mWidth;
}

float cWidget::heightFraction() const
{
    return mHeight != nullptr ? mHeight->FloatValue() : mStored.mHeight;
}

float cWidget::z() const
{
    return mZ != nullptr ? mZ->FloatValue() : mStored.mZ;
}

float cWidget::pixelAspect() const
{
    return mPixelAspect != nullptr ? mPixelAspect->FloatValue() : mStored.mPixelAspect;
}

bool cWidget::positionLocked() const
{
    return PositionLockValue() != 0;
}

void cWidget::setXFraction(float value)
{
    SetBaseFloat(mX, mStored.mX, value, &cWidget::xFractionChanged);
}

void cWidget::setYFraction(float value)
{
    SetBaseFloat(mY, mStored.mY, value, &cWidget::yFractionChanged);
}

void cWidget::setWidthFraction(float value)
{
    SetBaseFloat(mWidth, mStored.mWidth, value, &cWidget::widthFractionChanged);
}

void cWidget::setHeightFraction(float value)
{
    SetBaseFloat(mHeight, mStored.mHeight, value, &cWidget::heightFractionChanged);
}

void cWidget::SetZ(float value)
{
    SetBaseFloat(mZ, mStored.mZ, value, &cWidget::zChanged);
}

void cWidget::AppendPropertyOrGroup(cPropertyBase* item)
{
    if (item == nullptr)
        return;
    // An item without a parent is taken by the group's model, so it needs the tree now.
    if (mRootGroup != nullptr || item->parent() == nullptr) {
        RootGroup()->AppendPropertyOrGroup(item);
        return;
    }
    // An item already held early is not queued a second time.
    if (!HoldsEarly(item))
        EnterTree(*new cEarlyObject(item), false);
}

void cWidget::PrependPropertyOrGroup(cPropertyBase* item)
{
    if (item == nullptr)
        return;
    if (mRootGroup != nullptr || item->parent() == nullptr) {
        RootGroup()->PrependPropertyOrGroup(item);
        return;
    }
    if (!HoldsEarly(item))
        EnterTree(*new cEarlyObject(item), true);
}

void cWidget::ListInOrder(std::initializer_list<cWidgetTreeEntry*> entries)
{
    // Each listed item present in the root group is moved to the group's end in the order given.
    if (mRootGroup != nullptr) {
        // Every listed entry has its object once the tree is made; one never declared has none.
        for (cWidgetTreeEntry* entry : entries) {
            cPropertyBase* item = entry->TreeItem();
            if (item == nullptr || !mRootGroup->Contents().contains(item))
                continue;
            mRootGroup->RemovePropertyOrGroup(item);
            mRootGroup->AppendPropertyOrGroup(item);
        }
        return;
    }
    // One pass takes the named entries out of the list after the place group; those found go back
    // at its end in the order given. Thousands of widgets do this as a layout is read.
    Q_ASSERT(entries.size() <= 64);
    // found is a bitmask of positions in entries: bit i is set when entries[i] was taken out. For
    // entries {A, B} and a back list P, B, Q, the result is P, Q, B; A, never listed, is not
    // entered. The front list is left as it is.
    quint64 found = 0;
    // The tail is rebuilt during the pass as the last entry kept.
    mLastBackEntry = nullptr;
    for (cWidgetTreeEntry** link = &mBackEntries; *link != nullptr;) {
        const auto named = std::find(entries.begin(), entries.end(), *link);
        if (named != entries.end() && named - entries.begin() < 64) {
            found |= quint64(1) << (named - entries.begin());
            *link = std::exchange((*link)->mNextEntry, nullptr);
        } else {
            mLastBackEntry = *link;
            link = &(*link)->mNextEntry;
        }
    }
    int index = 0;
    for (cWidgetTreeEntry* entry : entries) {
        if ((found >> index++) & 1U)
            EnterTree(*entry, false);
    }
}

void cWidget::Unlist(cWidgetTreeEntry& entry)
{
    if (mRootGroup != nullptr) {
        if (cPropertyBase* item = entry.TreeItem())
            mRootGroup->RemovePropertyOrGroup(item);
        return;
    }
    LeaveTree(entry);
    // Clearing the link lets the entry be entered again later.
    entry.mNextEntry = nullptr;
}

QList<cProperty*> cWidget::AllProperties() const
{
    return RootGroup()->AllProperties();
}

void cWidget::ShiftGroupIndices(int offset)
{
    for (int& group : mLayoutGroups)
        group += offset;
}

int cWidget::MinimumLayoutGroup()
{
    // The first group in the list, or INT_MAX when there is none.
    return mLayoutGroups.isEmpty() ? INT_MAX : mLayoutGroups.first();
}

int cWidget::LayoutGroup() const
{
    return mLayoutGroups.isEmpty() ? -1 : mLayoutGroups.last();
}

int cWidget::LayoutSubgroup() const
{
    // The second-to-last group: for "3,7" this gives 3, while LayoutGroup gives 7.
    return mLayoutGroups.count() < 2 ? -1 : mLayoutGroups.at(mLayoutGroups.count() - 2);
}

void cWidget::AddToLayoutGroup(int group)
{
    mLayoutGroups.append(group);
    // inGroupChanged fires only when the list goes from empty to non-empty, or back in
    // RemoveFromLayoutGroup.
    if (mLayoutGroups.count() == 1)
        Q_EMIT inGroupChanged();
}

void cWidget::RemoveFromLayoutGroup()
{
    if (mLayoutGroups.isEmpty())
        return;
    mLayoutGroups.removeLast();
    if (mLayoutGroups.isEmpty())
        Q_EMIT inGroupChanged();
}

void cWidget::SetLayoutGroupString(const QString& text)
{
    mLayoutGroups.clear();
    if (text.isEmpty())
        return;
    // A part that is not a number reads as 0, so "2,,5" gives 2, 0, 5. Unlike AddToLayoutGroup, no
    // signal is emitted.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts)
        mLayoutGroups.append(part.toInt(nullptr, 10));
}

QString cWidget::LayoutGroupString() const
{
    QStringList parts;
    parts.reserve(mLayoutGroups.count());
    for (int group : mLayoutGroups)
        parts.append(QString::number(group));
    // The reverse of SetLayoutGroupString. No groups gives an empty string.
    return parts.join(QLatin1Char(','));
}

void cWidget::SetGroupRect(const QRectF& rect)
{
    if (rect == mGroupRect)
        return;
    mGroupRect = rect;
    Q_EMIT groupRectChanged();
}

void cWidget::SetComboPropertyIndex(
    const QString& code, const QList<QPair<QString, QString>>& table, cComboProperty* property)
{
    cCodeTable(table).SetCombo(code, property);
}

void cWidget::SetComboPropertyIndex(const QString& code, const QList<QString>& codes, cComboProperty* property)
{
    if (property == nullptr)
        return;
    // A code not in the list gives indexOf -1, which selects index 0.
    property->setIntValue(qMax(0, codes.indexOf(code)), false);
}

void cWidget::SetComboPropertyIndex(const QString& code, const QList<QString>& codes, cLazyCombo* property)
{
    if (property == nullptr)
        return;
    property->setIntValue(qMax(0, codes.indexOf(code)), false);
}

void cWidget::LoadFloatProperty(const QXmlStreamAttribute& attribute, cFloatProperty& property)
{
    bool ok = false;
    const float value = attribute.value().toFloat(&ok);
    // An unreadable or non-finite value is reported and leaves the property unchanged.
    if (!ok || !std::isfinite(value)) {
        ZU_ERR("Could not read float property");
        return;
    }
    property.setFloatValue(value);
}

cUnknownWidget::cUnknownWidget(int id, QObject* parent, const QString& type)
    : cWidget(id, parent)
    , mType(type)
{
}
