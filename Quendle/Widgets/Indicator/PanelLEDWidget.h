#pragma once

#include "Quendle/Widgets/Indicator/LEDWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/LEDWidgetVespril.h"

#include <QColor>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

/// The LED bar of the panel PC the runner runs on, as a layout widget: an LED of the family whose
/// lit and dark colours are two of eight colour names, lit either always or as the LED's function
/// says. It draws nothing in the runner; whoever drives the bar follows `alwaysOn`, `value` and the
/// two colour codes. Both families' classes share this part; each adds its meta-object.
template <class tLeaf> class cZUNetPanelLEDWidget : public tLeaf
{
public:
    using tCodeTable = cCodeTable;

    static const tCodeTable& ModeIndexToCodes()
    {
        static const tCodeTable modes {
            { QStringLiteral("Always On"), QStringLiteral("always") },
            { QStringLiteral("Mixer Controlled"), QStringLiteral("mixer_controlled") },
        };
        return modes;
    }
    /// The last row is the dark state.
    static const tCodeTable& ColourIndexToCodes()
    {
        static const tCodeTable colours {
            { QStringLiteral("Red"), QStringLiteral("red") },
            { QStringLiteral("Green"), QStringLiteral("green") },
            { QStringLiteral("Yellow"), QStringLiteral("yellow") },
            { QStringLiteral("Blue"), QStringLiteral("blue") },
            { QStringLiteral("Purple"), QStringLiteral("purple") },
            { QStringLiteral("Cyan"), QStringLiteral("cyan") },
            { QStringLiteral("White"), QStringLiteral("white") },
            { QStringLiteral("Off"), QStringLiteral("darkgrey") },
        };
        return colours;
    }
    static constexpr int OFF_COLOUR_INDEX = 7;

    using tLeaf::tLeaf;

    bool alwaysOn() const { return ModeIndexToCodes().CodeOf(&mMode) == QLatin1String("always"); }
    QString onComboColour() const { return ColourIndexToCodes().CodeOf(&mOnComboColour); }
    QString offComboColour() const { return ColourIndexToCodes().CodeOf(&mOffComboColour); }
    /// Lit as the bar is: always, or as the LED is.
    bool PanelLit() const { return alwaysOn() || this->value(); }

    void Init() override
    {
        static const QStringList colours = ColourIndexToCodes().Labels();
        static const QStringList modes = ModeIndexToCodes().Labels();
        mOnComboColour.Declare(*this, "On Colour", 0, colours);
        mOffComboColour.Declare(*this, "Off Colour", OFF_COLOUR_INDEX, colours);
        mMode.Declare(*this, "Mode", 0, modes);
        mOnComboColour.Connect(&cZUNetPanelLEDWidget::UpdateColourValues);
        mOffComboColour.Connect(&cZUNetPanelLEDWidget::UpdateColourValues);
        mMode.Connect(&cZUNetPanelLEDWidget::ModeChanged);
        tLeaf::Init();
    }

    void LoadAttributes(const cLayoutReader& reader) override
    {
        tLeaf::LoadAttributes(reader);
        const cLayoutAttributes attributes = reader.attributes();
        for (const cLayoutAttribute& attribute : attributes) {
            const QStringRef name = attribute.name();
            if (name == QLatin1String("mode"))
                ModeIndexToCodes().SetCombo(attribute.value().toString(), &mMode);
            else if (name == QLatin1String("comboColour"))
                ColourIndexToCodes().SetCombo(attribute.value().toString(), &mOnComboColour);
            else if (name == QLatin1String("comboColourOff"))
                ColourIndexToCodes().SetCombo(attribute.value().toString(), &mOffComboColour);
        }
    }

    void WriteAttributes(QXmlStreamWriter& writer) const override
    {
        tLeaf::WriteAttributes(writer);
        writer.writeAttribute(QStringLiteral("mode"), ModeIndexToCodes().CodeOf(&mMode));
        writer.writeAttribute(QStringLiteral("comboColour"), onComboColour());
        writer.writeAttribute(QStringLiteral("comboColourOff"), offComboColour());
    }

    void SetPropertyVisibility() override
    {
        tLeaf::SetPropertyVisibility();
        // Init's first steps call this before the combos and the LED's own properties exist.
        for (cLazyPropertyBase* property : std::initializer_list<cLazyPropertyBase*> { &this->mText, &this->mFont,
                 &this->mTextColour, &this->mOnColour, &this->mOffColour, &this->mOffImage, &this->mOnImage }) {
            property->setVisible(false);
        }
        if (!mMode)
            return;
        const bool mixer = !alwaysOn();
        mOffComboColour.setVisible(mixer);
        if (this->mFunction)
            this->mFunction.setVisible(mixer);
        if (mixer)
            return;
        for (cLazyPropertyBase* property : std::initializer_list<cLazyPropertyBase*> { &this->mChannelType,
                 &this->mChannelNumber, &this->mDestChannelType, &this->mDestChannelNumber, &this->mPAFLNumber,
                 &this->mMuteGroup, &this->mAMMNumber, &this->mFxUnit, &this->mLeftRightSource,
                 &this->mGlobalLocalSource, &this->mSceneNumber }) {
            if (*property)
                property->setVisible(false);
        }
    }

    /// The base's colours follow the combos, as the colour names' SVG colours.
    void UpdateColourValues()
    {
        this->mOnColour.setStringValue(QColor(onComboColour()).name());
        this->mOffColour.setStringValue(QColor(offComboColour()).name());
        ComboColoursChanged();
    }

protected:
    /// The leaf emits `onComboColourChanged` and `offComboColourChanged`.
    virtual void ComboColoursChanged() = 0;
    /// The leaf emits `modeChanged`.
    virtual void ModeSignal() = 0;

    cLazyCombo mOnComboColour;
    cLazyCombo mOffComboColour;
    cLazyCombo mMode;

private:
    void ModeChanged()
    {
        SetPropertyVisibility();
        ModeSignal();
    }
};

