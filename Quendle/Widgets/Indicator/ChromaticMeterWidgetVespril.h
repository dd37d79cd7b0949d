#pragma once

#include "Quendle/Widgets/Indicator/ChromaticMeterWidget.h"

/// The chromatic meter of the second family: inputs and zones, with the zones' own meter types.
class cZUNetChromaticMeterWidgetVespril : public cZUNetChromaticMeterWidget
{
    Q_OBJECT

public:
    using cZUNetChromaticMeterWidget::cZUNetChromaticMeterWidget;

    static const QString& TypeKey();
    static std::list<std::string> GetAllObjectRequestRegExpsStatic() { return SecondFamilyRequestRegExps(); }

    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    tCodeTable GetChannelTypeIndexToCodes() const override { return SecondFamilyChannelTypes(); }
    QStringList CreateMeterTypeProppertiesListAndUpateCodes() override;
};
