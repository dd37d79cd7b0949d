#pragma once

#include <QIODevice>

#include <cstdint>

/// Hands on the bytes of an XML document read from another device, and ends it just before the
/// first start tag that carries more than `maxAttributes` attributes. Qt's reader compares every
/// attribute of a tag with every other before it hands the tag over, so one tag of 100,000
/// attributes holds it for minutes; this looks at the bytes only, at about the cost of a copy.
/// Comments, CDATA sections, processing instructions and the document type declaration are passed
/// over; UTF-16 documents are read by their code units. Read only, sequential; the source stays
/// open and is not owned.
class cAttributeBoundDevice : public QIODevice
{
public:
    cAttributeBoundDevice(QIODevice& source, int maxAttributes);

    /// A tag with more attributes than allowed was met: the document was cut before it.
    bool Exceeded() const { return mExceeded; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class eState : std::uint8_t {
        Text,
        Open,
        Bang,
        Comment,
        CData,
        Instruction,
        Declaration,
        DeclarationQuote,
        StartTag,
        Value,
        EndTag
    };

    /// Passes over `size` bytes; the count of those before a tag over the bound, or `size`.
    qint64 Scan(const char* data, qint64 size);
    /// Moves the state on by one character; false at the character that breaks the bound.
    bool Step(char16_t c);

    QIODevice& mSource;
    const int mMaxAttributes;
    bool mExceeded = false;

    /// 1 for byte-wide text, 2 for UTF-16; 0 until the first bytes tell.
    int mUnitBytes = 0;
    bool mBigEndian = false;
    /// The first byte of a code unit split between two reads.
    int mPendingByte = -1;
    /// How many bytes of the document were handed on before the current read.
    qint64 mOffset = 0;

    eState mState = eState::Text;
    /// What a comment goes back to: the text or the declaration it lies in.
    eState mAfterComment = eState::Text;
    char16_t mQuote = 0;
    /// Dashes, brackets or a question mark just before, as the end markers need them.
    int mRun = 0;
    int mBracketDepth = 0;
    int mAttributes = 0;
};
