#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <array>
#include <cstdint>
#include <vector>

/// The plan of a venue of up to 16 rooms on a 16 x 16 grid of cells, each cell holding its room
/// (0..15) or none: one tile per used cell, a label square per room near its middle, border
/// segments wherever the room changes between neighbouring cells or meets the outside, and one
/// divider per pair of neighbouring rooms on the middle of their longest common border. Plain
/// functions of the grid, on any thread.
namespace RoomsGeometry
{

constexpr int kRooms = 16;
constexpr int kSide = 16;
constexpr int kCells = kSide * kSide;
/// A cell of no room, and every cell outside the grid.
constexpr int kNoRoom = 255;
/// The doubled grid gives label squares half-cell precision.
constexpr int kDoubleSide = 2 * kSide;
/// A room vector from the unit: one byte per room, then the grid row by row.
constexpr int kRoomVectorLength = kRooms + kCells;

/// Row-major, row length 16: cell (x, y) at y * 16 + x.
using tGrid = std::array<int, kCells>;
/// Row-major, row length 32: cell (X, Y) holds the grid's cell (X / 2, Y / 2).
using tDoubleGrid = std::array<int, kDoubleSide * kDoubleSide>;

/// Every cell of no room.
tGrid EmptyGrid();
/// The grid of a room vector of `kRoomVectorLength` bytes; a byte that names no room (16 to 254)
/// becomes no room, and `outOfRange` (when given) counts such bytes. An empty grid for any other
/// length.
tGrid GridFromRoomVector(const std::vector<std::uint8_t>& vector, int* outOfRange = nullptr);
tDoubleGrid DoubleGrid(const tGrid& grid);

/// A cell of the grid, no room outside it.
int RoomAt(const tGrid& grid, int x, int y);
/// A cell of the doubled grid, no room outside it.
int RoomAtDoubleSize(int X, int Y, const tDoubleGrid& doubled);

/// The largest square of `room` with top-left doubled cell (X, Y); it never enters the doubled
/// grid's last row. Empty (0 x 0 at (X, Y)) when there is none.
QRect GetLargestContainedRectWithThisTopLeftDoubleSize(int room, int X, int Y, const tDoubleGrid& doubled);
/// The label square of a room in doubled cells: the largest square of the room, of those equally
/// large the nearest to `centre` (doubled units); at equal distance the first in X-then-Y order.
QRect GetLargestContainedRectForRoomDoubleSize(int room, QPointF centre, const tDoubleGrid& doubled);

/// Columns x, x + 1, ... along grid line y with `above` above it and `below` below it.
int GetAboveBelowMatchLength(const tGrid& grid, int above, int below, int x, int y);
/// Rows y, y + 1, ... along grid line x with `left` left of it and `right` right of it.
int GetLeftRightMatchLength(const tGrid& grid, int left, int right, int x, int y);

/// One stretch of border between two rooms, or a room and the outside (`kNoRoom`). A horizontal
/// stretch on grid line y from column x over n cells is (x, y, x + n - 1, y - 1); a vertical one on
/// grid line x from row y is (x, y, x - 1, y + n - 1).
struct sSegment {
    int x1;
    int y1;
    int x2;
    int y2;
    int roomLow;
    int roomHigh;
    int length;

    bool IsHorizontal() const { return y2 == y1 - 1; }
    /// In cell units; a horizontal stretch has height 0, a vertical one width 0.
    QRectF Extent() const { return QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1); }
    bool operator==(const sSegment& other) const;
};

/// Every border stretch, sorted by rooms, then longest first, horizontal before vertical, then
/// left to right and top to bottom.
std::vector<sSegment> Segments(const tGrid& grid);

struct sDivider {
    int roomLow;
    int roomHigh;
    /// The middle of the pair's first stretch, in cell units.
    QPointF centre;
};
/// One divider per pair of rooms (none with the outside), on the first of its stretches in the
/// sorted list.
std::vector<sDivider> Dividers(const std::vector<sSegment>& sorted);

struct sTile {
    int x;
    int y;
    int room;
};

struct sRoomLabel {
    int room;
    /// The label's square in cell units.
    QRectF extent;
};

/// Tiles, room flags, the bounds of the used cells and the rooms' label squares of one grid.
struct sRooms {
    std::vector<sTile> tiles;
    std::array<bool, kRooms> present {};
    /// Of every used cell; null (no cell) for an empty grid.
    QRect usedBounds;
    std::vector<sRoomLabel> labels;
};
sRooms Rooms(const tGrid& grid);

/// The share of the widget one cell takes along a side of the used bounds from `first` to `last`
/// (cells): 1 when the bounds are null (`last` < `first`).
float CellSize(int first, int last);

} // namespace RoomsGeometry
