/*
 * Fills the rotary for the large family: its control types are pan and level, its channel types
 * are the family's control channel types, and its type key is zunet_rotary. Init declares the
 * channel, destination and control type combos after the base has made the driver. It then
 * connects them, orders the editor list and sets visibility. GetAllObjectRequestRegExpsStatic
 * lists every key pattern this rotary can request.
 */
#include "Quendle/Widgets/Control/RotaryWidgetTarvo.h"

#include "Quendle/Widgets/Families/Families.h"

const cZUNetWidget::tCodeTable cZUNetRotaryWidgetTarvo::mControlTypeIndexToCodes
    = Families::Pick(Families::Large::LevelTypes(), { "pan", "level" });

const cZUNetWidget::tCodeTable& cZUNetRotaryWidgetTarvo::mChannelTypeIndexToCodes
    = Families::Large::ControlChannelTypes();

const QString& cZUNetRotaryWidgetTarvo::TypeKey()
{
    static const QString type = QStringLiteral("zunet_rotary");
    return type;
}

std::list<std::string> cZUNetRotaryWidgetTarvo::GetAllObjectRequestRegExpsStatic()
{
    std::list<std::string> expressions;
    const QStringList channelTypes = mChannelTypeIndexToCodes.Codes();
    for (const QString& control : mControlTypeIndexToCodes.Codes()) {
        // Only pan gets a prefix, matching the key form that GetObjectNamesAndParametersString
        // builds for these two control types.
        const QString prefix = control == QLatin1String("pan") ? QStringLiteral("pan/") : QString();
        for (const QString& level : mRotaryLevelTypeIndexToCodes.Codes()) {
            for (const QString& type : channelTypes) {
                // Every level type except sendlevel gives one pattern per channel type, such as
                // "pan/mainlevel/T/\d+". sendlevel gives one pattern for each pair of source type
                // and destination type.
                if (level != QLatin1String("sendlevel")) {
                    expressions.push_back((prefix + level + '/' + type + QStringLiteral("/\\d+")).toStdString());
                    continue;
                }
                for (const QString& dest : channelTypes)
                    expressions.push_back((prefix + QStringLiteral("sendlevel/") + type + QStringLiteral("/\\d+/")
                        + dest + QStringLiteral("/\\d+"))
                                              .toStdString());
            }
        }
    }
    return expressions;
}

void cZUNetRotaryWidgetTarvo::Init()
{
    cZUNetRotaryWidget::Init();
    // The label lists are built once and shared by every instance.
    static const QStringList channelTypes = mChannelTypeIndexToCodes.Labels();
    static const QStringList controlTypes = mControlTypeIndexToCodes.Labels();
    mChannelType.Declare(*this, "Channel Type", 0, channelTypes);
    mDestChannelType.Declare(*this, "Dest Channel Type", 0, channelTypes);
    mControlType.Declare(*this, "Control Type", 0, controlTypes);
    // Connections come after the declarations so that the connected properties exist. Visibility
    // is set last, once every property is in place.
    ConnectSignalsAndSlots();
    AddProppertiesToList();
    SetPropertyVisibility();
}

void cZUNetRotaryWidgetTarvo::ConnectSignalsAndSlots()
{
    cZUNetRotaryWidget::ConnectSignalsAndSlots();
    mControlType.Connect(&cZUNetRotaryWidget::PropertyControlTypeChanged);
    mChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyChannelTypeChanged);
    mDestChannelType.Connect(&cZUNetLevelControlWidgetBase::PropertyDestChannelTypeChanged);
}
