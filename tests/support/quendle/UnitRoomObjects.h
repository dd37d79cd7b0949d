#pragma once

// A venue's room objects in the unit program of the tests: the room plan, the lowest room each room
// is combined with, the room names and the dividers between rooms, read from the "rooms" array of
// the description file.

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

class cTestConfigManager;
class cUnitRooms;

/// Every venue of the unit. Its commands run under the poll lock.
///
/// "rooms": [ { "name": OBJECT, "key": KEY, "grid": [ROW...], "names": [NAME...], "open": ["LOW/HIGH"...] } ]
///   OBJECT holds parameter 0 the room vector (a byte per room, then the 16 x 16 grid row by row: a
///   hex digit of ROW is the cell's room, anything else no room), 1 the lowest room each room is
///   combined with (16 bytes), then the names of rooms 1 to 16. KEY (default "rooms") answers with
///   those 18 pairs. Each pair of rooms LOW < HIGH (0-based) has a divider object
///   "OBJECT_divider_LOW_HIGH", one byte, 1 while the divider's wall is in place, which the runner may
///   write; the key "roomdivider/LOW/HIGH" answers with it. Dividers are in place unless listed
///   in "open". Rooms that share a cell edge with an open divider between them are combined, and
///   the lowest rooms follow every change. Commands:
///     "rooms OBJECT"                      reports "unit: rooms OBJECT lowest L0,...,L15 open A/B,..."
///     "rooms OBJECT grid ROW..."          the grid changes ("-" for an empty row)
///     "rooms OBJECT name N TEXT"          room N's (1-based) name changes
///     "rooms OBJECT divider LOW HIGH 0|1" a divider is opened (0) or put in place (1) at the unit
///     "rooms OBJECT toggle MS"            every MS ms (0: no more) every divider between neighbours
///                                         changes, each tick one change of the lowest rooms
class cUnitRoomObjects
{
public:
    cUnitRoomObjects(const QJsonObject& description, cTestConfigManager& manager);
    ~cUnitRoomObjects();

    /// Carries out one of the commands above; false when the line is none of them.
    bool Command(const QStringList& words);

private:
    std::vector<std::unique_ptr<cUnitRooms>> mVenues;
};
