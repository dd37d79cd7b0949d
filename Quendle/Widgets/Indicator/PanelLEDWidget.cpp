#include "Quendle/Widgets/Indicator/PanelLEDWidget.h"

QString cZUNetPanelLEDWidgetTarvo::Type() const
{
    static const QString type = QStringLiteral("zunet_panel_led");
    return type;
}

void cZUNetPanelLEDWidgetTarvo::ComboColoursChanged()
{
    Q_EMIT onComboColourChanged();
    Q_EMIT offComboColourChanged();
}

QString cZUNetPanelLEDWidgetVespril::Type() const
{
    static const QString type = QStringLiteral("vsp_zunet_panel_led");
    return type;
}

void cZUNetPanelLEDWidgetVespril::ComboColoursChanged()
{
    Q_EMIT onComboColourChanged();
    Q_EMIT offComboColourChanged();
}
