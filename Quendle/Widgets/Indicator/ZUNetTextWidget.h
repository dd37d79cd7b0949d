#pragma once

#include "Quendle/Drivers/DriverBase.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"

#include <QString>

#include <list>
#include <string>

class cZUNetStringDriver;
class cZUNetUBYTEDriver;
class cZUNetUWORDDriver;

/// One line of text from a mixing unit: a channel's name framed in the channel's colour, a channel's
/// or a send's fader level in dB, or the name of a scene (preset). The unit names the objects behind
/// the request key; the widget links them to a colour driver and a text or level driver of its own,
/// made anew with every request. Texts from the unit are cut to what a text widget shows and shown
/// as plain text. The leaves give the tables of their family and the type key. GUI thread only.
class cZUNetTextWidget : public cZUNetWidget, private cDriverListener
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString channelColour READ channelColour NOTIFY channelColourChanged)
    Q_PROPERTY(bool showChannelColour READ showChannelColour NOTIFY showChannelColourChanged)
    Q_PROPERTY(QString textColour READ textColour NOTIFY textColourChanged)
    Q_PROPERTY(QString textFont READ textFont NOTIFY textFontChanged)
    Q_PROPERTY(QString backgroundColour READ backgroundColour NOTIFY backgroundColourChanged)

public:
    static const tCodeTable mOnOffTypeIndextoCodes;
    /// Characters of a text kept as it arrives; the rest is cut.
    static const int kMaxTextLength;

    cZUNetTextWidget(int id, QObject* parent, const cConfigBase& configuration);
    ~cZUNetTextWidget() override;

    // The leaf's tables, as (label, code) rows.
    virtual const tCodeTable& GetChannelTypeIndexToCodes() const = 0;
    virtual const tCodeTable& GetFunctionTypeToCodes() const = 0;
    virtual const tCodeTable& GetLevelTypeIndexToCodes() const = 0;
    /// The label of the scene number property.
    virtual const char* SceneNumberLabel() const = 0;

    /// The properties in the editor's order, after the Unit.
    void Init() override;
    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    /// Asks for the objects of the request key and makes fresh drivers (the old ones go with their
    /// links).
    void SetOnline() override;
    /// Fresh, unlinked drivers: a name goes, a level stays, the frame turns dark grey.
    void SetOffline() override;
    /// A successful reply links the unit's objects to the drivers; every reply first undoes the
    /// links of the one before. A failed one, or one with fewer pairs than the function reads, shows
    /// no text and disables the widget.
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;
    /// A made-up name, level or scene and channel colour for a page shown without units.
    void SetWidgetToDemoMode() override;

    /// The request key of the settings as they are.
    std::string RequestKey() const;
    QString FunctionCode() const { return GetFunctionTypeToCodes().CodeOf(&mFunction); }
    QString LevelTypeCode() const { return GetLevelTypeIndexToCodes().CodeOf(&mLevelType); }
    /// The pairs a reply of the function must hold: two for a channel's name or level (colour, then
    /// name or level), one for a scene's name.
    std::size_t PairsNeeded() const;
    /// The level text of a fader word: "-Inf" for 0, "%1 dB" up to +10 dB; false above, where the
    /// text stays as it was (0xFFFF is the driver's "no value yet").
    static bool LevelText(UWORD value, QString& text);
    /// Every request key the leaf's tables can make, as regular expressions.
    static std::list<std::string> RequestRegExps(
        const tCodeTable& functions, const tCodeTable& levels, const tCodeTable& channelTypes);

    QString text() const { return mText; }
    /// The colour name of the channel's colour; "darkgrey" while there is no colour driver.
    QString channelColour() const;
    bool showChannelColour() const;
    QString textColour() const { return mTextColour.stringValue(); }
    QString textFont() const { return mFont.stringValue(); }
    QString backgroundColour() const { return mBackgroundColour.stringValue(); }
    /// Cut to `kMaxTextLength`; told only when it changes.
    void SetText(const QString& text);

    cZUNetStringDriver* TextDriver() const { return mTextDriver; }
    cZUNetUBYTEDriver* ColourDriver() const { return mColourDriver; }
    cZUNetUWORDDriver* LevelDriver() const { return mLevelDriver; }

    cLazyFont mFont;
    cLazyColour mTextColour;
    cLazyColour mBackgroundColour;
    cLazyCombo mFunction;
    cLazyCombo mChannelColour;
    cLazyCombo mLevelType;
    cLazyCombo mChannelType;
    cLazyInt mChannelNumber;
    cLazyCombo mDestChannelType;
    cLazyInt mDestChannelNumber;
    cLazyInt mSceneNumber;

Q_SIGNALS:
    void textChanged();
    void channelColourChanged();
    void showChannelColourChanged();
    void textColourChanged();
    void textFontChanged();
    void backgroundColourChanged();

private Q_SLOTS:
    void PropertyFunctionChanged();
    void PropertyLevelTypeChanged();
    void PropertyChannelChanged();
    void PropertySceneNumberChanged();
    /// The text from the driver of the function.
    void TextChanged();

private:
    void DriverChanged(cZUNetDriverBase& driver) override;
    void RecreateDrivers();
    void RetireDrivers();
    void CreateAssignments();
    void SetPropertyVisibility();

    cZUNetStringDriver* mTextDriver = nullptr;
    cZUNetUBYTEDriver* mColourDriver = nullptr;
    cZUNetUWORDDriver* mLevelDriver = nullptr;
    QString mText;
    /// The channel colour of demo mode, shown while there is no colour driver; -1 outside it.
    int mDemoColour = -1;
};
