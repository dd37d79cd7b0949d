/*
 * Builds each venue's room objects from the description and keeps the combined-room table in step
 * with the grid and the dividers. Each venue has one plan object and one byte object per room
 * pair. The plan holds the room vector, the lowest room of each combined group and the room names.
 * A divider write from a link, a command or the toggle timer ends in Recombine. Recombine merges
 * neighbouring rooms whose divider is open and writes the plan's lowest-room parameter only when
 * that table changes. mLock guards the grid and the last table, and the callers hold the poll lock
 * for the object writes.
 */
#include "tests/support/quendle/UnitRoomObjects.h"

#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"
#include "tests/support/quendle/BytesObject.h"
#include "tests/support/quendle/TestConfigManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <utility>

namespace
{

constexpr int kRooms = 16;
constexpr int kSide = 16;
// Marks an empty cell. It lies outside the 0 to 15 range a hex digit gives and still fits one byte
// of the vector.
constexpr int kNoRoom = 255;
// Parameter indices of the plan: 0 is the vector, 1 is the lowest rooms, and 2 to 17 are the names
// of rooms 1 to 16.
constexpr UWORD kVector = 0;
constexpr UWORD kLowest = 1;
constexpr UWORD kFirstName = 2;

using tGrid = std::array<int, kSide * kSide>;
using tPair = std::pair<int, int>;

/// A hex digit per cell, anything else (and "-", a whole empty row) no room.
tGrid GridFromRows(const QStringList& rows)
{
    tGrid grid;
    // Cells of missing or short rows keep this value. Characters past column 16 or rows past 16
    // are ignored.
    grid.fill(kNoRoom);
    for (int y = 0; y < rows.size() && y < kSide; ++y) {
        for (int x = 0; x < rows[y].size() && x < kSide; ++x) {
            bool ok = false;
            // Parses one character as hex, so "a" gives room 10, while "-" or "g" fails and leaves
            // the cell empty.
            const int room = QString(rows[y][x]).toInt(&ok, 16);
            if (ok)
                grid[std::size_t(y * kSide + x)] = room;
        }
    }
    return grid;
}

/// Pairs of different rooms that share a cell edge.
std::set<tPair> Neighbours(const tGrid& grid)
{
    std::set<tPair> pairs;
    // Stores each pair as (smaller, larger), so (3,1) and (1,3) are one entry. Equal rooms and
    // empty cells are skipped.
    auto meet = [&pairs](int a, int b) {
        if (a != b && a != kNoRoom && b != kNoRoom)
            pairs.insert({ std::min(a, b), std::max(a, b) });
    };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int room = grid[std::size_t(y * kSide + x)];
            // Each cell is compared only with its right and lower neighbour, so every shared edge
            // is visited once. For example, row "01" yields (0,1).
            if (x + 1 < kSide)
                meet(room, grid[std::size_t(y * kSide + x + 1)]);
            if (y + 1 < kSide)
                meet(room, grid[std::size_t((y + 1) * kSide + x)]);
        }
    }
    return pairs;
}

} // namespace

/// A divider's one byte, 1 while its wall is in place; the runner's change is told to the venue.
class cUnitDivider : public cBytesObject
{
public:
    cUnitDivider(const std::string& name, bool inPlace, std::function<void()> changed)
        : cBytesObject(name.c_str(), 1)
        , mChanged(std::move(changed))
    {
        SetInPlace(inPlace);
    }

    bool InPlace() const
    {
        const QByteArray bytes = Bytes(0);
        // A divider with no byte counts as open.
        return !bytes.isEmpty() && bytes[0] != 0;
    }
    /// The caller holds the poll lock.
    void SetInPlace(bool inPlace) { SetBytes(0, QByteArray(1, inPlace ? '\1' : '\0')); }

    void EntrypointMessage(cZUNetMessage& message) override
    {
        // Only a state write is length-checked and triggers recombination; other methods go to the
        // base unchanged.
        const bool state = message.mMethod == PARAMETER_BASE;
        // A switch's state is one byte.
        if (state && !ZU_CHECK_LENGTH(message, 1))
            return;
        cBytesObject::EntrypointMessage(message);
        // Runs after the base call has stored the byte, so Recombine reads the new state.
        if (state)
            mChanged();
    }

private:
    const std::function<void()> mChanged;
};

