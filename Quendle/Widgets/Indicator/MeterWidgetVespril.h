#pragma once

#include "Quendle/Widgets/Indicator/MeterWidget.h"

/// The bar meter of the second family: inputs and zones, with the zones' own meter types.
class cZUNetMeterWidgetVespril : public cZUNetMeterWidget
{
    Q_OBJECT

public:
    using cZUNetMeterWidget::cZUNetMeterWidget;

    static const QString& TypeKey();
    static std::list<std::string> GetAllObjectRequestRegExpsStatic() { return SecondFamilyRequestRegExps(); }

    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    tCodeTable GetChannelTypeIndexToCodes() const override { return SecondFamilyChannelTypes(); }
    QStringList CreateMeterTypeProppertiesListAndUpateCodes() override;
};
