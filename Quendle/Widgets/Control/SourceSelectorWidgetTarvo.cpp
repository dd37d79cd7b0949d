/*
 * Gives the large family's source selector its own type key, which names the widget's type in a
 * layout.
 */
#include "Quendle/Widgets/Control/SourceSelectorWidgetTarvo.h"

const QString& cZUNetSourceSelectorWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_source_sel");
    return type;
}
