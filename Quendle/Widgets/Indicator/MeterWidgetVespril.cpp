#include "Quendle/Widgets/Indicator/MeterWidgetVespril.h"

cWidget* cZUNetMeterWidgetVespril::CreateWidget(int id, QObject* parent, const cConfigBase& configuration)
{
    auto* widget = new cZUNetMeterWidgetVespril(id, parent, configuration);
    widget->Init();
    return widget;
}

const QString& cZUNetMeterWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_meter");
    return type;
}

QStringList cZUNetMeterWidgetVespril::CreateMeterTypeProppertiesListAndUpateCodes()
{
    return UseMeterTypes(SecondFamilyMeterTypes(ChannelTypeCode(), mChannelTypeProperty.stringValue()));
}
