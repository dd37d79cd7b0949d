/*
 * Supplies the second-family bar meter's type key, and picks its meter types from the channel type
 * code and the selected channel type.
 */
#include "Quendle/Widgets/Indicator/MeterWidgetVespril.h"

const QString& cZUNetMeterWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_meter");
    return type;
}

QStringList cZUNetMeterWidgetVespril::CreateMeterTypeProppertiesListAndUpateCodes()
{
    return UseMeterTypes(SecondFamilyMeterTypes(ChannelTypeCode(), mChannelTypeProperty.stringValue()));
}