/// One venue: its plan object and a divider for every pair of rooms (see cUnitRoomObjects).
class cUnitRooms
{
public:
    cUnitRooms(const QJsonObject& entry, cTestConfigManager& manager)
        : mName(entry.value(QStringLiteral("name")).toString())
        , mPlan(mName.toUtf8().constData(), UWORD(kFirstName + kRooms))
    {
        std::set<tPair> open;
        for (const QJsonValue& value : entry.value(QStringLiteral("open")).toArray()) {
            const QStringList rooms = value.toString().split(QLatin1Char('/'));
            // A missing half reads as 0, and only LOW < HIGH can match a divider, so "2/1" or "3"
            // opens nothing.
            open.insert({ rooms.value(0).toInt(), rooms.value(1).toInt() });
        }
        // Every pair from the start: the key table is not to change while the manager answers.
        for (int low = 0; low < kRooms; ++low) {
            // Makes 120 dividers for 16 rooms, each owned by mDividers. Their callback captures
            // this, so they must not outlive the venue.
            for (int high = low + 1; high < kRooms; ++high) {
                const std::string name
                    = mName.toStdString() + "_divider_" + std::to_string(low) + "_" + std::to_string(high);
                auto divider
                    = std::make_unique<cUnitDivider>(name, open.count({ low, high }) == 0, [this] { Recombine(); });
                manager.SetKey("roomdivider/" + std::to_string(low) + "/" + std::to_string(high),
                    { { name, UWORD(PARAMETER_BASE) } });
                mDividers.emplace(tPair { low, high }, std::move(divider));
            }
        }
        const QJsonArray names = entry.value(QStringLiteral("names")).toArray();
        for (int room = 0; room < kRooms; ++room)
            mPlan.SetText(UWORD(kFirstName + room), names.at(room).toString().toUtf8());
        QStringList rows;
        for (const QJsonValue& row : entry.value(QStringLiteral("grid")).toArray())
            rows << row.toString();
        // Must come after the dividers exist, because SetGrid recombines. Since mLowest starts
        // empty, this first table is always sent.
        SetGrid(GridFromRows(rows));
        std::list<std::pair<std::string, UWORD>> pairs;
        // The key answers with all 18 plan parameters in order.
        for (int parameter = 0; parameter < kFirstName + kRooms; ++parameter)
            pairs.emplace_back(mPlan.GetName(), UWORD(PARAMETER_BASE + parameter));
        manager.SetKey(entry.value(QStringLiteral("key")).toString(QStringLiteral("rooms")).toStdString(), pairs);
    }

    // The toggle's timer goes first: it calls into this venue.
    ~cUnitRooms() { delete mToggle; }

    QString Name() const { return mName; }

    /// The caller holds the poll lock.
    bool Command(const QStringList& words)
    {
        const QString what = words.value(2);
        // Here words[0] is "rooms" and words[1] is this venue's name.
        if (words.size() == 2) {
            Report();
        } else if (what == QLatin1String("grid") && words.size() >= 4) {
            QStringList rows = words.mid(3);
            for (QString& row : rows) {
                // A lone "-" stands for an empty row, since an empty word cannot be given.
                if (row == QLatin1String("-"))
                    row.clear();
            }
            SetGrid(GridFromRows(rows));
        } else if (what == QLatin1String("name") && words.size() >= 4) {
            const int room = words[3].toInt();
            // Room N is 1-based and maps to parameter N + 1, so room 1 gives parameter 2. Other
            // numbers are ignored but still count as carried out.
            if (room >= 1 && room <= kRooms)
                mPlan.SetText(UWORD(kFirstName + room - 1), words.mid(4).join(QLatin1Char(' ')).toUtf8());
        } else if (what == QLatin1String("divider") && words.size() == 6) {
            const auto divider = mDividers.find({ words[3].toInt(), words[4].toInt() });
            // The lookup fails when LOW is not below HIGH or either is out of range.
            if (divider == mDividers.end())
                return false;
            divider->second->SetInPlace(words[5].toInt() != 0);
            // SetInPlace does not call the change callback, so recombining is done here.
            Recombine();
        } else if (what == QLatin1String("toggle") && words.size() == 4) {
            Toggle(words[3].toInt());
        } else {
            return false;
        }
        return true;
    }

private:
    void SetGrid(const tGrid& grid)
    {
        // The vector is 16 room bytes (0 to 15) followed by the 256 cells row by row, 272 bytes in
        // all. An empty cell becomes byte 0xFF.
        QByteArray vector(kRooms + kSide * kSide, '\0');
        for (int room = 0; room < kRooms; ++room)
            vector[room] = char(room);
        for (int cell = 0; cell < kSide * kSide; ++cell)
            vector[kRooms + cell] = char(grid[std::size_t(cell)]);
        {
            std::lock_guard<std::mutex> locker(mLock);
            mGrid = grid;
        }
        mPlan.SetBytes(kVector, vector);
        Recombine();
    }