/// The panel LED of the large family (type key "zunet_panel_led").
class cZUNetPanelLEDWidgetTarvo : public cZUNetPanelLEDWidget<cZUNetLEDWidgetTarvo>
{
    Q_OBJECT
    Q_PROPERTY(bool alwaysOn READ alwaysOn NOTIFY modeChanged)
    Q_PROPERTY(QString onComboColour READ onComboColour NOTIFY onComboColourChanged)
    Q_PROPERTY(QString offComboColour READ offComboColour NOTIFY offComboColourChanged)

public:
    using cZUNetPanelLEDWidget::cZUNetPanelLEDWidget;

    static const QString& TypeKey();
    QString Type() const override { return TypeKey(); }

Q_SIGNALS:
    void modeChanged();
    void onComboColourChanged();
    void offComboColourChanged();

protected:
    void ComboColoursChanged() override;
    void ModeSignal() override { Q_EMIT modeChanged(); }
};

/// The panel LED of the second family (type key "vsp_zunet_panel_led").
class cZUNetPanelLEDWidgetVespril : public cZUNetPanelLEDWidget<cZUNetLEDWidgetVespril>
{
    Q_OBJECT
    Q_PROPERTY(bool alwaysOn READ alwaysOn NOTIFY modeChanged)
    Q_PROPERTY(QString onComboColour READ onComboColour NOTIFY onComboColourChanged)
    Q_PROPERTY(QString offComboColour READ offComboColour NOTIFY offComboColourChanged)

public:
    using cZUNetPanelLEDWidget::cZUNetPanelLEDWidget;

    static const QString& TypeKey();
    QString Type() const override { return TypeKey(); }

Q_SIGNALS:
    void modeChanged();
    void onComboColourChanged();
    void offComboColourChanged();

protected:
    void ComboColoursChanged() override;
    void ModeSignal() override { Q_EMIT modeChanged(); }
};
