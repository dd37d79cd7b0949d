/*
 * Ties the text widget to the second family. Its functions are that family's function table
 * narrowed by Pick to the channelname, channellevel and scenename codes. Its channels and levels
 * are the family's control channel and channel level tables, under the type key "vsp_zunet_text".
 */
#include "Quendle/Widgets/Indicator/ZUNetTextWidgetVespril.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetTextWidgetVespril::mFunctionIndexToCodes
    = Families::Pick(Families::Second::Functions(), { "channelname", "channellevel", "scenename" });

const QString& cZUNetTextWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_text");
    return type;
}

// The family's channels and levels are the fader's.
const cZUNetWidget::tCodeTable& cZUNetTextWidgetVespril::GetChannelTypeIndexToCodes() const
{
    return Families::Second::ControlChannelTypes();
}

const cZUNetWidget::tCodeTable& cZUNetTextWidgetVespril::GetLevelTypeIndexToCodes() const
{
    return Families::Second::ChannelLevelTypes();
}

std::list<std::string> cZUNetTextWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    // RequestRegExps takes the level table before the channel table, the reverse of the getters'
    // order; the list is built once and copied out on every call.
    static const std::list<std::string> patterns = RequestRegExps(
        mFunctionIndexToCodes, Families::Second::ChannelLevelTypes(), Families::Second::ControlChannelTypes());
    return patterns;
}
