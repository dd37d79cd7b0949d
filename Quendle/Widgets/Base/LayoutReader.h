#pragma once

#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

/// A layout's elements parsed before, read again one by one as a Qt stream reader reads them
/// (`cLayoutReader`). The runner's configuration reader parses a download once, off the GUI
/// thread, and the GUI thread makes the widgets from what it kept.
class cParsedElements
{
public:
    virtual QXmlStreamAttributes attributes() const = 0;
    virtual QStringRef name() const = 0;
    virtual bool readNextStartElement() = 0;
    virtual void skipCurrentElement() = 0;
    virtual void raiseError(const QString& message) = 0;
    virtual bool hasError() const = 0;

protected:
    ~cParsedElements() = default;
};

/// What a widget, a container and the factory read a `Widget` element through: a Qt stream reader
/// standing on it, or elements parsed before. The calls are the stream reader's own, with its
/// meaning; a stream reader converts to it where one is handed over.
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

    /// Const, so that a loop over it never copies the attributes to detach them.
    const QXmlStreamAttributes attributes() const { return mXml ? mXml->attributes() : mParsed->attributes(); }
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
