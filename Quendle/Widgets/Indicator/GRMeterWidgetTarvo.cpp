#include "Quendle/Widgets/Indicator/GRMeterWidgetTarvo.h"

const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetTarvo::mMeterTypeIndexToCodes {
    { QStringLiteral("Compressor"), QStringLiteral("comp") },
    { QStringLiteral("Gate"), QStringLiteral("gate") },
};
const cZUNetWidget::tCodeTable cZUNetGRMeterWidgetTarvo::mChannelTypeIndexToCodes {
    { QStringLiteral("Input"), QStringLiteral("ip") },
    { QStringLiteral("Mono Group"), QStringLiteral("grp") },
    { QStringLiteral("Stereo Group"), QStringLiteral("stgrp") },
    { QStringLiteral("Mono Aux"), QStringLiteral("aux") },
    { QStringLiteral("Stereo Aux"), QStringLiteral("staux") },
    { QStringLiteral("Main"), QStringLiteral("main") },
    { QStringLiteral("Mono Matrix"), QStringLiteral("mtx") },
    { QStringLiteral("Stereo Matrix"), QStringLiteral("stmtx") },
};

const QString& cZUNetGRMeterWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_grmeter");
    return type;
}

std::list<std::string> cZUNetGRMeterWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    return RequestRegExps(mMeterTypeIndexToCodes, mChannelTypeIndexToCodes);
}
