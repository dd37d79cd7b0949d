#include "Quendle/Widgets/Indicator/LEDWidgetTarvo.h"

#include "Quendle/Widgets/Control/FaderWidgetTarvo.h"

const cZUNetWidget::tCodeTable cZUNetLEDWidgetTarvo::mLEDFunctionIndexToCodes {
    { QStringLiteral("Mute"), QStringLiteral("mute") },
    { QStringLiteral("PAFL"), QStringLiteral("pafl") },
    { QStringLiteral("PAFL Clear"), QStringLiteral("paflclear") },
    { QStringLiteral("Scene Recall"), QStringLiteral("scenerecall") },
    { QStringLiteral("Talkback Assign"), QStringLiteral("talkbackassign") },
    { QStringLiteral("Mute Group"), QStringLiteral("mutegrp") },
    { QStringLiteral("AMM Channel Active"), QStringLiteral("ammchactive") },
    { QStringLiteral("AMM In-Out"), QStringLiteral("amminout") },
    { QStringLiteral("Tap Tempo"), QStringLiteral("taptempo") },
    { QStringLiteral("Send Assign"), QStringLiteral("sendonoff") },
    { QStringLiteral("Fader Start"), QStringLiteral("faderstart") },
    { QStringLiteral("Fader On Off"), QStringLiteral("faderonoff") },
};

// A reference: bound before any initialiser runs, whichever file's tables are built first.
const cZUNetWidget::tCodeTable& cZUNetLEDWidgetTarvo::mChannelTypeIndexToCodes
    = cZUNetFaderWidgetTarvo::mChannelTypeIndexToCodes;

cZUNetLEDWidgetTarvo::cZUNetLEDWidgetTarvo(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetLEDIndicatorWidget(id, parent, configuration)
{
}

QString cZUNetLEDWidgetTarvo::Type() const
{
    static const QString type = QStringLiteral("zunet_led");
    return type;
}

std::list<std::string> cZUNetLEDWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestPatterns(mLEDFunctionIndexToCodes, mChannelTypeIndexToCodes);
    return patterns;
}
