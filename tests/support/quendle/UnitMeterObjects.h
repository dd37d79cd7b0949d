#pragma once

// The unit's meter objects for the test unit program: each sends a level to the objects it informs,
// as a stream message or as a datagram, the way a mixer's meters send.

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;
class cUnitMeterObject;

/// The level meter `meter` (its place in "meters") sends in round `round` of "meterrun": whole dB
/// from -36 to +13, a new one every round, neighbours apart.
inline double UnitMeterLevel(int meter, long round)
{
    return -36.0 + double((round * 7 + long(meter) * 13) % 50);
}

/// Every meter object of the unit, made from the description. Its commands run under the poll lock.
///
/// "meters": [ { "name": OBJECT, "datagram": true|false } ]
///   One meter object of one parameter, level in 1/256 dB relative to +18 dB (two bytes, signed).
///   The keys that name it are in "keys" as for any object. Commands:
///     "level OBJECT DB"               the meter sends DB (dB, a decimal) to every linked object
///     "meterlinks OBJECT"             reports "unit: meterlinks OBJECT N", the objects it informs
///     "meterrun MS [ROUNDS]"          every MS ms (0: no more) every meter sends its next level by
///                                     itself, UnitMeterLevel(meter, round) with rounds counted from 0
///                                     at the command; with ROUNDS it stops after that many and
///                                     reports "unit: meterrun done ROUNDS", the way a console's
///                                     meters stream at their own pace; a run stopped or replaced
///                                     reports "unit: meterrun rounds N", the rounds it sent
class cUnitMeterObjects
{
public:
    explicit cUnitMeterObjects(const QJsonObject& description);
    ~cUnitMeterObjects();

    /// Carries out one of the commands above; false when the line is none of them.
    bool Command(const QStringList& words);

private:
    /// Stops a run, then with `periodMs` above 0 starts one of `rounds` rounds (0: no end).
    void Run(int periodMs, long rounds);

    std::vector<std::unique_ptr<cUnitMeterObject>> mMeters;
    // Goes before the meters it sends for.
    std::unique_ptr<QTimer> mRunTimer;
    long mRound = 0;
};