    /// The lowest rooms anew from the open dividers between neighbours; sent when they change.
    /// Under the poll lock, from a command or a divider's message.
    void Recombine()
    {
        QByteArray lowest(kRooms, '\0');
        {
            std::lock_guard<std::mutex> locker(mLock);
            std::array<int, kRooms> root;
            // Each room starts as its own root.
            std::iota(root.begin(), root.end(), 0);
            std::function<int(int)> find
                = [&](int room) { return root[std::size_t(room)] == room ? room : find(root[std::size_t(room)]); };
            for (const tPair& pair : Neighbours(mGrid)) {
                // Neighbour pairs always have LOW < HIGH within 0 to 15, so the lookup finds a
                // divider.
                if (mDividers.at(pair)->InPlace())
                    continue;
                const int a = find(pair.first);
                const int b = find(pair.second);
                // The larger root is joined under the smaller, so every group's root is its lowest
                // room. For example, open 0/1 and 1/2 give 0,0,0,3,... for rooms 0 to 15.
                root[std::size_t(std::max(a, b))] = std::min(a, b);
            }
            for (int room = 0; room < kRooms; ++room)
                lowest[room] = char(find(room));
            // An unchanged table is not resent, so one toggle tick gives at most one change.
            if (lowest == mLowest)
                return;
            mLowest = lowest;
        }
        // The plan is written outside mLock.
        mPlan.SetBytes(kLowest, lowest);
    }

    void Toggle(int periodMs)
    {
        if (!mToggle) {
            // The timer is made once and parented to the application, and it stops when the
            // application is about to quit.
            mToggle = new QTimer(QCoreApplication::instance());
            mToggle->setTimerType(Qt::PreciseTimer);
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, mToggle, &QTimer::stop);
            QObject::connect(mToggle, &QTimer::timeout, [this] {
                // Ticks come from the event loop, not from a command, so the poll lock is taken
                // here.
                SyscallMessagesPollLock();
                std::set<tPair> pairs;
                {
                    std::lock_guard<std::mutex> locker(mLock);
                    pairs = Neighbours(mGrid);
                }
                for (const tPair& pair : pairs) {
                    cUnitDivider& divider = *mDividers.at(pair);
                    // Every neighbouring divider is flipped before the single Recombine.
                    divider.SetInPlace(!divider.InPlace());
                }
                Recombine();
                SyscallMessagesPollUnLock();
            });
        }
        // Stopping first restarts the period from now; zero or a negative period leaves the timer
        // stopped.
        mToggle->stop();
        if (periodMs > 0)
            mToggle->start(periodMs);
    }

    void Report()
    {
        QStringList lowest;
        QStringList open;
        {
            std::lock_guard<std::mutex> locker(mLock);
            for (const char room : mLowest)
                lowest << QString::number(int(UBYTE(room)));
        }
        // Map order lists open pairs by LOW, then by HIGH.
        for (const auto& divider : mDividers) {
            if (!divider.second->InPlace())
                open << QStringLiteral("%1/%2").arg(divider.first.first).arg(divider.first.second);
        }
        ZU_TRACE("unit: rooms %s lowest %s open %s", mName.toUtf8().constData(),
            lowest.join(QLatin1Char(',')).toUtf8().constData(), open.join(QLatin1Char(',')).toUtf8().constData());
    }

    const QString mName;
    cBytesObject mPlan;
    std::map<tPair, std::unique_ptr<cUnitDivider>> mDividers;
    // Guards mGrid and mLowest.
    std::mutex mLock;
    tGrid mGrid {};
    QByteArray mLowest;
    QTimer* mToggle = nullptr;
};

cUnitRoomObjects::cUnitRoomObjects(const QJsonObject& description, cTestConfigManager& manager)
{
    for (const QJsonValue& value : description.value(QStringLiteral("rooms")).toArray())
        mVenues.push_back(std::make_unique<cUnitRooms>(value.toObject(), manager));
}

cUnitRoomObjects::~cUnitRoomObjects() = default;

bool cUnitRoomObjects::Command(const QStringList& words)
{
    // Any "rooms" line counts as handled, even when the venue rejects it or does not exist; the
    // trace tells which.
    if (words.size() < 2 || words[0] != QLatin1String("rooms"))
        return false;
    for (const auto& venue : mVenues) {
        // The first venue with the name takes the command, so a venue with a duplicate name gets
        // none.
        if (venue->Name() == words[1]) {
            if (!venue->Command(words))
                ZU_TRACE("unit: bad rooms command");
            return true;
        }
    }
    ZU_TRACE("unit: no object %s", words[1].toUtf8().constData());
    return true;
}
