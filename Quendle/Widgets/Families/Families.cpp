/*
 * Builds every label/code table the two families' widgets use. Each table is a function-local
 * static, so it is built on its first call and then shared; C++ makes that first build happen
 * once, even with several threads. Pick and Relabel make a family's narrower lists from its full
 * vocabulary, keeping the rows' wording identical. The family function lists start with the rows
 * both families have, followed by each family's own rows.
 */
#include "Quendle/Widgets/Families/Families.h"

#include "ZUNet/Core/Trace.h"

namespace
{

// The second family calls a stored mix a preset, and the large family calls it a scene; only the
// label changes, never the code.
QString SceneWord(bool second)
{
    return second ? QStringLiteral("Preset") : QStringLiteral("Scene");
}

/// The function rows both families have, with the family's word for a stored mix.
cCodeTable CommonFunctions(bool second)
{
    // The row order here is the order of the first rows in both families' function combos.
    return {
        { QStringLiteral("Mute"), QStringLiteral("mute") },
        { SceneWord(second) + QStringLiteral(" Recall"), QStringLiteral("scenerecall") },
        { QStringLiteral("Level Up"), QStringLiteral("levelup") },
        { QStringLiteral("Level Down"), QStringLiteral("leveldown") },
        { QStringLiteral("AMM Channel Active"), QStringLiteral("ammchactive") },
        { QStringLiteral("AMM In-Out"), QStringLiteral("amminout") },
        { QStringLiteral("Custom MIDI"), QStringLiteral("custmidi") },
        { QStringLiteral("Fader Start"), QStringLiteral("faderstart") },
        { QStringLiteral("Fader On Off"), QStringLiteral("faderonoff") },
        { QStringLiteral("Channel Name"), QStringLiteral("channelname") },
        { QStringLiteral("Fader Level"), QStringLiteral("channellevel") },
        { SceneWord(second) + QStringLiteral(" Name"), QStringLiteral("scenename") },
    };
}

} // namespace

