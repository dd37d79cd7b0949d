#pragma once

#include "Quendle/Widgets/Base/WidgetHelpers.h"

#include <initializer_list>

/// The label/code vocabularies of the two mixer families, every row written once: the large family
/// (the `zunet_` keys) and the second family (the `vsp_` keys). A widget's table is a list of codes
/// over them, in the order its combo shows them. The families name some codes differently ("Scene
/// Recall" and "Preset Recall" are both `scenerecall`), so each family has its own vocabulary; the
/// kinds every widget shares (on/off, orientation, sides) have one.
namespace Families
{

/// The rows of `vocabulary` with `codes`, in that order. A code the vocabulary lacks is a slip in
/// the caller's list: asserted, and left out in a release build.
cCodeTable Pick(const cCodeTable& vocabulary, std::initializer_list<const char*> codes);
/// `table` with the row of `code` shown as `label`, for the one list whose words differ from its
/// family's.
cCodeTable Relabel(cCodeTable table, const char* code, const QString& label);

namespace Large
{
const cCodeTable& ChannelTypes();
const cCodeTable& Functions();
const cCodeTable& LevelTypes();
/// The channels a control or a channel's text addresses: all but the monitor.
const cCodeTable& ControlChannelTypes();
/// A fader's and a channel's text's level: main or send.
const cCodeTable& ChannelLevelTypes();
} // namespace Large

namespace Second
{
const cCodeTable& ChannelTypes();
const cCodeTable& Functions();
const cCodeTable& LevelTypes();
/// The channels a fader, a mute or a channel's text addresses: no rooms.
const cCodeTable& ControlChannelTypes();
/// A fader's and a channel's text's level: the channel's or a cross-point's.
const cCodeTable& ChannelLevelTypes();
/// A cross-point's source and destination.
const cCodeTable& CrossPointSources();
const cCodeTable& CrossPointDestinations();
} // namespace Second

// Shared by both families and every widget that has them.
const cCodeTable& MeterTypes();
const cCodeTable& OnOff();
const cCodeTable& Orientations();
const cCodeTable& Sides();

} // namespace Families
