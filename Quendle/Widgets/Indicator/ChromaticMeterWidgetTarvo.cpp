#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetTarvo.h"

cWidget* cZUNetChromaticMeterWidgetTarvo::CreateWidget(int id, QObject* parent, const cConfigBase& configuration)
{
    auto* widget = new cZUNetChromaticMeterWidgetTarvo(id, parent, configuration);
    widget->Init();
    return widget;
}

const QString& cZUNetChromaticMeterWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_chrom_meter");
    return type;
}
