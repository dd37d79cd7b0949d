#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

#include <iterator>

class cParsedElements;

/// One attribute of an element as a layout reader hands it over: views of its name and value, valid
/// while the attributes they came from are held (and, for parsed elements, while those are kept).
class cLayoutAttribute
{
public:
    cLayoutAttribute(const QStringRef& qualifiedName, const QStringRef& value)
        : mQualifiedName(qualifiedName)
        , mName(WithoutPrefix(qualifiedName))
        , mValue(value)
    {
    }
    /// With the name without its prefix found before: every widget class compares it again.
    cLayoutAttribute(const QStringRef& qualifiedName, const QStringRef& name, const QStringRef& value)
        : mQualifiedName(qualifiedName)
        , mName(name)
        , mValue(value)
    {
    }

    /// The name without a prefix, as a stream reader's attribute gives it.
    QStringRef name() const { return mName; }
    QStringRef qualifiedName() const { return mQualifiedName; }
    QStringRef value() const { return mValue; }

    static QStringRef WithoutPrefix(const QStringRef& qualifiedName)
    {
        const int colon = qualifiedName.indexOf(QLatin1Char(':'));
        return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
    }

private:
    QStringRef mQualifiedName;
    QStringRef mName;
    QStringRef mValue;
};

/// A layout's elements parsed before, read again one by one as a Qt stream reader reads them
/// (`cLayoutReader`). The runner's configuration reader parses a download once, off the GUI
/// thread, and the GUI thread makes the widgets from what it kept.
class cParsedElements
{
public:
    /// Where the attributes of the element read now are among all: the first, and how many (0 on an
    /// end tag or after an error).
    virtual int AttributesAt(int& first) const = 0;
    /// The attribute at `index` among all, from `AttributesAt`; valid while the elements are kept.
    virtual cLayoutAttribute AttributeAt(int index) const = 0;
    virtual QStringRef name() const = 0;
    virtual bool readNextStartElement() = 0;
    virtual void skipCurrentElement() = 0;
    virtual void raiseError(const QString& message) = 0;
    virtual bool hasError() const = 0;

protected:
    ~cParsedElements() = default;
};

/// The attributes of one element as a layout reader hands them over: walked as a stream reader's
/// attributes are, and looked up by name, but over elements parsed before nothing is copied: each
/// attribute is a view of what the parse kept.
class cLayoutAttributes
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = cLayoutAttribute;
        using difference_type = int;
        using pointer = void;
        using reference = cLayoutAttribute;

        const_iterator(const cLayoutAttributes* attributes, int index)
            : mAttributes(attributes)
            , mIndex(index)
        {
        }
        cLayoutAttribute operator*() const { return mAttributes->at(mIndex); }
        const_iterator& operator++()
        {
            ++mIndex;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return mIndex == other.mIndex; }
        bool operator!=(const const_iterator& other) const { return mIndex != other.mIndex; }

    private:
        const cLayoutAttributes* mAttributes;
        int mIndex;
    };

    cLayoutAttributes() = default;
    explicit cLayoutAttributes(const QXmlStreamAttributes& attributes)
        : mStream(attributes)
        , mCount(attributes.size())
    {
    }
    explicit cLayoutAttributes(const cParsedElements& parsed)
        : mParsed(&parsed)
        , mCount(parsed.AttributesAt(mFirst))
    {
    }

    int size() const { return mCount; }
    bool isEmpty() const { return mCount == 0; }
    cLayoutAttribute at(int index) const
    {
        if (mParsed)
            return mParsed->AttributeAt(mFirst + index);
        const QXmlStreamAttribute& attribute = mStream.at(index);
        return cLayoutAttribute(attribute.qualifiedName(), attribute.name(), attribute.value());
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, mCount); }

    /// The value of the attribute of that name (with its prefix, if any); empty when there is none.
    QStringRef value(QLatin1String qualifiedName) const { return Find(qualifiedName); }
    QStringRef value(const QString& qualifiedName) const { return Find(qualifiedName); }
    bool hasAttribute(QLatin1String qualifiedName) const { return IndexOf(qualifiedName) >= 0; }
    bool hasAttribute(const QString& qualifiedName) const { return IndexOf(qualifiedName) >= 0; }

private:
    template <typename tName> int IndexOf(const tName& qualifiedName) const
    {
        for (int i = 0; i < mCount; ++i) {
            if (at(i).qualifiedName() == qualifiedName)
                return i;
        }
        return -1;
    }
    template <typename tName> QStringRef Find(const tName& qualifiedName) const
    {
        const int index = IndexOf(qualifiedName);
        return index < 0 ? QStringRef() : at(index).value();
    }

    /// Over a stream reader: its attributes as it handed them over, which the views point into.
    QXmlStreamAttributes mStream;
    const cParsedElements* mParsed = nullptr;
    int mFirst = 0;
    int mCount = 0;
};

/// What a widget, a container and the factory read a `Widget` element through: a Qt stream reader
/// standing on it, or elements parsed before. The calls are the stream reader's own, with its
/// meaning, but for the attributes, which come as views (`cLayoutAttributes`); a stream reader
/// converts to it where one is handed over.
class cLayoutReader
{
public:
    // Implicit both: whoever holds a stream reader or parsed elements hands it on as it is.
    cLayoutReader(QXmlStreamReader& reader)
        : mXml(&reader)
    {
    }
    cLayoutReader(cParsedElements& parsed)
        : mParsed(&parsed)
    {
    }

    /// Const, so that a loop over it never copies what it views.
    const cLayoutAttributes attributes() const
    {
        return mXml ? cLayoutAttributes(mXml->attributes()) : cLayoutAttributes(*mParsed);
    }
    QStringRef name() const { return mXml ? mXml->name() : mParsed->name(); }
    bool readNextStartElement() const { return mXml ? mXml->readNextStartElement() : mParsed->readNextStartElement(); }
    void skipCurrentElement() const
    {
        if (mXml)
            mXml->skipCurrentElement();
        else
            mParsed->skipCurrentElement();
    }
    void raiseError(const QString& message) const
    {
        if (mXml)
            mXml->raiseError(message);
        else
            mParsed->raiseError(message);
    }
    bool hasError() const { return mXml ? mXml->hasError() : mParsed->hasError(); }

private:
    QXmlStreamReader* mXml = nullptr;
    cParsedElements* mParsed = nullptr;
};
