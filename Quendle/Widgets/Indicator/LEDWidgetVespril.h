#pragma once

#include "Quendle/Widgets/Indicator/LEDIndicatorWidget.h"

/// The LED of the second family: 7 functions, among them the crosspoint mute, its 3 channel types for
/// channel and destination, and a Preset Number.
class cZUNetLEDWidgetVespril : public cZUNetLEDIndicatorWidget
{
    Q_OBJECT

public:
    static const tCodeTable mLEDFunctionIndexToCodes;
    /// The family's mute channel types, as its button has them.
    static const tCodeTable& mChannelTypeIndexToCodes;

    cZUNetLEDWidgetVespril(int id, QObject* parent, const cConfigBase& configuration);

    static const QString& TypeKey();
    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    tCodeTable GetChannelTypeIndexToCodes() const override { return mChannelTypeIndexToCodes; }
    tCodeTable GetFunctionTypeIndexToCodes() const override { return mLEDFunctionIndexToCodes; }

    /// One pattern per request key an LED of this family can make, by function in table order.
    static std::list<std::string> GetAllObjectRequestRegExpsStatic();

protected:
    const char* SceneNumberLabel() const override { return "Preset Number"; }
};
