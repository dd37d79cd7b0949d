#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"

cWidget* cZUNetMeterWidgetTarvo::CreateWidget(int id, QObject* parent, const cConfigBase& configuration)
{
    auto* widget = new cZUNetMeterWidgetTarvo(id, parent, configuration);
    widget->Init();
    return widget;
}

const QString& cZUNetMeterWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_meter");
    return type;
}
