/*
 * Supplies the first family's gain-reduction meter with its type key, the comp and gate meter
 * types, and eight channel types picked from the large family, and builds its request patterns
 * from these two tables, 2 by 8 = 16.
 */
#include "Quendle/Widgets/Indicator/GRMeterWidgetTarvo.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetTarvo::mMeterTypeIndexToCodes
    = Families::Pick(Families::MeterTypes(), { "comp", "gate" });
const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetTarvo::mChannelTypeIndexToCodes
    = Families::Pick(Families::Large::ChannelTypes(), { "ip", "grp", "stgrp", "aux", "staux", "main", "mtx", "stmtx" });

const QString& cZUNetGRMeterWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_grmeter");
    return type;
}

std::list<std::string> cZUNetGRMeterWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    return RequestRegExps(mMeterTypeIndexToCodes, mChannelTypeIndexToCodes);
}
