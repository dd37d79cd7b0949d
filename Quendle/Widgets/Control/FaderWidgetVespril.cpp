/*
 * Ties the generic fader to the second family: its channel and level tables, the type key
 * "vsp_zunet_fader", and request expressions built from both tables.
 */
#include "Quendle/Widgets/Control/FaderWidgetVespril.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetFaderWidgetVespril::mChannelTypeIndexToCodes
    = Families::Second::ControlChannelTypes();

const cZUNetWidget::tCodeTable cZUNetFaderWidgetVespril::mFaderLevelTypeIndexToCodes
    = Families::Second::ChannelLevelTypes();

const QString& cZUNetFaderWidgetVespril::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_fader");
    return type;
}

std::list<std::string> cZUNetFaderWidgetVespril::GetAllObjectRequestRegExpsStatic()
{
    return RequestRegExps(mFaderLevelTypeIndexToCodes, mChannelTypeIndexToCodes);
}

void cZUNetFaderWidgetVespril::Init()
{
    // InitLeaf runs after the base Init, so this leaf's combos, ordering and connections come
    // last.
    cZUNetFaderWidget::Init();
    InitLeaf(mChannelTypeIndexToCodes, mFaderLevelTypeIndexToCodes);
}
