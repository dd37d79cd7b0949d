#include "Quendle/Widgets/Indicator/GRMeterWidgetVespril.h"

const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetVespril::mMeterTypeIndexToCodes {
    { QStringLiteral("Compressor"), QStringLiteral("comp") },
    { QStringLiteral("Gate"), QStringLiteral("gate") },
    { QStringLiteral("Full Range Limiter"), QStringLiteral("limiter") },
};
const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetVespril::mChannelTypeIndexToCodes {
    { QStringLiteral("Input"), QStringLiteral("ip") },
    { QStringLiteral("Zones"), QStringLiteral("zone") },
};

const QString& cZUNetGRMeterWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_grmeter");
    return type;
}

std::list<std::string> cZUNetGRMeterWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    return RequestRegExps(mMeterTypeIndexToCodes, mChannelTypeIndexToCodes);
}

bool cZUNetGRMeterWidgetVespril::isOn() const
{
    const bool state = cZUNetGRMeterWidget::isOn();
    return MeterTypeCode() == QLatin1String("limiter") ? !state : state;
}
