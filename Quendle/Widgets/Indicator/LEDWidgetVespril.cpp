#include "Quendle/Widgets/Indicator/LEDWidgetVespril.h"

#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"

const cZUNetWidget::tCodeTable cZUNetLEDWidgetVespril::mLEDFunctionIndexToCodes {
    { QStringLiteral("Mute"), QStringLiteral("mute") },
    { QStringLiteral("Preset Recall"), QStringLiteral("scenerecall") },
    { QStringLiteral("AMM Channel Active"), QStringLiteral("ammchactive") },
    { QStringLiteral("AMM In-Out"), QStringLiteral("amminout") },
    { QStringLiteral("Fader Start"), QStringLiteral("faderstart") },
    { QStringLiteral("Fader On Off"), QStringLiteral("faderonoff") },
    { QStringLiteral("XPoint Mute"), QStringLiteral("xpmute") },
};

// A reference: bound before any initialiser runs, whichever file's tables are built first.
const cZUNetWidget::tCodeTable& cZUNetLEDWidgetVespril::mChannelTypeIndexToCodes
    = cZUNetButtonWidgetVespril::mChannelTypeIndexToCodesMute;

cZUNetLEDWidgetVespril::cZUNetLEDWidgetVespril(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetLEDIndicatorWidget(id, parent, configuration)
{
}

QString cZUNetLEDWidgetVespril::Type() const
{
    static const QString type = QStringLiteral("vsp_zunet_led");
    return type;
}

std::list<std::string> cZUNetLEDWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestPatterns(mLEDFunctionIndexToCodes, mChannelTypeIndexToCodes);
    return patterns;
}
