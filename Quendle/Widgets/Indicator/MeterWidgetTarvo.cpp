/*
 * Supplies the large-family bar meter's type key, built once on the first call.
 */
#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"

const QString& cZUNetMeterWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_meter");
    return type;
}
