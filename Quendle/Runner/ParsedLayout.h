#pragma once

#include "Quendle/Widgets/Base/LayoutReader.h"

#include <QString>
#include <QXmlStreamReader>

#include <atomic>
#include <vector>

/// One `Layout` element of a configuration, parsed once on the reading thread: each element it
/// holds with its name and attributes (shared with the text the stream reader parsed, not copied
/// again), in document order. The GUI thread then reads it through `cLayoutReader` as it would
/// read the element from a stream reader, without parsing anything a second time. A layout cut
/// where the document goes bad reads up to there and then reports an error, as a stream reader
/// that meets the end of its data does.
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
    /// While set, the layout shows no child: its own attributes are read alone, and its widgets
    /// then one by one from where it stands.
    void SetHeaderOnly(bool headerOnly) { mHeaderOnly = headerOnly; }

    QXmlStreamAttributes attributes() const override;
    QStringRef name() const override;
    bool readNextStartElement() override;
    void skipCurrentElement() override;
    void raiseError(const QString& message) override;
    bool hasError() const override { return mError; }

private:
    struct sElement {
        QString mName;
        QXmlStreamAttributes mAttributes;
        /// The index past its last descendant.
        int mEnd;
        /// -1 for the layout itself.
        int mParent;
        /// Its end tag was read: the document did not go bad inside it.
        bool mClosed;
    };
    /// Steps onto the end of element `index`; an element whose end never came is an error.
    bool ToEnd(int index);

    std::vector<sElement> mElements;
    int mAt = 0;
    /// On the end tag of `mAt`, not on its start.
    bool mAtEnd = false;
    bool mError = false;
    bool mHeaderOnly = false;
};
