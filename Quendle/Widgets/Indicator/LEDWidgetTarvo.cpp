/*
 * Supplies the first family's lamp with twelve functions picked from the large family's list, the
 * two fader functions among them, and the large family's control channel types by reference. It
 * also gives the type key and request patterns that are built once and kept in a function-local
 * static.
 */
#include "Quendle/Widgets/Indicator/LEDWidgetTarvo.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetLEDWidgetTarvo::mLEDFunctionIndexToCodes
    = Families::Pick(Families::Large::Functions(),
        { "mute", "pafl", "paflclear", "scenerecall", "talkbackassign", "mutegrp", "ammchactive", "amminout",
            "taptempo", "sendonoff", "faderstart", "faderonoff" });

const cZUNetWidget::tCodeTable& cZUNetLEDWidgetTarvo::mChannelTypeIndexToCodes = Families::Large::ControlChannelTypes();

cZUNetLEDWidgetTarvo::cZUNetLEDWidgetTarvo(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetLEDIndicatorWidget(id, parent, configuration)
{
}

const QString& cZUNetLEDWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_led");
    return type;
}

std::list<std::string> cZUNetLEDWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestPatterns(mLEDFunctionIndexToCodes, mChannelTypeIndexToCodes);
    return patterns;
}
