#pragma once

#include "Quendle/Drivers/DriverBase.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <string>

class QTimer;
class cZUNetMeterDriver;

/// Base of the level meters (bar and chromatic): which meter of the unit is shown (channel type and
/// number, meter type, side of a stereo channel), the label's text properties, and one meter driver
/// that receives the level in dB. The driver is linked to the unit's meter object only while the
/// widget is visible, so meters on pages nobody looks at cost the unit nothing.
///
/// The leaf gives the channel-type table, the request expressions, the type key and the meter's
/// empty look (`SetMeterToMinimum`); `Init` here does the rest in order: the properties in editor
/// order (`AddPropertiesToList`), their reactions, the driver, the empty meter and the visibility.
/// Properties are lazy (`cLazyPropertyBase`). GUI thread only; levels from the network reach the
/// widget coalesced, once per event-loop turn, as `valueChanged`.
class cZUNetMeterBase : public cZUNetWidget, private cDriverListener
{
    Q_OBJECT
    Q_PROPERTY(float value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(float meterRadius READ meterRadius NOTIFY meterRadiusChanged)
    Q_PROPERTY(QString textFont READ textFont NOTIFY textFontChanged)
    Q_PROPERTY(QString textColour READ textColour NOTIFY textColourChanged)

public:
    static const tCodeTable mLeftRightSourceIndexToCodes;
    /// The demo walk: a step every 20 ms between these levels.
    static constexpr int kDemoIntervalMs = 20;
    static constexpr float kDemoMinimumDb = -23.0f;
    static constexpr float kDemoMaximumDb = 10.0f;
    /// Longest label and font code read from a layout.
    static constexpr int kMaxTextLength = 4096;

    // The two families' tables, shared by the bar and chromatic leaves of each.
    static const tCodeTable& LargeFamilyChannelTypes();
    static const tCodeTable& SecondFamilyChannelTypes();
    static std::list<std::string> LargeFamilyRequestRegExps();
    static std::list<std::string> SecondFamilyRequestRegExps();

    cZUNetMeterBase(int id, QObject* parent, const cConfigBase& configuration);
    ~cZUNetMeterBase() override;

    // Virtual operations added after those of cZUNetWidget, in this order.
    /// Only the first pair is used; a failed reply, or one that names no object, disables.
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;
    /// The Meter Type labels for the current channel type; refills the codes.
    virtual QStringList CreateMeterTypeProppertiesListAndUpateCodes();
    virtual void SetPropertyVisibility();
    virtual void ConnectSignalsAndSlots();
    virtual tCodeTable GetChannelTypeIndexToCodes() const = 0;
    /// Declares the properties in editor order; subclasses call this first.
    virtual void AddPropertiesToList();
    virtual void SetMeterToMinimum() = 0;
    virtual void SetDemoMeterValue();

    void Init() override;
    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    /// Asks for the meter's object; the meter shows empty until a level arrives.
    void SetOnline() override;
    /// Removes the link; the meter shows empty, not a level it no longer receives.
    void SetOffline() override;
    void SetWidgetToDemoMode() override;

    /// "meter/<type>/<channel type>/<number from 0>", with "/lefths" or "/righths" for stereo
    /// channels, FX returns and monitors.
    std::string RequestKey() const;
    QString MeterTypeCode() const;
    QString ChannelTypeCode() const;
    const QList<QString>& MeterTypeCodes() const { return mMeterTypeCodes; }
    cZUNetMeterDriver* MeterDriver() const { return mMeterDriver; }
    QTimer* DemoTimer() const { return mDemoTimer; }

    float value() const;
    QString text() const;
    float meterRadius() const;
    QString textFont() const;
    QString textColour() const;

    cLazyString mTextProperty;
    cLazyFont mFontProperty;
    cLazyCombo mMeterTypeProperty;
    cLazyCombo mChannelTypeProperty;
    cLazyInt mChannelNumberProperty;
    cLazySizeFraction mRadiusProperty;
    cLazyColour mTextColourProperty;
    cLazyCombo mLeftRightSourceProperty;

Q_SIGNALS:
    void valueChanged();
    void textChanged();
    void meterRadiusChanged();
    void textFontChanged();
    void textColourChanged();

protected Q_SLOTS:
    void PropertyMeterTypeChanged();
    void PropertyChannelTypeChanged();
    void PropertyChannelNumberChanged();
    void PropertyLeftRightChanged();
    /// On every change of visibility: linked while visible, unlinked while hidden.
    void UpdateLinks();

protected:
    /// Channel Type, Channel Number, Source and Meter Type, in that order.
    void AddAddressingProperties();
    /// The base list for a channel-type label: Input, the single-meter types, the others.
    static cCodeTable BaseMeterTypes(const QString& channelTypeLabel);
    /// The second family's list for a channel-type code.
    static cCodeTable SecondFamilyMeterTypes(const QString& channelTypeCode, const QString& channelTypeLabel);
    /// Fills the codes from `table` and returns its labels.
    QStringList UseMeterTypes(const cCodeTable& table);

    QList<QString> mMeterTypeCodes;

private:
    void CreateDriver();
    void DriverChanged(cZUNetDriverBase& driver) override;
    /// Links the first pair to the driver unless linked already.
    void LinkFirstPair();
    /// Request again when on line.
    void Rerequest();

    cZUNetMeterDriver* mMeterDriver = nullptr;
    QTimer* mDemoTimer = nullptr;
    bool mRebuildingMeterTypes = false;
};
