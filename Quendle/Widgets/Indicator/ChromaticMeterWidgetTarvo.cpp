/*
 * Gives the large family's chromatic meter its own type key, which names the widget's type in a
 * layout.
 */
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetTarvo.h"

const QString& cZUNetChromaticMeterWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_chrom_meter");
    return type;
}
