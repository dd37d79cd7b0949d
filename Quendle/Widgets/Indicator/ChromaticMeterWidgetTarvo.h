#pragma once

#include "Quendle/Widgets/Indicator/ChromaticMeterWidget.h"

/// The chromatic meter of the large family: the bar meter's channel types and meter types.
class cZUNetChromaticMeterWidgetTarvo : public cZUNetChromaticMeterWidget
{
    Q_OBJECT

public:
    using cZUNetChromaticMeterWidget::cZUNetChromaticMeterWidget;

    static const QString& TypeKey();
    static std::list<std::string> GetAllObjectRequestRegExpsStatic() { return LargeFamilyRequestRegExps(); }

    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    tCodeTable GetChannelTypeIndexToCodes() const override { return LargeFamilyChannelTypes(); }
};
