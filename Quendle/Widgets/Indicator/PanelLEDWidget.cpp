#include "Quendle/Widgets/Indicator/PanelLEDWidget.h"

QString cZUNetPanelLEDWidgetTarvo::Type() const
{
    static const QString type = QStringLiteral("zunet_panel_led");
    return type;
}

cWidget* cZUNetPanelLEDWidgetTarvo::CreateWidget(int id, QObject* parent, const cConfigBase& configuration)
{
    cWidget* widget = new cZUNetPanelLEDWidgetTarvo(id, parent, configuration);
    widget->Init();
    return widget;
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

cWidget* cZUNetPanelLEDWidgetVespril::CreateWidget(int id, QObject* parent, const cConfigBase& configuration)
{
    cWidget* widget = new cZUNetPanelLEDWidgetVespril(id, parent, configuration);
    widget->Init();
    return widget;
}

void cZUNetPanelLEDWidgetVespril::ComboColoursChanged()
{
    Q_EMIT onComboColourChanged();
    Q_EMIT offComboColourChanged();
}
