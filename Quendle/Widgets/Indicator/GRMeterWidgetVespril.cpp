/*
 * Supplies the second family's gain-reduction meter with its type key, the comp, gate and limiter
 * meter types, and the cross-point sources as channel types with the zone entry relabelled Zones.
 * It builds the request patterns from these tables and reads the limiter's on/off state inverted.
 */
#include "Quendle/Widgets/Indicator/GRMeterWidgetVespril.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetVespril::mMeterTypeIndexToCodes
    = Families::Pick(Families::MeterTypes(), { "comp", "gate", "limiter" });
const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetVespril::mChannelTypeIndexToCodes
    = Families::Relabel(Families::Second::CrossPointSources(), "zone", QStringLiteral("Zones"));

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
    // For meter type limiter, a driver state of true reads as off and false reads as on; other
    // meter types pass the state through.
    return MeterTypeCode() == QLatin1String("limiter") ? !state : state;
}
