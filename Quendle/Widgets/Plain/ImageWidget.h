#pragma once

#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/Base/Widget.h"

class cColourProperty;
class cImageProperty;
class cIntProperty;

/// Shows an image of the configuration (or a built-in one), tinted with its colour when the
/// configuration calls the image recolourable. Not bound to a unit. Its editor properties are plain
/// values until asked for (`cLazyPropertyBase`). GUI thread only.
class cImageWidget : public cWidget
{
    Q_OBJECT
    Q_PROPERTY(QString imageIdentifier READ imageIdentifier NOTIFY imageIdentifierChanged)
    Q_PROPERTY(QString colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(float opacity READ opacity NOTIFY opacityChanged)

public:
    cImageWidget(int id, QObject* parent, const cConfigBase& configuration);

    static const QString& TypeKey();

    QString Type() const override { return TypeKey(); }
    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    QStringList ImageIdentifiers() override;
    void ReplaceImageId(const QString& oldId, const QString& newId) override;

    QString imageIdentifier() const;
    QString colour() const;
    /// Opacity in percent as a fraction: 100 is 1.0.
    float opacity() const;

    // Each made on first use.
    cImageProperty* ImageProperty() const { return Lazy(mImage).Object(); }
    cColourProperty* ColourProperty() const { return Lazy(mColour).Object(); }
    cIntProperty* OpacityProperty() const { return Lazy(mOpacity).Object(); }

Q_SIGNALS:
    void imageIdentifierChanged();
    /// The image behind the id changed (the view asks the image provider again).
    void imageChanged();
    void colourChanged();
    void opacityChanged();

private Q_SLOTS:
    void SetPropertyVisibility();

private:
    // The Image property's reactions: its id, then the image behind it; each then the visibility.
    void ImageIdentifierSet();
    void ImageResourceChanged();

    const cConfigBase* mConfiguration;
    cLazyImage mImage;
    cLazyColour mColour;
    cLazyInt mOpacity;
};
