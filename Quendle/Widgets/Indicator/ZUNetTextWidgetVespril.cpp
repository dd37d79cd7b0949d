#include "Quendle/Widgets/Indicator/ZUNetTextWidgetVespril.h"

#include "Quendle/Widgets/Control/FaderWidgetVespril.h"

const cZUNetWidget::tCodeTable cZUNetTextWidgetVespril::mFunctionIndexToCodes {
    { QStringLiteral("Channel Name"), QStringLiteral("channelname") },
    { QStringLiteral("Fader Level"), QStringLiteral("channellevel") },
    { QStringLiteral("Preset Name"), QStringLiteral("scenename") },
};

const QString& cZUNetTextWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_text");
    return type;
}

// The family's channels and levels are the fader's.
const cZUNetWidget::tCodeTable& cZUNetTextWidgetVespril::GetChannelTypeIndexToCodes() const
{
    return cZUNetFaderWidgetVespril::mChannelTypeIndexToCodes;
}

const cZUNetWidget::tCodeTable& cZUNetTextWidgetVespril::GetLevelTypeIndexToCodes() const
{
    return cZUNetFaderWidgetVespril::mFaderLevelTypeIndexToCodes;
}

std::list<std::string> cZUNetTextWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestRegExps(mFunctionIndexToCodes,
        cZUNetFaderWidgetVespril::mFaderLevelTypeIndexToCodes, cZUNetFaderWidgetVespril::mChannelTypeIndexToCodes);
    return patterns;
}
