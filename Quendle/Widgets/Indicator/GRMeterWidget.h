#pragma once

#include "Quendle/Drivers/DriverBase.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"

#include <QObject>
#include <QString>

#include <list>
#include <string>

class QTimer;
class cZUNetBooleanSwitchDriver;
class cZUNetMeterDriver;

/// How much a channel's compressor, gate or limiter reduces the gain, and whether that processor is
/// in. The unit names two objects for "grmeter/<meter type>/<channel type>/<channel>": the reduction
/// level, linked to a meter driver only while the widget is shown, and the on/off state, linked to a
/// switch driver as long as the widget is bound. The leaves give the type key and their meter- and
/// channel-type tables.
class cZUNetGRMeterWidget : public cZUNetWidget, private cDriverListener
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool isOn READ isOn NOTIFY isOnChanged)
    Q_PROPERTY(float value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString imageIdentifier READ imageIdentifier NOTIFY imageIdentifierChanged)
    Q_PROPERTY(float meterRadius READ meterRadius NOTIFY meterRadiusChanged)
    Q_PROPERTY(QString textFont READ textFont NOTIFY textFontChanged)
    Q_PROPERTY(bool showMeterScale READ showMeterScale NOTIFY showMeterScaleChanged)
    Q_PROPERTY(QString textColour READ textColour NOTIFY textColourChanged)
    Q_PROPERTY(QString orientation READ orientation NOTIFY orientationChanged)

public:
    /// The level that stands for no reduction: a wire value of 0.
    static constexpr float mNoGainReduction = 18.0f;
    /// The pairs a reply must hold: the reduction level, then the on/off state.
    static constexpr std::size_t kPairsNeeded = 2;
    static constexpr int DEMO_INTERVAL_MS = 20;
    static constexpr float DEMO_MIN = 0.0f;
    static constexpr float DEMO_MAX = 25.0f;
    static const tCodeTable mOnOffIndexToCodes;
    static const tCodeTable mOrientationIndexToCodes;

    cZUNetGRMeterWidget(int id, QObject* parent, const cConfigBase& configuration);
    ~cZUNetGRMeterWidget() override;

    void Init() override;
    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    /// Shows no reduction until the unit says otherwise, then asks for the objects.
    void SetOnline() override;
    /// Every link goes; the drivers stay, the on/off state with its value, the level showing no
    /// reduction rather than one the unit no longer reports.
    void SetOffline() override;
    void SetWidgetToDemoMode() override;
    /// Links made for an earlier reply go first. A reply that failed, or that names fewer than two
    /// pairs, leaves the widget unbound and disabled.
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;

    virtual const tCodeTable& GetChannelTypeIndexToCodes() const = 0;
    virtual const tCodeTable& GetMeterTypeIndexToCodes() const = 0;
    /// Every request key of the meter and channel types of `meterTypes` x `channelTypes`.
    static std::list<std::string> RequestRegExps(const tCodeTable& meterTypes, const tCodeTable& channelTypes);

    std::string RequestKey() const;
    QString MeterTypeCode() const;

    QString text() const { return mText.stringValue(); }
    /// The on/off driver's state; false without it.
    virtual bool isOn() const;
    /// The meter driver's level in dB; no reduction without it.
    float value() const;
    QString imageIdentifier() const { return mImage.stringValue(); }
    float meterRadius() const { return mRadius.FloatValue(); }
    QString textFont() const { return mFont.stringValue(); }
    bool showMeterScale() const;
    QString textColour() const { return mTextColour.stringValue(); }
    QString orientation() const;

    cZUNetMeterDriver* MeterDriver() const { return mMeterDriver; }
    cZUNetBooleanSwitchDriver* OnOffDriver() const { return mOnOffDriver; }
    /// Whether the meter's level is linked now.
    bool MeterLinked() const { return mMeterLinked; }
    QTimer* DemoTimer() const { return mDemoTimer; }

    cLazySizeFraction mRadius;
    cLazyString mText;
    cLazyFont mFont;
    cLazyColour mTextColour;
    cLazyImage mImage;
    cLazyCombo mShowScale;
    cLazyCombo mOrientation;
    cLazyCombo mChannelType;
    cLazyInt mChannelNumber;
    cLazyCombo mMeterType;

Q_SIGNALS:
    void textChanged();
    void isOnChanged();
    void valueChanged();
    void imageIdentifierChanged();
    void imageChanged();
    void meterRadiusChanged();
    void textFontChanged();
    void showMeterScaleChanged();
    void textColourChanged();
    void orientationChanged();

private Q_SLOTS:
    void PropertyMeterTypeChanged();
    void PropertyAddressChanged();
    void PropertyOrientationChanged();
    /// The meter's level links only while the widget is shown: a meter on a hidden tab costs the
    /// unit nothing.
    void UpdateLinks();
    void SetDemoMeterValue();

private:
    void DriverChanged(cZUNetDriverBase& driver) override;
    /// New drivers in place of the old ones, which go with their links; the values carry over.
    void RenewDrivers();
    /// A new meter driver in place of the old one, which goes with its link.
    void RenewMeterDriver();
    void MakeMeterDriver(float value);
    void MakeOnOffDriver(bool value);
    void CreateAssignments();
    void LinkMeter();
    void SetMeterValue(float value);

    cZUNetMeterDriver* mMeterDriver = nullptr;
    cZUNetBooleanSwitchDriver* mOnOffDriver = nullptr;
    QTimer* mDemoTimer = nullptr;
    bool mMeterLinked = false;
    bool mLoading = false;
};
