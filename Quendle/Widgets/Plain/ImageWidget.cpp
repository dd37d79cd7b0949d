/*
 * Implements the image widget. The constructor declares three lazy properties (image, tint colour
 * and opacity in percent) and connects each one's changes to the widget's QML notify signals.
 * Layout attributes are read into these properties and written back out of them. The Colour
 * property is shown in the editor only while the configuration reports the current image as
 * recolourable, and this is checked again whenever the image id or the image behind it changes.
 */
#include "Quendle/Widgets/Plain/ImageWidget.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/Base/WidgetHelpers.h"
#include "Quendle/Widgets/WidgetXmlNames.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

cImageWidget::cImageWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cWidget(id, parent)
    , mConfiguration(&configuration)
{
    mImage.Declare(*this, "Image", ImageHost(configuration));
    mColour.Declare(*this, "Colour", QColor(0xD7, 0xD6, 0xD5));
    // Default 100 in a 0 to 100 range; opacity() divides by 100, so 50 is handed to QML as 0.5.
    mOpacity.Declare(*this, "Opacity", 100, 0, 100);

    mImage.Connect(&cImageWidget::ImageIdentifierSet);
    mImage.ConnectImage(&cImageWidget::ImageResourceChanged);
    mColour.Connect(&cImageWidget::colourChanged);
    mOpacity.Connect(&cImageWidget::opacityChanged);

    // Sets Colour's visibility for the initial image before any layout is loaded.
    SetPropertyVisibility();
}

const QString& cImageWidget::TypeKey()
{
    static const QString type = QStringLiteral("image");
    return type;
}

void cImageWidget::LoadAttributes(const cLayoutReader& reader)
{
    cWidget::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        // The layout's resource id goes through the host's MapResourceId first, so the stored
        // identifier can differ from the attribute text.
        if (name == WidgetXml::kResourceId)
            mImage.setStringValue(ImageHost(*mConfiguration).MapResourceId(attribute.value().toString()));
        else if (name == WidgetXml::kColour)
            mColour.setStringValue(attribute.value().toString());
        else if (name == WidgetXml::kOpacity)
            mOpacity.SetIntValue(attribute.value().toInt(nullptr, 10));
    }
}

void cImageWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cWidget::WriteAttributes(writer);
    // Writes the stored, already mapped identifier, not the text that was read.
    writer.writeAttribute(WidgetXml::kResourceId, imageIdentifier());
    writer.writeAttribute(WidgetXml::kColour, colour());
    writer.writeAttribute(WidgetXml::kOpacity, QString::number(mOpacity.IntValue()));
}

QStringList cImageWidget::ImageIdentifiers()
{
    return { imageIdentifier() };
}

void cImageWidget::ReplaceImageId(const QString& oldId, const QString& newId)
{
    // Only an exact match of the current id is replaced; any other id leaves the widget unchanged.
    if (imageIdentifier() == oldId)
        mImage.setStringValue(newId);
}

QString cImageWidget::imageIdentifier() const
{
    return mImage.stringValue();
}

QString cImageWidget::colour() const
{
    return mColour.stringValue();
}

float cImageWidget::opacity() const
{
    return float(mOpacity.IntValue()) * 0.01f;
}

void cImageWidget::ImageIdentifierSet()
{
    Q_EMIT imageIdentifierChanged();
    SetPropertyVisibility();
}

void cImageWidget::ImageResourceChanged()
{
    Q_EMIT imageChanged();
    SetPropertyVisibility();
}

void cImageWidget::SetPropertyVisibility()
{
    // A fresh host is built from the configuration on each call.
    mColour.setVisible(ImageHost(*mConfiguration).isImageRecolourable(imageIdentifier()));
}
