#pragma once

#include "Quendle/Drivers/DriverBase.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"

#include "ZUNet/Core/ZUNetTypes.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <list>
#include <string>
#include <vector>

class cZUNetBooleanSwitchDriver;
class cZUNetUWORDDriver;

/// Base of the on/off widgets bound to a mixing unit (buttons and LEDs): their shared editor
/// properties, the request key built from the selected function and channel numbers, the drivers
/// that carry the on/off state (and a scene or tap-tempo word), their links, and one boolean
/// `value` for QML.
///
/// The leaf declares, in its constructor or `Init`: `mFunction` with `mFunctionCodes` (position i
/// of the combo is code i), `mChannelType` and `mDestChannelType` (combos over the labels of
/// `GetChannelTypeIndexToCodes()` and `GetDestChannelTypeIndexToCodes()`), `mPAFLNumber` and
/// `mSceneNumber`; then it calls `ConnectSignalsAndSlots()` and connects its Function property to
/// `PropertyFunctionChanged`. Any of them may be missing: this base then leaves that part out.
/// The properties are lazy (`cLazyPropertyBase`): the base reads and writes them with `.`, and
/// their objects are made only when the editor's tree or a caller (`->`) wants them.
class cZUNetControlWidgetBase : public cZUNetWidget, private cDriverListener
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString textFont READ textFont NOTIFY textFontChanged)
    Q_PROPERTY(QString textColour READ textColour NOTIFY textColourChanged)
    Q_PROPERTY(QString onColour READ onColour NOTIFY onColourChanged)
    Q_PROPERTY(QString offColour READ offColour NOTIFY offColourChanged)
    Q_PROPERTY(QString imageOffIdentifier READ imageOffIdentifier NOTIFY imageOffIdentifierChanged)
    Q_PROPERTY(QString imageOnIdentifier READ imageOnIdentifier NOTIFY imageOnIdentifierChanged)
    Q_PROPERTY(float value READ value NOTIFY valueChanged)
    Q_PROPERTY(float cornerRadius READ cornerRadius NOTIFY cornerRadiusChanged)

