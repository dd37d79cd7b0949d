#include "Quendle/Runner/AttributeBoundDevice.h"

#include <cstring>

cAttributeBoundDevice::cAttributeBoundDevice(QIODevice& source, int maxAttributes)
    : mSource(source)
    , mMaxAttributes(maxAttributes)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 cAttributeBoundDevice::readData(char* data, qint64 maxSize)
{
    if (mExceeded)
        return -1;
    const qint64 read = mSource.read(data, maxSize);
    if (read <= 0)
        return read;
    const qint64 passed = Scan(data, read);
    mOffset += passed;
    if (passed < read) {
        mExceeded = true;
        // What came before the tag is handed on; the reader finds the document cut there.
        return passed > 0 ? passed : -1;
    }
    return read;
}

qint64 cAttributeBoundDevice::Scan(const char* data, qint64 size)
{
    qint64 at = 0;
    if (mUnitBytes == 0) {
        // A byte order mark, or the "<" of the declaration or root beside a zero byte, says UTF-16;
        // a document too short to tell is passed over byte by byte.
        const auto byte = [&](qint64 i) { return static_cast<unsigned char>(data[i]); };
        if (mOffset == 0 && size >= 2) {
            if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0x00 && byte(1) == '<')) {
                mUnitBytes = 2;
                mBigEndian = true;
            } else if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == '<' && byte(1) == 0x00)) {
                mUnitBytes = 2;
            }
        }
        if (mUnitBytes == 0)
            mUnitBytes = 1;
    }
    if (mUnitBytes == 1) {
        while (at < size) {
            // Most of a document is attribute values and text: jump to their ends.
            if (mState == eState::Value || mState == eState::Text || mState == eState::EndTag) {
                const char wanted = mState == eState::Value ? char(mQuote) : mState == eState::Text ? '<' : '>';
                const void* found = std::memchr(data + at, wanted, std::size_t(size - at));
                if (!found)
                    return size;
                at = static_cast<const char*>(found) - data;
            } else if (mState == eState::StartTag) {
                // Names and the spaces between them: only a quote or the tag's end matter.
                while (at < size && data[at] != '"' && data[at] != '\'' && data[at] != '>')
                    ++at;
                if (at == size)
                    return size;
            }
            if (!Step(char16_t(static_cast<unsigned char>(data[at]))))
                return at;
            ++at;
        }
        return size;
    }
    for (; at < size; ++at) {
        const int byte = static_cast<unsigned char>(data[at]);
        if (mPendingByte < 0) {
            mPendingByte = byte;
            continue;
        }
        const char16_t unit = mBigEndian ? char16_t((mPendingByte << 8) | byte) : char16_t((byte << 8) | mPendingByte);
        mPendingByte = -1;
        // Cut before the unit: its first byte may have gone with the last read, which stands.
        if (!Step(unit))
            return at > 0 ? at - 1 : 0;
    }
    return size;
}

bool cAttributeBoundDevice::Step(char16_t c)
{
    switch (mState) {
    case eState::Text:
        if (c == u'<')
            mState = eState::Open;
        break;
    case eState::Open:
        if (c == u'!') {
            mState = eState::Bang;
            mRun = 0;
        } else if (c == u'?') {
            mState = eState::Instruction;
            mRun = 0;
        } else if (c == u'/') {
            mState = eState::EndTag;
        } else {
            mState = eState::StartTag;
            mAttributes = 0;
        }
        break;
    case eState::Bang:
        if (c == u'-' && mRun == 0) {
            mRun = 1;
        } else if (c == u'-') {
            mState = eState::Comment;
            mAfterComment = eState::Text;
            mRun = 0;
        } else if (c == u'[') {
            mState = eState::CData;
            mRun = 0;
        } else {
            mState = eState::Declaration;
            mBracketDepth = 0;
            mRun = 0;
            return Step(c);
        }
        break;
    case eState::Comment:
        if (c == u'-') {
            ++mRun;
        } else {
            if (c == u'>' && mRun >= 2)
                mState = mAfterComment;
            mRun = 0;
        }
        break;
    case eState::CData:
        if (c == u']') {
            ++mRun;
        } else {
            if (c == u'>' && mRun >= 2)
                mState = eState::Text;
            mRun = 0;
        }
        break;
    case eState::Instruction:
        if (c == u'>' && mRun == 1)
            mState = eState::Text;
        mRun = c == u'?' ? 1 : 0;
        break;
    case eState::Declaration: {
        // "<!--" inside the internal subset opens a comment, whose quotes are no quotes.
        static const char16_t kCommentOpen[] = { u'<', u'!', u'-', u'-' };
        if (c == kCommentOpen[mRun]) {
            if (++mRun == 4) {
                mState = eState::Comment;
                mAfterComment = eState::Declaration;
                mRun = 0;
            }
            break;
        }
        mRun = c == u'<' ? 1 : 0;
        if (c == u'"' || c == u'\'') {
            mQuote = c;
            mState = eState::DeclarationQuote;
        } else if (c == u'[') {
            ++mBracketDepth;
        } else if (c == u']') {
            --mBracketDepth;
        } else if (c == u'>' && mBracketDepth <= 0) {
            mState = eState::Text;
        }
        break;
    }
    case eState::DeclarationQuote:
        if (c == mQuote)
            mState = eState::Declaration;
        break;
    case eState::StartTag:
        // Each attribute has one quoted value, and nothing else in a start tag is quoted.
        if (c == u'"' || c == u'\'') {
            if (++mAttributes > mMaxAttributes)
                return false;
            mQuote = c;
            mState = eState::Value;
        } else if (c == u'>') {
            mState = eState::Text;
        }
        break;
    case eState::Value:
        if (c == mQuote)
            mState = eState::StartTag;
        break;
    case eState::EndTag:
        if (c == u'>')
            mState = eState::Text;
        break;
    }
    return true;
}
