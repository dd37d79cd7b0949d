/*
 * Ties the text widget to the large family. Its functions are the family's function table narrowed
 * by Pick to the channelname, channellevel and scenename codes. Its channels and levels are the
 * family's control channel and channel level tables, and its type key is "zunet_text".
 */
#include "Quendle/Widgets/Indicator/ZUNetTextWidgetTarvo.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetTextWidgetTarvo::mFunctionIndexToCodes
    = Families::Pick(Families::Large::Functions(), { "channelname", "channellevel", "scenename" });

const QString& cZUNetTextWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_text");
    return type;
}

// The family's channels and levels are the fader's.
const cZUNetWidget::tCodeTable& cZUNetTextWidgetTarvo::GetChannelTypeIndexToCodes() const
{
    return Families::Large::ControlChannelTypes();
}

const cZUNetWidget::tCodeTable& cZUNetTextWidgetTarvo::GetLevelTypeIndexToCodes() const
{
    return Families::Large::ChannelLevelTypes();
}

std::list<std::string> cZUNetTextWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    // Built on the first call only; each call then returns a copy of that list.
    static const std::list<std::string> patterns = RequestRegExps(
        mFunctionIndexToCodes, Families::Large::ChannelLevelTypes(), Families::Large::ControlChannelTypes());
    return patterns;
}
