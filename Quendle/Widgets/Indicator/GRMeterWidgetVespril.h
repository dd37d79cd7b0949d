#pragma once

#include "Quendle/Widgets/Indicator/GRMeterWidget.h"

/// The gain-reduction meter of the second family: compressors, gates and full-range limiters of inputs and zones. The
/// limiter's on/off state reads inverted.
class cZUNetGRMeterWidgetVespril : public cZUNetGRMeterWidget
{
    Q_OBJECT

public:
    static const tCodeTable mMeterTypeIndexToCodes;
    static const tCodeTable mChannelTypeIndexToCodes;

    using cZUNetGRMeterWidget::cZUNetGRMeterWidget;

    static const QString& TypeKey();

    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    static std::list<std::string> GetAllObjectRequestRegExpsStatic();
    const tCodeTable& GetChannelTypeIndexToCodes() const override { return mChannelTypeIndexToCodes; }
    const tCodeTable& GetMeterTypeIndexToCodes() const override { return mMeterTypeIndexToCodes; }
    bool isOn() const override;
};
