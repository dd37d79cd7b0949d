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
    , mImage(new cImageProperty(QStringLiteral("Image"), ImageHost(configuration), this))
    , mColour(new cColourProperty(QStringLiteral("Colour"), QColor(QStringLiteral("#D7D6D5")), this, true))
    , mOpacity(new cIntProperty(QStringLiteral("Opacity"), 100, this, 0, 100))
{
    AppendPropertyOrGroup(mImage);
    AppendPropertyOrGroup(mColour);
    AppendPropertyOrGroup(mOpacity);

    connect(mImage, &cProperty::valueChanged, this, &cImageWidget::imageIdentifierChanged);
    connect(mImage, &cProperty::valueChanged, this, &cImageWidget::SetPropertyVisibility);
    connect(mImage, &cImageProperty::ImageChanged, this, &cImageWidget::imageChanged);
    connect(mImage, &cImageProperty::ImageChanged, this, &cImageWidget::SetPropertyVisibility);
    connect(mColour, &cProperty::valueChanged, this, &cImageWidget::colourChanged);
    connect(mOpacity, &cProperty::valueChanged, this, &cImageWidget::opacityChanged);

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
        if (name == WidgetXml::kResourceId)
            mImage->setStringValue(ImageHost(*mConfiguration).MapResourceId(attribute.value().toString()));
        else if (name == WidgetXml::kColour)
            mColour->setStringValue(attribute.value().toString());
        else if (name == WidgetXml::kOpacity)
            SetHeld(*mOpacity, attribute.value().toInt(nullptr, 10));
    }
}

void cImageWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cWidget::WriteAttributes(writer);
    writer.writeAttribute(WidgetXml::kResourceId, imageIdentifier());
    writer.writeAttribute(WidgetXml::kColour, colour());
    writer.writeAttribute(WidgetXml::kOpacity, QString::number(mOpacity->IntValue()));
}

QStringList cImageWidget::ImageIdentifiers()
{
    return { imageIdentifier() };
}

void cImageWidget::ReplaceImageId(const QString& oldId, const QString& newId)
{
    if (imageIdentifier() == oldId)
        mImage->setStringValue(newId);
}

QString cImageWidget::imageIdentifier() const
{
    return mImage->stringValue();
}

QString cImageWidget::colour() const
{
    return mColour->stringValue();
}

float cImageWidget::opacity() const
{
    return float(mOpacity->IntValue()) * 0.01f;
}

void cImageWidget::SetPropertyVisibility()
{
    mColour->setVisible(ImageHost(*mConfiguration).isImageRecolourable(imageIdentifier()));
}
