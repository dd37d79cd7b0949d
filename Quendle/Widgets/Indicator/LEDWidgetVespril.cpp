/*
 * Supplies the second family's lamp with seven functions from its own list, among them xpmute and
 * the two fader functions, and with its control channel types by reference. It also gives the type
 * key and request patterns, built on first use and returned as copies of the cached list.
 */
#include "Quendle/Widgets/Indicator/LEDWidgetVespril.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetLEDWidgetVespril::mLEDFunctionIndexToCodes
    = Families::Pick(Families::Second::Functions(),
        { "mute", "scenerecall", "ammchactive", "amminout", "faderstart", "faderonoff", "xpmute" });

const cZUNetWidget::tCodeTable& cZUNetLEDWidgetVespril::mChannelTypeIndexToCodes
    = Families::Second::ControlChannelTypes();

cZUNetLEDWidgetVespril::cZUNetLEDWidgetVespril(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetLEDIndicatorWidget(id, parent, configuration)
{
}

const QString& cZUNetLEDWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_led");
    return type;
}

std::list<std::string> cZUNetLEDWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestPatterns(mLEDFunctionIndexToCodes, mChannelTypeIndexToCodes);
    return patterns;
}
