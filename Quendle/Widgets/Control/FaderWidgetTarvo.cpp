/*
 * Ties the generic fader to the large family: its channel and level tables, the type key
 * "zunet_fader", and request expressions built from both tables.
 */
#include "Quendle/Widgets/Control/FaderWidgetTarvo.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetFaderWidgetTarvo::mChannelTypeIndexToCodes
    = Families::Large::ControlChannelTypes();

const cZUNetWidget::tCodeTable cZUNetFaderWidgetTarvo::mFaderLevelTypeIndexToCodes
    = Families::Large::ChannelLevelTypes();

const QString& cZUNetFaderWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_fader");
    return type;
}

std::list<std::string> cZUNetFaderWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    return RequestRegExps(mFaderLevelTypeIndexToCodes, mChannelTypeIndexToCodes);
}

void cZUNetFaderWidgetTarvo::Init()
{
    // InitLeaf runs after the base Init, so this leaf's combos, ordering and connections come
    // last.
    cZUNetFaderWidget::Init();
    InitLeaf(mChannelTypeIndexToCodes, mFaderLevelTypeIndexToCodes);
}
