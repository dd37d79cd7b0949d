/*
 * Flattens one element of a stream reader into arrays and then replays them as a reader would.
 * Parse records each element in document order with its parent, the index past its descendants and
 * whether its end tag came; names are interned and attribute values are appended to one string. A
 * cursor of element index, end flag and error then walks those arrays, and reaching the end of an
 * element whose end tag never came becomes an error.
 */
#include "Quendle/Runner/ParsedLayout.h"

void cParsedLayout::Parse(QXmlStreamReader& reader, const std::atomic<bool>& cancelled)
{
    Clear();
    // The current element becomes index 0 with parent -1; the stack holds the indices of elements
    // still open.
    Add(reader, -1);
    std::vector<int> open { 0 };
    while (!open.empty() && !cancelled.load(std::memory_order_relaxed)) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement) {
            const int index = int(mElements.size());
            Add(reader, open.back());
            open.push_back(index);
        } else if (token == QXmlStreamReader::EndElement) {
            sElement& element = mElements[std::size_t(open.back())];
            // All its descendants are appended by now, so the size is the index past them: layout
            // 0 holding 1 and 2, with 2 holding 3, gives element 2 an end of 4.
            element.mEnd = int(mElements.size());
            element.mClosed = true;
            open.pop_back();
        }
    }
    // Elements still open when reading stopped end at the last element read but stay unclosed.
    for (const int index : open)
        mElements[std::size_t(index)].mEnd = int(mElements.size());
    Rewind();
}

void cParsedLayout::Add(QXmlStreamReader& reader, int parent)
{
    const QXmlStreamAttributes& attributes = reader.attributes();
    mElements.push_back({ NameIndex(reader.name()), int(mAttributeList.size()), attributes.size(), 0, parent, false });
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringRef value = attribute.value();
        // A value's offset is the buffer's length before it is appended.
        mAttributeList.push_back({ NameIndex(attribute.qualifiedName()), mValues.size(), value.size() });
        mValues.append(value);
    }
}

int cParsedLayout::NameIndex(const QStringRef& name)
{
    // Few names, mostly met in the same order again: looked for from the one after the last found.
    const std::size_t count = mNames.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Wraps round: with 5 names and the last one found at 3, the search tries 4, 0, 1, 2, 3;
        // with no names the loop does not run.
        const std::size_t at = (mLastName + i) % count;
        if (mNames[at] == name) {
            mLastName = at + 1;
            return int(at);
        }
    }
    mNames.push_back(name.toString());
    mNameStarts.push_back(name.size() - cLayoutAttribute::WithoutPrefix(name).size());
    mLastName = 0;
    return int(count);
}

void cParsedLayout::Rewind()
{
    mAt = 0;
    mAtEnd = false;
    // With no elements, for example after Clear, the reader reports an error from the start.
    mError = mElements.empty();
}

void cParsedLayout::Clear()
{
    mNames = {};
    mNameStarts = {};
    mValues = QString();
    mAttributeList = {};
    mElements = {};
    mLastName = 0;
    Rewind();
}

int cParsedLayout::AttributesAt(int& first) const
{
    if (mAtEnd || mError) {
        first = 0;
        return 0;
    }
    const sElement& element = mElements[std::size_t(mAt)];
    first = element.mFirstAttribute;
    return element.mAttributes;
}

cLayoutAttribute cParsedLayout::AttributeAt(int index) const
{
    const sAttribute& attribute = mAttributeList[std::size_t(index)];
    const QString& name = mNames[std::size_t(attribute.mName)];
    const int start = mNameStarts[std::size_t(attribute.mName)];
    // The refs point into the stored buffers, so they hold only until Clear or the next Parse.
    return cLayoutAttribute(QStringRef(&name), QStringRef(&name, start, name.size() - start),
        QStringRef(&mValues, attribute.mValue, attribute.mValueSize));
}

QStringRef cParsedLayout::name() const
{
    if (mError)
        return QStringRef();
    return QStringRef(&mNames[std::size_t(mElements[std::size_t(mAt)].mName)]);
}

bool cParsedLayout::readNextStartElement()
{
    if (mError)
        return false;
    const sElement& at = mElements[std::size_t(mAt)];
    if (!mAtEnd) {
        // Its first child, or its own end.
        if (mAt + 1 < at.mEnd) {
            ++mAt;
            return true;
        }
        return ToEnd(mAt);
    }
    // After an end tag: the next sibling, or the parent's end; nothing after the layout's own.
    if (at.mParent < 0)
        return false;
    const sElement& parent = mElements[std::size_t(at.mParent)];
    // The index past this element is its next sibling when it lies inside the parent; otherwise
    // the parent ends next.
    if (at.mEnd < parent.mEnd) {
        mAt = at.mEnd;
        mAtEnd = false;
        return true;
    }
    return ToEnd(at.mParent);
}

void cParsedLayout::skipCurrentElement()
{
    if (!mError && !mAtEnd)
        ToEnd(mAt);
}

void cParsedLayout::raiseError(const QString&)
{
    mError = true;
}

bool cParsedLayout::ToEnd(int index)
{
    if (!mElements[std::size_t(index)].mClosed) {
        mError = true;
        return false;
    }
    mAt = index;
    mAtEnd = true;
    // False even on success, as a stream reader's readNextStartElement returns at an end tag.
    return false;
}
