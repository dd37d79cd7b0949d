/*
 * Gives the second family's chromatic meter its type key, and takes its meter-type list from the
 * channel type currently chosen.
 */
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetVespril.h"

const QString& cZUNetChromaticMeterWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_chrom_meter");
    return type;
}

QStringList cZUNetChromaticMeterWidgetVespril::CreateMeterTypeProppertiesListAndUpateCodes()
{
    return UseMeterTypes(SecondFamilyMeterTypes(ChannelTypeCode(), mChannelTypeProperty.stringValue()));
}