public:
    cZUNetControlWidgetBase(int id, QObject* parent, const cConfigBase& configuration);
    ~cZUNetControlWidgetBase() override;

    // Virtual operations added after those of cZUNetWidget, in this order.
    /// On or off as shown; false while the driver it needs does not exist.
    virtual bool value() const;
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;
    virtual void SetPropertyVisibility();
    virtual void CreateDriver();
    virtual void SetButtonType();
    virtual void GetObjectNamesAndParametersString(std::string& key);
    virtual void CreateAssignments(bool bidirect);
    virtual void ConnectSignalsAndSlots();
    virtual tCodeTable GetChannelTypeIndexToCodes() const = 0;
    virtual tCodeTable GetDestChannelTypeIndexToCodes() const { return GetChannelTypeIndexToCodes(); }

    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    /// Requests the names for the current key, then makes new drivers.
    void SetOnline() override;
    /// Removes every link the answer made, then goes off line.
    void SetOffline() override;
    QStringList ImageIdentifiers() override;
    void ReplaceImageId(const QString& oldId, const QString& newId) override;

    QString text() const;
    QString textFont() const;
    QString textColour() const;
    QString onColour() const;
    QString offColour() const;
    QString imageOffIdentifier() const;
    QString imageOnIdentifier() const;
    float cornerRadius() const;

    void SetOffColour(const QString& colour);
    /// The selected Function's code; empty when the index is outside the code list.
    QString FunctionCode() const;
    cZUNetBooleanSwitchDriver* SwitchDriver() const { return mSwitchDriver; }
    cZUNetUWORDDriver* UWORDDriver() const { return mUWORDDriver; }

    /// What one function code does on the on/off widgets, one row a function: its request key after
    /// the code (in order; the editor shows the properties of these parts and hides the others) and
    /// the pattern the family announces for it, the drivers it makes, the links it queues, how
    /// `value` reads, what a button's press and click do and the message it sends.
    struct sFunctionRow {
        enum ePart {
            Channel, ///< channel type code / channel number
            Destination, ///< destination type code / destination number
            ChannelNumber,
            PAFLNumber,
            MuteGroup,
            AMMNumber,
            FxUnit,
            GlobalLocalSource,
            LeftRightSource,
            SceneNumber,
            PagingZones, ///< the channel number, then each zone: one or more numbers
            RoomA,
            RoomB,
        };
        enum eWord {
            NoWord,
            TapWord, ///< a word driver that sends the taps; the switch shows the unit's indicator
            SceneWord, ///< a word driver that holds the unit's scene; `value` compares it, no switch
            LevelWord, ///< a word driver that holds the unit's level
        };
        enum eLinks {
            NoLinks,
            SwitchLink, ///< first object -> switch, sync, both ways when asked
            TapTempoLinks, ///< word -> first object when asked; last object -> switch
            PAFLClearLinks, ///< switch -> first object when asked; last object -> switch, sync
            WordLink, ///< first object -> word, sync, both ways
        };
        /// Which of a family's channel-type lists the Channel part reads (most families have one).
        enum eChannels {
            AnyChannel,
            ChannelOrRoom,
            CrossPointSource,
        };
        /// The message a button sends, the press's as it goes down and the release's on the click.
        enum eMessage {
            NoMessage,
            MidiMessage, ///< through a byte-vector driver linked to the first object
            IPMessage, ///< to an address of its own, through a custom IP object
        };
        enum eTrait : unsigned {
            Invert = 1u << 0, ///< shown on while the unit's switch is off
            Flash = 1u << 1, ///< the switch goes back to off `TAP_TEMPO_FLASH_MS` after the unit turns it on
            Latches = 1u << 2, ///< a click toggles the switch; otherwise it lights for a pulse
            NoClick = 1u << 3, ///< the press and the release do the work; a click does nothing
            StepUp = 1u << 4, ///< a click steps the level word up within the gain window
            StepDown = 1u << 5, ///< a click steps it down
            HidesHoldTime = 1u << 6, ///< the press/hold time means nothing here
            ShowsPlayback = 1u << 7, ///< the track, its channel and the paused looks
        };

        QLatin1String mCode;
        std::vector<ePart> mKeyParts;
        eWord mWord = NoWord;
        eLinks mLinks = NoLinks;
        unsigned mTraits = 0;
        eChannels mChannels = AnyChannel;
        eMessage mMessage = NoMessage;

        bool Has(eTrait trait) const { return (mTraits & trait) != 0; }
        bool HasPart(ePart part) const;
    };
    /// The channel-type tables a family's keys are made of: one for each channel list of the rows
    /// and one for the destinations. A family with a single list gives it alone.
    class cKeyTypes
    {
    public:
        /// Not explicit: a family with one list passes its table.
        cKeyTypes(const tCodeTable& channels)
            : cKeyTypes(channels, channels, channels, channels)
        {
        }
        cKeyTypes(const tCodeTable& channels, const tCodeTable& channelsOrRooms, const tCodeTable& crossPointSources,
            const tCodeTable& destinations)
            : mLists { channels, channelsOrRooms, crossPointSources }
            , mDestinations(destinations)
        {
        }
        const tCodeTable& Of(sFunctionRow::eChannels list) const { return mLists[list]; }
        const tCodeTable& Destinations() const { return mDestinations; }

    private:
        tCodeTable mLists[3];
        tCodeTable mDestinations;
    };
    /// Every function of the on/off widgets; a widget offers those of its family's list.
    static const std::vector<sFunctionRow>& FunctionRows();
    /// The row of `code`; an empty row (the bare code as key, a switch and no links) when no row has it.
    static const sFunctionRow& FunctionRow(const QString& code);
    /// One pattern per request key of a family with these functions and channel types, by function in
    /// table order, built from the rows' key parts (a function without a row is its bare code): the
    /// keys are built from the same parts, so a key and its pattern cannot drift apart.
    static std::list<std::string> RequestPatterns(const tCodeTable& functions, const cKeyTypes& types);

    /// The milliseconds a momentary button stays on after a click.
    static const UBYTE PULSE_INTERVAL = 100;
    /// The milliseconds the tap-tempo indicator stays lit.
    static const int TAP_TEMPO_FLASH_MS = 20;

    static const tCodeTable mLeftRightSourceIndexToCodes;
    static const tCodeTable mGlobalLocalSourceIndexToCodes;

    cLazyString mText;
    cLazyInt mChannelNumber;
    cLazyInt mDestChannelNumber;
    cLazyInt mMuteGroup;
    cLazyInt mAMMNumber;
    cLazyInt mFxUnit;
    cLazyColour mOnColour;
    cLazyColour mOffColour;
    cLazyCombo mLeftRightSource;
    cLazyCombo mGlobalLocalSource;
    cLazySizeFraction mRadius;
    cLazyFont mFont;
    cLazyColour mTextColour;
    cLazyImage mOffImage;
    cLazyImage mOnImage;

