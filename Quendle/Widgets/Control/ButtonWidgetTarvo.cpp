/*
 * The large-family button. It fixes the function and channel-type tables, the type key
 * zunet_button and the request patterns. Its Init declares the family's Function, PAFL,
 * channel-type and scene properties before FinishInit builds drivers and visibility from them.
 */
#include "Quendle/Widgets/Control/ButtonWidgetTarvo.h"

#include "Quendle/Widgets/Families/Families.h"

// Fifteen codes for this family; the request patterns are built from them, function by function.
const cZUNetWidget::tCodeTable cZUNetButtonWidgetTarvo::mButtonFunctionIndexToCodes
    = Families::Pick(Families::Large::Functions(),
        { "mute", "pafl", "paflclear", "scenerecall", "talkbackassign", "mutegrp", "levelup", "leveldown",
            "sendlevelup", "sendleveldown", "ammchactive", "amminout", "taptempo", "custmidi", "sendonoff" });

const cZUNetWidget::tCodeTable& cZUNetButtonWidgetTarvo::mChannelTypeIndexToCodes
    = Families::Large::ControlChannelTypes();

cZUNetButtonWidgetTarvo::cZUNetButtonWidgetTarvo(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetButtonWidget(id, parent, configuration)
{
}

const QString& cZUNetButtonWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_button");
    return type;
}

void cZUNetButtonWidgetTarvo::Init()
{
    cZUNetButtonWidget::Init();
    // Shared by every button of the family.
    static const QStringList channelTypes = mChannelTypeIndexToCodes.Labels();
    // Function is declared before the other properties, and FinishInit runs last because it reads
    // the Function row.
    DeclareFunction();
    mPAFLNumber.Declare(*this, "PAFL Number", 1, 1, 1000);
    mChannelType.Declare(*this, "Channel Type", 0, channelTypes);
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, channelTypes);
    mSceneNumber.Declare(*this, "Scene Number", 1, 1, 500);
    FinishInit();
}

std::list<std::string> cZUNetButtonWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    // Built once on the first call and shared by every instance.
    static const std::list<std::string> patterns
        = RequestPatterns(mButtonFunctionIndexToCodes, mChannelTypeIndexToCodes);
    return patterns;
}
