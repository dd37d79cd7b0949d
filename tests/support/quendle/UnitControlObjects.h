#pragma once

// Unit-side objects of the test unit program that the plain mixer objects (one number per
// parameter) cannot stand in for. Gains, pans and switches are plain mixer objects; these are the
// rest (source selectors, channel names), each kind read from its own array of the description file.

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

class cTestConfigManager;
class cUnitChannelObject;
class cUnitSourceObject;

/// Every such object of the unit, made from the description. Its commands run under the poll lock.
///
/// "sources": [ { "name": OBJECT, "keys": [KEY...], "current": N, "sources": [[NAME, COLOUR]...] } ]
///   One source selector's objects as one object: parameter 0 the number of sources (one byte),
///   1 the current source (one byte, the runner may write it), then a name (text) and a colour
///   (a channel colour index, one byte) per source. Each KEY answers with the four pairs a selector
///   binds to. Commands:
///     "source OBJECT"                 reports "unit: source OBJECT count N current C names A|B|..."
///     "source OBJECT count N"         the number of sources changes (names and colours are kept)
///     "source OBJECT current N"       the current source changes at the unit
///     "source OBJECT name I TEXT"     source I's name changes
///     "source OBJECT colour I N"      source I's colour changes
///
/// "channels": [ { "name": OBJECT, "keys": [KEY...], "colour": N, "label": TEXT } ]
///   A channel strip's name object: parameter 0 the channel's colour (a channel colour index, one
///   byte), 1 its name (text). Each KEY (a text widget's "channelname/...") answers with the colour
///   pair, then the name pair. Commands:
///     "channel OBJECT"                reports "unit: channel OBJECT links L colour N name TEXT", L the
///                                     objects its name informs
///     "channel OBJECT name TEXT"      the name changes at the unit
///     "channel OBJECT colour N"       the colour changes at the unit
class cUnitControlObjects
{
public:
    cUnitControlObjects(const QJsonObject& description, cTestConfigManager& manager);
    ~cUnitControlObjects();

    /// Carries out one of the commands above; false when the line is none of them.
    bool Command(const QStringList& words);

private:
    bool SourceCommand(const QStringList& words);
    bool ChannelCommand(const QStringList& words);

    std::vector<std::unique_ptr<cUnitSourceObject>> mSources;
    std::vector<std::unique_ptr<cUnitChannelObject>> mChannels;
};
