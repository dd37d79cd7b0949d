/*
 * Turns a room vector into a grid of room numbers, one per cell, and derives the shapes drawn from
 * it. Segments walks every cell edge where two different values meet, merges runs of them, and
 * sorts the runs so each pair's longest comes first. Dividers keeps one point per pair of real
 * rooms. Rooms gathers each room's cells and bounds, then finds a label square on a grid doubled
 * in resolution, so squares can start on half cells.
 */
#include "Quendle/Widgets/Indicator/RoomsGeometry.h"

#include <algorithm>
#include <tuple>

namespace RoomsGeometry
{

namespace
{

bool IsRoom(int value)
{
    // Anything outside 0..kRooms-1 is not a room.
    return value >= 0 && value < kRooms;
}

/// Whether the doubled cells from (X, Y) over `count` cells along x (`alongX`) or y all hold `room`.
bool RunHolds(int room, int X, int Y, int count, bool alongX, const tDoubleGrid& doubled)
{
    // Stops at the first cell that differs; cells off the doubled grid read as kNoRoom.
    for (int i = 0; i < count; ++i) {
        if (RoomAtDoubleSize(alongX ? X + i : X, alongX ? Y : Y + i, doubled) != room)
            return false;
    }
    return true;
}

} // namespace

tGrid EmptyGrid()
{
    tGrid grid;
    grid.fill(kNoRoom);
    return grid;
}

tGrid GridFromRoomVector(const std::vector<std::uint8_t>& vector, int* outOfRange)
{
    tGrid grid = EmptyGrid();
    if (outOfRange)
        *outOfRange = 0;
    // A vector of any other length gives the empty grid, with outOfRange left at 0.
    if (vector.size() != std::size_t(kRoomVectorLength))
        return grid;
    for (int i = 0; i < kCells; ++i) {
        // The cells follow the first kRooms entries of the vector.
        const int value = vector[std::size_t(kRooms + i)];
        // A value outside the room range leaves kNoRoom in the cell, and it is counted only if it
        // is not kNoRoom itself.
        if (IsRoom(value))
            grid[std::size_t(i)] = value;
        else if (value != kNoRoom && outOfRange)
            ++*outOfRange;
    }
    return grid;
}

tDoubleGrid DoubleGrid(const tGrid& grid)
{
    tDoubleGrid doubled;
    for (int Y = 0; Y < kDoubleSide; ++Y) {
        for (int X = 0; X < kDoubleSide; ++X)
            doubled[std::size_t(Y * kDoubleSide + X)] = grid[std::size_t((Y / 2) * kSide + X / 2)];
    }
    return doubled;
}

int RoomAt(const tGrid& grid, int x, int y)
{
    // Positions off the grid read as kNoRoom, which lets the edge scans look one cell past each
    // border.
    if (x < 0 || y < 0 || x >= kSide || y >= kSide)
        return kNoRoom;
    return grid[std::size_t(y * kSide + x)];
}

int RoomAtDoubleSize(int X, int Y, const tDoubleGrid& doubled)
{
    if (X < 0 || Y < 0 || X >= kDoubleSide || Y >= kDoubleSide)
        return kNoRoom;
    return doubled[std::size_t(Y * kDoubleSide + X)];
}

QRect GetLargestContainedRectWithThisTopLeftDoubleSize(int room, int X, int Y, const tDoubleGrid& doubled)
{
    int size = 0;
    // A square starts only on a cell of the room, and never on the doubled grid's last row.
    if (X < kDoubleSide && Y + 1 < kDoubleSide && RoomAtDoubleSize(X, Y, doubled) == room) {
        size = 1;
        // The square of `size` holds the room; it grows by the next column and row while they do.
        // Rows stop one short of the grid's last.
        while (X + size + 1 <= kDoubleSide && Y + size + 1 < kDoubleSide
            && RunHolds(room, X + size, Y, size + 1, false, doubled)
            && RunHolds(room, X, Y + size, size + 1, true, doubled))
            ++size;
    }
    return QRect(X, Y, size, size);
}

QRect GetLargestContainedRectForRoomDoubleSize(int room, QPointF centre, const tDoubleGrid& doubled)
{
    int bestArea = 0;
    float bestDistance = 0.0f;
    QRect best(0, 0, 0, 0);
    const float cx = float(centre.x());
    const float cy = float(centre.y());
    // Ties need a strictly smaller distance, so among equal squares the first one found, X outer
    // and Y inner, wins.
    for (int X = 0; X < kDoubleSide; ++X) {
        for (int Y = 0; Y < kDoubleSide; ++Y) {
            const QRect square = GetLargestContainedRectWithThisTopLeftDoubleSize(room, X, Y, doubled);
            const int size = square.width();
            const int area = size * size;
            // Half a square is a half: whole halves would move the tie between equal squares.
            const float dx = float(X) + float(size) / 2.0f - cx;
            const float dy = float(Y) + float(size) / 2.0f - cy;
            const float distance = dx * dx + dy * dy;
            // Squares of size 0 never beat the starting area of 0, so a room with no square gives
            // QRect(0, 0, 0, 0).
            if (area > bestArea || (area == bestArea && distance < bestDistance)) {
                bestArea = area;
                bestDistance = distance;
                best = square;
            }
        }
    }
    return best;
}

int GetAboveBelowMatchLength(const tGrid& grid, int above, int below, int x, int y)
{
    int length = 0;
    for (int column = x; column < kSide; ++column) {
        // The row above the grid reads kNoRoom, so at y = 0 the run matches only when `above` is
        // kNoRoom.
        if (RoomAt(grid, column, y - 1) != above || RoomAt(grid, column, y) != below)
            break;
        ++length;
    }
    return length;
}

int GetLeftRightMatchLength(const tGrid& grid, int left, int right, int x, int y)
{
    int length = 0;
    for (int row = y; row < kSide; ++row) {
        if (RoomAt(grid, x - 1, row) != left || RoomAt(grid, x, row) != right)
            break;
        ++length;
    }
    return length;
}

bool sSegment::operator==(const sSegment& other) const
{
    return std::tie(x1, y1, x2, y2, roomLow, roomHigh, length)
        == std::tie(other.x1, other.y1, other.x2, other.y2, other.roomLow, other.roomHigh, other.length);
}

std::vector<sSegment> Segments(const tGrid& grid)
{
    std::vector<sSegment> segments;
    // y runs to kSide inclusive, so the top and bottom borders, against kNoRoom, give segments
    // too.
    for (int y = 0; y <= kSide; ++y) {
        for (int x = 0; x < kSide;) {
            const int above = RoomAt(grid, x, y - 1);
            const int below = RoomAt(grid, x, y);
            if (above == below) {
                ++x;
                continue;
            }
            const int n = GetAboveBelowMatchLength(grid, above, below, x, y);
            // Cells 2..4 on the edge between rows 3 and 4 give (2, 4, 4, 3) with length 3: x2 is
            // the last column and y2 is the row above.
            segments.push_back({ x, y, x + n - 1, y - 1, std::min(above, below), std::max(above, below), n });
            // Skips the recorded run; the next scan starts where the pair of values changes.
            x += n;
        }
    }
    for (int x = 0; x <= kSide; ++x) {
        for (int y = 0; y < kSide;) {
            const int left = RoomAt(grid, x - 1, y);
            const int right = RoomAt(grid, x, y);
            if (left == right) {
                ++y;
                continue;
            }
            const int n = GetLeftRightMatchLength(grid, left, right, x, y);
            // Vertical runs mirror this: x2 is x - 1, and y2 is the run's last row.
            segments.push_back({ x, y, x - 1, y + n - 1, std::min(left, right), std::max(left, right), n });
            y += n;
        }
    }
    // Sorted by room pair, then longest first, with horizontal before vertical at equal length,
    // then by position, so each pair's best segment leads its group.
    std::sort(segments.begin(), segments.end(), [](const sSegment& a, const sSegment& b) {
        return std::make_tuple(a.roomLow, a.roomHigh, -a.length, a.IsHorizontal() ? 0 : 1, a.x1, a.y1)
            < std::make_tuple(b.roomLow, b.roomHigh, -b.length, b.IsHorizontal() ? 0 : 1, b.x1, b.y1);
    });
    return segments;
}

std::vector<sDivider> Dividers(const std::vector<sSegment>& sorted)
{
    std::vector<sDivider> dividers;
    for (const sSegment& segment : sorted) {
        // Edges with kNoRoom on either side give no divider.
        if (segment.roomLow == kNoRoom || segment.roomHigh == kNoRoom)
            continue;
        // With input sorted as Segments leaves it, a pair's segments sit together, and only the
        // first one, the longest, is kept.
        if (!dividers.empty() && dividers.back().roomLow == segment.roomLow
            && dividers.back().roomHigh == segment.roomHigh)
            continue;
        // The midpoint of each axis's span: (2, 4, 4, 3) gives x 2 + 3/2 = 3.5 and y 4 + 0/2 = 4,
        // a point on the edge line.
        const QPointF centre(
            segment.x1 + (segment.x2 - segment.x1 + 1) / 2.0, segment.y1 + (segment.y2 - segment.y1 + 1) / 2.0);
        dividers.push_back({ segment.roomLow, segment.roomHigh, centre });
    }
    return dividers;
}

sRooms Rooms(const tGrid& grid)
{
    sRooms rooms;
    std::array<QRect, kRooms> bounds {};
    for (int i = 0; i < kCells; ++i) {
        const int room = grid[std::size_t(i)];
        // Only rooms index the per-room arrays.
        if (!IsRoom(room))
            continue;
        const QRect cell(i % kSide, i / kSide, 1, 1);
        // Both bounds grow as the union of their cells; a null usedBounds means no room cell has
        // been seen yet.
        rooms.usedBounds = rooms.usedBounds.isNull() ? cell : rooms.usedBounds.united(cell);
        QRect& roomBounds = bounds[std::size_t(room)];
        roomBounds = rooms.present[std::size_t(room)] ? roomBounds.united(cell) : cell;
        rooms.present[std::size_t(room)] = true;
        rooms.tiles.push_back({ cell.x(), cell.y(), room });
    }
    const tDoubleGrid doubled = DoubleGrid(grid);
    for (int room = 0; room < kRooms; ++room) {
        if (!rooms.present[std::size_t(room)])
            continue;
        const QRect& b = bounds[std::size_t(room)];
        // The room's bounding-box centre, doubled to match the doubled grid: bounds at (1, 2) of
        // size 3x2 give (5, 6).
        const QPointF centre(2.0 * (b.x() + b.width() / 2.0), 2.0 * (b.y() + b.height() / 2.0));
        const QRect square = GetLargestContainedRectForRoomDoubleSize(room, centre, doubled);
        // Halving returns to cell units, so a doubled square of 3 at (2, 4) becomes 1.5 cells at
        // (1, 2).
        rooms.labels.push_back(
            { room, QRectF(square.x() / 2.0, square.y() / 2.0, square.width() / 2.0, square.height() / 2.0) });
    }
    return rooms;
}

float CellSize(int first, int last)
{
    // An empty or reversed span gives 1; otherwise the result is one cell's share of the span, so
    // 0..3 gives 0.25.
    if (last < first)
        return 1.0f;
    return 1.0f / float(last - first + 1);
}

} // namespace RoomsGeometry
