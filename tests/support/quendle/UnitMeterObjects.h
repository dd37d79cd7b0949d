#pragma once

// The unit's meter objects for the test unit program: each sends a level to the objects it informs,
// as a stream message or as a datagram, the way a mixer's meters send.

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

class cUnitMeterObject;

/// Every meter object of the unit, made from the description. Its commands run under the poll lock.
///
/// "meters": [ { "name": OBJECT, "datagram": true|false } ]
///   One meter object of one parameter, level in 1/256 dB relative to +18 dB (two bytes, signed).
///   The keys that name it are in "keys" as for any object. Commands:
///     "level OBJECT DB"               the meter sends DB (dB, a decimal) to every linked object
///     "meterlinks OBJECT"             reports "unit: meterlinks OBJECT N", the objects it informs
class cUnitMeterObjects
{
public:
    explicit cUnitMeterObjects(const QJsonObject& description);
    ~cUnitMeterObjects();

    /// Carries out one of the commands above; false when the line is none of them.
    bool Command(const QStringList& words);

private:
    std::vector<std::unique_ptr<cUnitMeterObject>> mMeters;
};
