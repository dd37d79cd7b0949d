#pragma once

#include "Quendle/Widgets/Indicator/MeterWidget.h"

/// The bar meter of the large family: twelve channel types, the base meter types.
class cZUNetMeterWidgetTarvo : public cZUNetMeterWidget
{
    Q_OBJECT

public:
    using cZUNetMeterWidget::cZUNetMeterWidget;

    static const QString& TypeKey();
    static std::list<std::string> GetAllObjectRequestRegExpsStatic() { return LargeFamilyRequestRegExps(); }

    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    tCodeTable GetChannelTypeIndexToCodes() const override { return LargeFamilyChannelTypes(); }
};
