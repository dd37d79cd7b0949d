#include "Quendle/Widgets/Indicator/ZUNetTextWidgetTarvo.h"

#include "Quendle/Widgets/Control/FaderWidgetTarvo.h"

const cZUNetWidget::tCodeTable cZUNetTextWidgetTarvo::mFunctionIndexToCodes {
    { QStringLiteral("Channel Name"), QStringLiteral("channelname") },
    { QStringLiteral("Fader Level"), QStringLiteral("channellevel") },
    { QStringLiteral("Scene Name"), QStringLiteral("scenename") },
};

const QString& cZUNetTextWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_text");
    return type;
}

// The family's channels and levels are the fader's.
const cZUNetWidget::tCodeTable& cZUNetTextWidgetTarvo::GetChannelTypeIndexToCodes() const
{
    return cZUNetFaderWidgetTarvo::mChannelTypeIndexToCodes;
}

const cZUNetWidget::tCodeTable& cZUNetTextWidgetTarvo::GetLevelTypeIndexToCodes() const
{
    return cZUNetFaderWidgetTarvo::mFaderLevelTypeIndexToCodes;
}

std::list<std::string> cZUNetTextWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    static const std::list<std::string> patterns = RequestRegExps(mFunctionIndexToCodes,
        cZUNetFaderWidgetTarvo::mFaderLevelTypeIndexToCodes, cZUNetFaderWidgetTarvo::mChannelTypeIndexToCodes);
    return patterns;
}
