/*
 * Declares the rectangle widget. QML reads six read-only properties, each with a notify signal
 * that is raised when the matching lazy property changes. The editor reaches the same values
 * through the Property accessors. SetPropertyVisibility shows either Colour or the gradient group,
 * depending on Colour Mode.
 */
#pragma once

#include "Quendle/Widgets/Base/LazyProperty.h"
#include "Quendle/Widgets/Base/Widget.h"

class cColourProperty;
class cComboProperty;
class cSizeFractionProperty;

/// A solid or gradient rectangle with rounded corners. Not bound to a unit. Its editor properties
/// are plain values until asked for (`cLazyPropertyBase`). GUI thread only.
class cRectangleWidget : public cWidget
{
    Q_OBJECT
    Q_PROPERTY(QString colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(float cornerRadius READ cornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool useGradient READ useGradient NOTIFY useGradientChanged)
    Q_PROPERTY(bool gradientTopToBottom READ gradientTopToBottom NOTIFY gradientTopToBottomChanged)
    Q_PROPERTY(QString gradientColourStart READ gradientColourStart NOTIFY gradientColourStartChanged)
    Q_PROPERTY(QString gradientColourEnd READ gradientColourEnd NOTIFY gradientColourEndChanged)

public:
    // Declares all six properties with their defaults and applies the visibility rule once.
    cRectangleWidget(int id, QObject* parent);

    static const QString& TypeKey();

    QString Type() const override { return TypeKey(); }
    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;

    QString colour() const;
    // A fraction of the size, kept within the 0 to 1 range declared for Radius.
    float cornerRadius() const;
    // True when the Colour Mode index is anything but 0.
    bool useGradient() const;
    // True only when the Gradient Style index is 0.
    bool gradientTopToBottom() const;
    QString gradientColourStart() const;
    QString gradientColourEnd() const;

    // Each made on first use.
    cColourProperty* ColourProperty() const { return Lazy(mColour).Object(); }
    cSizeFractionProperty* RadiusProperty() const { return Lazy(mRadius).Object(); }
    cComboProperty* ColourModeProperty() const { return Lazy(mColourMode).Object(); }
    cComboProperty* GradientStyleProperty() const { return Lazy(mGradientStyle).Object(); }
    cColourProperty* GradientStartProperty() const { return Lazy(mGradientStart).Object(); }
    cColourProperty* GradientEndProperty() const { return Lazy(mGradientEnd).Object(); }

public Q_SLOTS:
    // Public, so the rule can also be rerun from outside the widget's own reactions.
    void SetPropertyVisibility();

Q_SIGNALS:
    void colourChanged();
    void cornerRadiusChanged();
    void useGradientChanged();
    void gradientTopToBottomChanged();
    void gradientColourStartChanged();
    void gradientColourEndChanged();

private:
    /// Colour Mode's reaction: the notify signal, then the visibility rule.
    void ColourModeChanged();

    cLazyColour mColour;
    cLazySizeFraction mRadius;
    // Index 0 is solid and 1 is gradient, in the order of the editor's labels.
    cLazyCombo mColourMode;
    // Index 0 is top-to-bottom and 1 is left-to-right.
    cLazyCombo mGradientStyle;
    cLazyColour mGradientStart;
    cLazyColour mGradientEnd;
};
