#pragma once

#include "Quendle/Widgets/Base/LayoutReader.h"

#include <QString>
#include <QXmlStreamReader>

#include <atomic>
#include <vector>

/// One `Layout` element of a configuration, parsed once on the reading thread: each element it
/// holds with its name and attributes, in document order, their texts in one buffer (a reading
/// thread's many small allocations, freed on another thread, cost far more than the parse). The GUI thread then reads
/// it through `cLayoutReader` as it would read the element from a stream reader, without parsing anything a second
/// time. A layout cut where the document goes bad reads up to there and then reports an error, as a stream reader that
/// meets the end of its data does.
class cParsedLayout : public cParsedElements
{
public:
    /// Keeps the element the reader stands on with all it holds; the reader is left after its end
    /// tag, or where the document goes bad, or where `cancelled` was seen.
    void Parse(QXmlStreamReader& reader, const std::atomic<bool>& cancelled);
    /// Stands on the start of the layout again, with no error.
    void Rewind();
    /// Forgets all it holds.
    void Clear();

    int AttributesAt(int& first) const override;
    cLayoutAttribute AttributeAt(int index) const override;
    QStringRef name() const override;
    bool readNextStartElement() override;
    void skipCurrentElement() override;
    void raiseError(const QString& message) override;
    bool hasError() const override { return mError; }

private:
    struct sElement {
        int mName;
        int mFirstAttribute;
        int mAttributes;
        /// The index past its last descendant.
        int mEnd;
        /// -1 for the layout itself.
        int mParent;
        /// Its end tag was read: the document did not go bad inside it.
        bool mClosed;
    };
    struct sAttribute {
        int mName;
        int mValue;
        int mValueSize;
    };
    /// Steps onto the end of element `index`; an element whose end never came is an error.
    bool ToEnd(int index);
    /// The element the reader stands on, added.
    void Add(QXmlStreamReader& reader, int parent);
    /// The index of `name` among the names, added when new.
    int NameIndex(const QStringRef& name);

    /// Element and attribute names, each once: a layout repeats a few dozen.
    std::vector<QString> mNames;
    /// Where each name goes on after its prefix (0 for a name without one).
    std::vector<int> mNameStarts;
    /// Every attribute value, one after the other.
    QString mValues;
    std::vector<sAttribute> mAttributeList;
    std::vector<sElement> mElements;
    int mAt = 0;
    /// On the end tag of `mAt`, not on its start.
    bool mAtEnd = false;
    bool mError = false;
    std::size_t mLastName = 0;
};
