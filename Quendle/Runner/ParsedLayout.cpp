#include "Quendle/Runner/ParsedLayout.h"

namespace
{
/// The names a layout is made of share one text each instead of one per element.
QString NameOf(const QStringRef& name)
{
    static const QString kWidget = QStringLiteral("Widget");
    static const QString kTab = QStringLiteral("Tab");
    static const QString kLayout = QStringLiteral("Layout");
    if (name == kWidget)
        return kWidget;
    if (name == kTab)
        return kTab;
    if (name == kLayout)
        return kLayout;
    return name.toString();
}
} // namespace

void cParsedLayout::Parse(QXmlStreamReader& reader, const std::atomic<bool>& cancelled)
{
    Clear();
    // The attributes are kept as the reader hands them over: they share its text, which the reader
    // leaves to them as it goes on.
    mElements.push_back({ NameOf(reader.name()), reader.attributes(), 0, -1, false });
    std::vector<int> open { 0 };
    while (!open.empty() && !cancelled.load(std::memory_order_relaxed)) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement) {
            const int index = int(mElements.size());
            mElements.push_back({ NameOf(reader.name()), reader.attributes(), 0, open.back(), false });
            open.push_back(index);
        } else if (token == QXmlStreamReader::EndElement) {
            sElement& element = mElements[std::size_t(open.back())];
            element.mEnd = int(mElements.size());
            element.mClosed = true;
            open.pop_back();
        }
    }
    for (const int index : open)
        mElements[std::size_t(index)].mEnd = int(mElements.size());
    Rewind();
}

void cParsedLayout::Rewind()
{
    mAt = 0;
    mAtEnd = false;
    mError = mElements.empty();
}

void cParsedLayout::Clear()
{
    mElements.clear();
    mElements.shrink_to_fit();
    Rewind();
}

QXmlStreamAttributes cParsedLayout::attributes() const
{
    if (mAtEnd || mError)
        return QXmlStreamAttributes();
    return mElements[std::size_t(mAt)].mAttributes;
}

QStringRef cParsedLayout::name() const
{
    if (mError)
        return QStringRef();
    return QStringRef(&mElements[std::size_t(mAt)].mName);
}

bool cParsedLayout::readNextStartElement()
{
    if (mError)
        return false;
    const sElement& at = mElements[std::size_t(mAt)];
    if (!mAtEnd) {
        if (mHeaderOnly && mAt == 0)
            return false;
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
    return false;
}