namespace Families
{

const cCodeTable& MeterTypes()
{
    // One vocabulary for both families, so a meter-type code means the same thing to every meter
    // widget.
    static const cCodeTable table {
        { QStringLiteral("Post Preamp"), QStringLiteral("postpre") },
        { QStringLiteral("Post Insert Return"), QStringLiteral("postins") },
        { QStringLiteral("Post PEQ"), QStringLiteral("postpeq") },
        { QStringLiteral("Post GEQ"), QStringLiteral("postgeq") },
        { QStringLiteral("Post Compressor"), QStringLiteral("postcomp") },
        { QStringLiteral("Post Fader"), QStringLiteral("postfad") },
        { QStringLiteral("Post Delay"), QStringLiteral("postdelay") },
        { QStringLiteral("Post Full Range Limiter"), QStringLiteral("postlim") },
        // The gain-reduction meters' sources.
        { QStringLiteral("Compressor"), QStringLiteral("comp") },
        { QStringLiteral("Gate"), QStringLiteral("gate") },
        { QStringLiteral("Full Range Limiter"), QStringLiteral("limiter") },
    };
    return table;
}

cCodeTable Pick(const cCodeTable& vocabulary, std::initializer_list<const char*> codes)
{
    // Reserving one slot per requested code avoids regrowth, since a correct list keeps every
    // code.
    cCodeTable table;
    table.reserve(int(codes.size()));
    // Rows come out in the order of `codes`, not the vocabulary's order:
    // Pick(Second::ChannelTypes(), { "ip", "zone" }) gives Input, then Zone.
    for (const char* code : codes) {
        // The match is on the code, never the label, because one vocabulary can show the same
        // label for several codes.
        const int index = vocabulary.IndexOfCode(QLatin1String(code));
        // A debug build stops here with the unknown code in the message; a release build logs it
        // and goes on without the row.
        Q_ASSERT_X(index >= 0, "Families::Pick", code);
        if (index >= 0)
            table.append(vocabulary.at(index));
        else
            ZU_ERR("No row for code %s", code);
    }
    return table;
}

// `table` is taken by value, so the caller's table is left unchanged and the relabelled copy is
// returned.
cCodeTable Relabel(cCodeTable table, const char* code, const QString& label)
{
    const int index = table.IndexOfCode(QLatin1String(code));
    Q_ASSERT_X(index >= 0, "Families::Relabel", code);
    // Only the label (`first`) changes; the code stays as it is, so layouts that store the code
    // still read back.
    if (index >= 0)
        table[index].first = label;
    return table;
}

namespace Large
{

const cCodeTable& ChannelTypes()
{
    static const cCodeTable table {
        { QStringLiteral("DCA"), QStringLiteral("dca") },
        { QStringLiteral("Input"), QStringLiteral("ip") },
        { QStringLiteral("Mono Group"), QStringLiteral("grp") },
        { QStringLiteral("Stereo Group"), QStringLiteral("stgrp") },
        { QStringLiteral("Mono Aux"), QStringLiteral("aux") },
        { QStringLiteral("Stereo Aux"), QStringLiteral("staux") },
        { QStringLiteral("Main"), QStringLiteral("main") },
        { QStringLiteral("Mono Matrix"), QStringLiteral("mtx") },
        { QStringLiteral("Stereo Matrix"), QStringLiteral("stmtx") },
        { QStringLiteral("Mono FX Send"), QStringLiteral("fx") },
        { QStringLiteral("Stereo FX Send"), QStringLiteral("stfx") },
        { QStringLiteral("FX Return"), QStringLiteral("fxret") },
        { QStringLiteral("Monitor"), QStringLiteral("mon") },
    };
    return table;
}

const cCodeTable& Functions()
{
    // The lambda runs once, on the first call, and its result becomes the static table.
    static const cCodeTable table = [] {
        cCodeTable rows = CommonFunctions(false);
        // The family's own rows are appended after the common ones, so the common rows keep their
        // positions in the combo.
        rows += cCodeTable {
            { QStringLiteral("PAFL"), QStringLiteral("pafl") },
            { QStringLiteral("PAFL Clear"), QStringLiteral("paflclear") },
            { QStringLiteral("Talkback Assign"), QStringLiteral("talkbackassign") },
            { QStringLiteral("Mute Group"), QStringLiteral("mutegrp") },
            { QStringLiteral("Send Level Up"), QStringLiteral("sendlevelup") },
            { QStringLiteral("Send Level Down"), QStringLiteral("sendleveldown") },
            { QStringLiteral("Tap Tempo"), QStringLiteral("taptempo") },
            { QStringLiteral("Send Assign"), QStringLiteral("sendonoff") },
        };
        return rows;
    }();
    return table;
}

const cCodeTable& LevelTypes()
{
    static const cCodeTable table {
        { QStringLiteral("Main Level"), QStringLiteral("mainlevel") },
        { QStringLiteral("Send Level"), QStringLiteral("sendlevel") },
        { QStringLiteral("Output Balance"), QStringLiteral("outputBal") },
        { QStringLiteral("Pan"), QStringLiteral("pan") },
        { QStringLiteral("Level"), QStringLiteral("level") },
    };
    return table;
}

const cCodeTable& ControlChannelTypes()
{
    // Every channel type except "mon", in the vocabulary's order.
    static const cCodeTable table = Pick(
        ChannelTypes(), { "dca", "ip", "grp", "stgrp", "aux", "staux", "main", "mtx", "stmtx", "fx", "stfx", "fxret" });
    return table;
}

const cCodeTable& ChannelLevelTypes()
{
    // The first two level types; the rest of LevelTypes is left out of this list.
    static const cCodeTable table = Pick(LevelTypes(), { "mainlevel", "sendlevel" });
    return table;
}

} // namespace Large

namespace Second
{

const cCodeTable& ChannelTypes()
{
    // Rooms exist only here, and ControlChannelTypes leaves them out.
    static const cCodeTable table {
        { QStringLiteral("Control Group"), QStringLiteral("controlgrp") },
        { QStringLiteral("Input"), QStringLiteral("ip") },
        { QStringLiteral("Zone"), QStringLiteral("zone") },
        { QStringLiteral("Room"), QStringLiteral("room") },
    };
    return table;
}

const cCodeTable& Functions()
{
    static const cCodeTable table = [] {
        cCodeTable rows = CommonFunctions(true);
        // The cross-point level rows reuse the large family's send-level codes, "sendlevelup" and
        // "sendleveldown", under XPoint labels.
        rows += cCodeTable {
            { QStringLiteral("XPoint Mute"), QStringLiteral("xpmute") },
            { QStringLiteral("XPoint Level Up"), QStringLiteral("sendlevelup") },
            { QStringLiteral("XPoint Level Down"), QStringLiteral("sendleveldown") },
            { QStringLiteral("Custom IP"), QStringLiteral("custip") },
            { QStringLiteral("Paging"), QStringLiteral("paging") },
            { QStringLiteral("Playback"), QStringLiteral("playback") },
            { QStringLiteral("Room Divider"), QStringLiteral("roomdivider") },
        };
        return rows;
    }();
    return table;
}

const cCodeTable& LevelTypes()
{
    // Labels repeat ("Level" twice, "XPoint Level" twice), so a lookup by label can find the wrong
    // row; rows differ only by code.
    static const cCodeTable table {
        { QStringLiteral("Level"), QStringLiteral("mainlevel") },
        { QStringLiteral("XPoint Level"), QStringLiteral("sendlevel") },
        { QStringLiteral("Level"), QStringLiteral("corvolevel") },
        { QStringLiteral("XPoint Level"), QStringLiteral("corvoxplevel") },
        { QStringLiteral("Output Balance"), QStringLiteral("corvooutputBal") },
        // The rotary's codes before the level law of this family; still read from old layouts.
        { QStringLiteral("OldLevel"), QStringLiteral("level") },
        { QStringLiteral("Old Output Balance"), QStringLiteral("outputBal") },
    };
    return table;
}

const cCodeTable& ControlChannelTypes()
{
    // Control Group, Input and Zone, in that order; Room is left out.
    static const cCodeTable table = Pick(ChannelTypes(), { "controlgrp", "ip", "zone" });
    return table;
}

const cCodeTable& ChannelLevelTypes()
{
    // The codes "mainlevel" and "sendlevel", which this family shows as "Level" and "XPoint
    // Level".
    static const cCodeTable table = Pick(LevelTypes(), { "mainlevel", "sendlevel" });
    return table;
}

const cCodeTable& CrossPointSources()
{
    // The inputs and the zones can feed a cross-point.
    static const cCodeTable table = Pick(ChannelTypes(), { "ip", "zone" });
    return table;
}

const cCodeTable& CrossPointDestinations()
{
    // A one-row table: a zone is the only cross-point destination.
    static const cCodeTable table = Pick(ChannelTypes(), { "zone" });
    return table;
}

} // namespace Second

const cCodeTable& OnOff()
{
    // Shared by both families; "on" comes before "off", so "On" is the combo's first entry.
    static const cCodeTable table {
        { QStringLiteral("On"), QStringLiteral("on") },
        { QStringLiteral("Off"), QStringLiteral("off") },
    };
    return table;
}

const cCodeTable& Orientations()
{
    static const cCodeTable table {
        { QStringLiteral("Vertical"), QStringLiteral("vertical") },
        { QStringLiteral("Horizontal"), QStringLiteral("horizontal") },
    };
    return table;
}

const cCodeTable& Sides()
{
    // The stored codes carry an "hs" suffix, while the labels are plain.
    static const cCodeTable table {
        { QStringLiteral("Left"), QStringLiteral("lefths") },
        { QStringLiteral("Right"), QStringLiteral("righths") },
    };
    return table;
}

} // namespace Families