Q_SIGNALS:
    void offImageChanged();
    void onImageChanged();
    void textChanged();
    void textFontChanged();
    void textColourChanged();
    void onColourChanged();
    void offColourChanged();
    void imageOffIdentifierChanged();
    void imageOnIdentifierChanged();
    void valueChanged();
    void cornerRadiusChanged();

public Q_SLOTS:
    virtual void PropertyFunctionChanged();
    void PropertyOffImageSelectionChanged();
    void PropertyOnImageSelectionChanged();
    virtual void ValueChanged();

private Q_SLOTS:
    void PropertyChannelTypeChanged();
    void PropertyChannelNumberChanged();
    void PropertyDestChannelTypeChanged();
    void PropertyDestchannelNumberChanged();
    void PropertyPAFLNumberChanged();
    void PropertyMuteGroupNumberChanged();
    void PropertyAMMNumberChanged();
    void PropertyFxUnitChanged();
    void PropertyGlobalSourceChanged();
    void PropertyLeftSourceChanged();
    void SwitchTempoIndicatorToFalse();
    void PropertySceneNumberChanged();

protected:
    const sFunctionRow& CurrentFunction() const { return FunctionRow(FunctionCode()); }
    /// The tables the key's parts are read in: by default the channel-type table for every part,
    /// the destination's too.
    virtual cKeyTypes KeyTypes() const { return GetChannelTypeIndexToCodes(); }
    /// The number property of a key part, null for the parts that are no single number and for a
    /// property the leaf left out; a leaf with numbers of its own gives theirs.
    virtual const cLazyInt* PartNumber(sFunctionRow::ePart part) const;
    /// The properties the editor shows for a key part.
    virtual QList<cLazyPropertyBase*> PartProperties(sFunctionRow::ePart part);
    /// Appends the texts of one key part to `parts`.
    virtual void AppendKeyPart(sFunctionRow::ePart part, QStringList& parts) const;
    /// A binding property changed: while on line, a new key, new drivers and new links.
    void BindingChanged();
    sChannelAddress Channels() const;
    void DeleteDrivers();

    // Declared by the leaf.
    cLazyCombo mFunction;
    QList<QString> mFunctionCodes;
    cLazyCombo mChannelType;
    cLazyCombo mDestChannelType;
    cLazyInt mPAFLNumber;
    cLazyInt mSceneNumber;

    cZUNetBooleanSwitchDriver* mSwitchDriver = nullptr;
    cZUNetUWORDDriver* mUWORDDriver = nullptr;
    bool mInvert = false;

private:
    void DriverChanged(cZUNetDriverBase& driver) override;
};
