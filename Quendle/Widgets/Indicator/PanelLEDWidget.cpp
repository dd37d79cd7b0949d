/*
 * Supplies each family's panel LED type key. When the colour combos change, it emits both colour
 * signals, because UpdateColourValues recomputes both colours whichever combo moved.
 */
#include "Quendle/Widgets/Indicator/PanelLEDWidget.h"

const QString& cZUNetPanelLEDWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_panel_led");
    return type;
}

void cZUNetPanelLEDWidgetTarvo::ComboColoursChanged()
{
    Q_EMIT onComboColourChanged();
    Q_EMIT offComboColourChanged();
}

const QString& cZUNetPanelLEDWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_panel_led");
    return type;
}

void cZUNetPanelLEDWidgetVespril::ComboColoursChanged()
{
    Q_EMIT onComboColourChanged();
    Q_EMIT offComboColourChanged();
}
