#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetVespril.h"

cWidget* cZUNetChromaticMeterWidgetVespril::CreateWidget(int id, QObject* parent, const cConfigBase& configuration)
{
    auto* widget = new cZUNetChromaticMeterWidgetVespril(id, parent, configuration);
    widget->Init();
    return widget;
}

const QString& cZUNetChromaticMeterWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_chrom_meter");
    return type;
}

QStringList cZUNetChromaticMeterWidgetVespril::CreateMeterTypeProppertiesListAndUpateCodes()
{
    return UseMeterTypes(SecondFamilyMeterTypes(ChannelTypeCode(), mChannelTypeProperty.stringValue()));
}
