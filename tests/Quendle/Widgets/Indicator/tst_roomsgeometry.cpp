// The rooms plan's geometry as tables of grids: tiles and used bounds, label squares with their
// tie-breaks, border stretches in their sorted order, one divider per pair of rooms on its longest
// stretch, room vectors with bytes that name no room, and the cell size of an empty plan.
#include "Quendle/Widgets/Indicator/RoomsGeometry.h"

#include <QtTest>

using namespace RoomsGeometry;

namespace
{

/// A grid from rows of hex digits, '.' for no room; rows and columns not given hold no room.
tGrid Grid(const QStringList& rows)
{
    tGrid grid = EmptyGrid();
    for (int y = 0; y < rows.size() && y < kSide; ++y) {
        for (int x = 0; x < rows[y].size() && x < kSide; ++x) {
            bool ok = false;
            const int room = QString(rows[y][x]).toInt(&ok, 16);
            grid[std::size_t(y * kSide + x)] = ok ? room : kNoRoom;
        }
    }
    return grid;
}

QStringList Repeated(int rows, const QString& row)
{
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return all;
}

QStringList Full(QChar room)
{
    return Repeated(kSide, QString(kSide, room));
}

QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

QString Text(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(Number(r.x()), Number(r.y()), Number(r.width()), Number(r.height()));
}

QString Text(const sSegment& s)
{
    return QStringLiteral("%1,%2,%3,%4 %5-%6 *%7")
        .arg(s.x1)
        .arg(s.y1)
        .arg(s.x2)
        .arg(s.y2)
        .arg(s.roomLow)
        .arg(s.roomHigh)
        .arg(s.length);
}

QStringList Labels(const sRooms& rooms)
{
    QStringList labels;
    for (const sRoomLabel& label : rooms.labels)
        labels << QStringLiteral("%1: ").arg(label.room) + Text(label.extent);
    return labels;
}

QStringList Dividers(const tGrid& grid)
{
    QStringList dividers;
    for (const sDivider& divider : RoomsGeometry::Dividers(Segments(grid)))
        dividers << QStringLiteral("%1-%2 @%3,%4")
                        .arg(divider.roomLow)
                        .arg(divider.roomHigh)
                        .arg(Number(divider.centre.x()), Number(divider.centre.y()));
    return dividers;
}

} // namespace

class tst_RoomsGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plans_data();
    void plans();
    void segments_data();
    void segments();
    void largestSquare_data();
    void largestSquare();
    void roomVectors_data();
    void roomVectors();
    void cellSize_data();
    void cellSize();
};

// Per grid: tiles, used bounds (x1,y1 to x2,y2), label squares in room order, dividers in order.
void tst_RoomsGeometry::plans_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QString>("bounds");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("dividers");

    QTest::newRow("no room at all") << QStringList() << 0 << "null" << QStringList() << QStringList();
    // At equal area the square at (1, 0) lies as near the middle; the first found wins. Whole
    // halves would put it nearer.
    QTest::newRow("one room fills the grid")
        << Full('0') << 256 << "0,0 to 15,15" << QStringList { "0: 0,0 15.5x15.5" } << QStringList();
    QStringList halves = Repeated(kSide, QString(8, '0') + QString(8, '1'));
    QTest::newRow("halves at column 8") << halves << 256 << "0,0 to 15,15" << QStringList { "0: 0,4 8x8", "1: 8,4 8x8" }
                                        << QStringList { "0-1 @8,8" };
    // Squares never enter the doubled grid's last row: half a cell, the first of two equally near.
    QTest::newRow("room in the last row only") << (Repeated(15, QString()) << "2222") << 4 << "0,15 to 3,15"
                                               << QStringList { "2: 1.5,15 0.5x0.5" } << QStringList();
    QTest::newRow("used bounds of scattered cells") << QStringList { "", "", "", "..3", "", "", "", ".....3" } << 2
                                                    << "2,3 to 5,7" << QStringList { "3: 2,3 1x1" } << QStringList();
    // Rows 5 and 6 of column 8 belong to room 2: rooms 0 and 1 meet over 5 rows, then over 9; the
    // divider sits on the longer, at the middle of its odd length.
    QStringList split = halves;
    split[5][8] = '2';
    split[6][8] = '2';
    QTest::newRow("longer stretch wins") << split << 256 << "0,0 to 15,15"
                                         << QStringList { "0: 0,4 8x8", "1: 8,7 8x8", "2: 8,5.5 1x1" }
                                         << QStringList { "0-1 @8,11.5", "0-2 @8,6", "1-2 @9,6" };
    QTest::newRow("equal length: horizontal first")
        << QStringList { "001", "001", "11" } << 8 << "0,0 to 2,2" << QStringList { "0: 0,0 2x2", "1: 1,2 1x1" }
        << QStringList { "0-1 @1,2" };
    QTest::newRow("equal length: further left before further up")
        << QStringList { "...11", "00000", "11" } << 9 << "0,0 to 4,2" << QStringList { "0: 2,1 1x1", "1: 1,2 1x1" }
        << QStringList { "0-1 @1,2" };
    QTest::newRow("equal length, same line: further up")
        << QStringList { "01", "01", "0", "01", "01" } << 9 << "0,0 to 1,4"
        << QStringList { "0: 0,2 1x1", "1: 1,1 1x1" } << QStringList { "0-1 @1,1" };
    QTest::newRow("rooms 15 and 0, pairs in room order")
        << QStringList { "f0", "f0", "ee" } << 6 << "0,0 to 1,2"
        << QStringList { "0: 1,0.5 1x1", "14: 0.5,2 1x1", "15: 0,0.5 1x1" }
        << QStringList { "0-14 @1.5,2", "0-15 @1,1", "14-15 @0.5,2" };
}

void tst_RoomsGeometry::plans()
{
    QFETCH(QStringList, rows);
    QFETCH(int, tiles);
    QFETCH(QString, bounds);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, dividers);

    const tGrid grid = Grid(rows);
    const sRooms rooms = Rooms(grid);
    QCOMPARE(int(rooms.tiles.size()), tiles);
    const QRect& b = rooms.usedBounds;
    QCOMPARE(b.isNull() ? QStringLiteral("null")
                        : QStringLiteral("%1,%2 to %3,%4").arg(b.left()).arg(b.top()).arg(b.right()).arg(b.bottom()),
        bounds);
    QCOMPARE(Labels(rooms), labels);
    QCOMPARE(::Dividers(grid), dividers);
    // Tiles in grid order, each of its cell's room; the flags say which rooms have one.
    std::array<bool, kRooms> present {};
    int previous = -1;
    for (const sTile& tile : rooms.tiles) {
        QVERIFY(tile.y * kSide + tile.x > previous);
        previous = tile.y * kSide + tile.x;
        QCOMPARE(tile.room, RoomAt(grid, tile.x, tile.y));
        present[std::size_t(tile.room)] = true;
    }
    QVERIFY(present == rooms.present);
}

// Every stretch in the sorted order: rooms, longest first, horizontal first, left, up.
void tst_RoomsGeometry::segments_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("segments");

    QTest::newRow("one cell") << QStringList { "0" }
                              << QStringList { "0,0,0,-1 0-255 *1", "0,1,0,0 0-255 *1", "0,0,-1,0 0-255 *1",
                                     "1,0,0,0 0-255 *1" };
    QTest::newRow("one cell at the far corner") << (Repeated(15, QString()) << "...............5")
                                                << QStringList { "15,15,15,14 5-255 *1", "15,16,15,15 5-255 *1",
                                                       "15,15,14,15 5-255 *1", "16,15,15,15 5-255 *1" };
    QTest::newRow("halves at column 8") << Repeated(kSide, QString(8, '0') + QString(8, '1'))
                                        << QStringList { "8,0,7,15 0-1 *16", "0,0,-1,15 0-255 *16", "0,0,7,-1 0-255 *8",
                                               "0,16,7,15 0-255 *8", "16,0,15,15 1-255 *16", "8,0,15,-1 1-255 *8",
                                               "8,16,15,15 1-255 *8" };
    // A stretch ends where either side changes.
    QTest::newRow("stretch ends at a change on one side")
        << QStringList { "0000", "1122" }
        << QStringList { "0,1,1,0 0-1 *2", "2,1,3,0 0-2 *2", "0,0,3,-1 0-255 *4", "0,0,-1,0 0-255 *1",
               "4,0,3,0 0-255 *1", "2,1,1,1 1-2 *1", "0,2,1,1 1-255 *2", "0,1,-1,1 1-255 *1", "2,2,3,1 2-255 *2",
               "4,1,3,1 2-255 *1" };
}

void tst_RoomsGeometry::segments()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, segments);
    QStringList actual;
    const std::vector<sSegment> found = Segments(Grid(rows));
    for (const sSegment& segment : found) {
        actual << Text(segment);
        // Extents: a horizontal stretch has no height, a vertical one no width.
        const QRectF extent = segment.Extent();
        QCOMPARE(segment.IsHorizontal() ? extent.height() : extent.width(), 0.0);
        QCOMPARE(segment.IsHorizontal() ? extent.width() : extent.height(), double(segment.length));
    }
    QCOMPARE(actual, segments);
}

void tst_RoomsGeometry::largestSquare_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("X");
    QTest::addColumn<int>("Y");
    QTest::addColumn<int>("size");

    QTest::newRow("top-left of a full grid") << Full('0') << 0 << 0 << 0 << 31;
    QTest::newRow("next column") << Full('0') << 0 << 1 << 0 << 31;
    QTest::newRow("last column") << Full('0') << 0 << 31 << 0 << 1;
    QTest::newRow("row before the last") << Full('0') << 0 << 0 << 30 << 1;
    QTest::newRow("last row") << Full('0') << 0 << 0 << 31 << 0;
    QTest::newRow("outside") << Full('0') << 0 << 32 << 0 << 0;
    QTest::newRow("another room") << Full('0') << 1 << 0 << 0 << 0;
    QTest::newRow("grows until another room") << QStringList { "000", "001", "000" } << 0 << 0 << 0 << 4;
    QTest::newRow("a half cell from the other room") << QStringList { "000", "001", "000" } << 0 << 1 << 1 << 3;
}

void tst_RoomsGeometry::largestSquare()
{
    QFETCH(QStringList, rows);
    QFETCH(int, room);
    QFETCH(int, X);
    QFETCH(int, Y);
    QFETCH(int, size);
    const QRect square = GetLargestContainedRectWithThisTopLeftDoubleSize(room, X, Y, DoubleGrid(Grid(rows)));
    QCOMPARE(square, QRect(X, Y, size, size));
}

// Bytes after the 16 per-room ones fill the grid; one that names no room (16 to 254) comes from the
// unit, is counted, and reads as no room, never as an index of the 16 rooms.
void tst_RoomsGeometry::roomVectors_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cellValue");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("outOfRange");

    QTest::newRow("room 0") << kRoomVectorLength << 0 << 0 << 0;
    QTest::newRow("room 15") << kRoomVectorLength << 15 << 15 << 0;
    QTest::newRow("no room") << kRoomVectorLength << 255 << kNoRoom << 0;
    QTest::newRow("16") << kRoomVectorLength << 16 << kNoRoom << 1;
    QTest::newRow("200") << kRoomVectorLength << 200 << kNoRoom << 1;
    QTest::newRow("254") << kRoomVectorLength << 254 << kNoRoom << 1;
    QTest::newRow("one byte short") << kRoomVectorLength - 1 << 3 << kNoRoom << 0;
    QTest::newRow("one byte long") << kRoomVectorLength + 1 << 3 << kNoRoom << 0;
}

void tst_RoomsGeometry::roomVectors()
{
    QFETCH(int, length);
    QFETCH(int, cellValue);
    QFETCH(int, room);
    QFETCH(int, outOfRange);
    // The per-room bytes are not read; cell (4, 2) holds the value, cell (5, 2) room 7.
    std::vector<std::uint8_t> vector(std::size_t(length), 0xEE);
    for (int i = kRooms; i < length && i < kRoomVectorLength; ++i)
        vector[std::size_t(i)] = kNoRoom;
    if (length >= kRoomVectorLength) {
        vector[std::size_t(kRooms + 2 * kSide + 4)] = std::uint8_t(cellValue);
        vector[std::size_t(kRooms + 2 * kSide + 5)] = 7;
    }
    int counted = -1;
    const tGrid grid = GridFromRoomVector(vector, &counted);
    QCOMPARE(RoomAt(grid, 4, 2), room);
    QCOMPARE(RoomAt(grid, 5, 2), length == kRoomVectorLength ? 7 : kNoRoom);
    QCOMPARE(counted, outOfRange);
    const sRooms rooms = Rooms(grid);
    QCOMPARE(int(rooms.tiles.size()), length != kRoomVectorLength ? 0 : room == kNoRoom ? 1 : 2);
}

void tst_RoomsGeometry::cellSize_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<float>("size");

    QTest::newRow("null bounds") << 0 << -1 << 1.0f;
    QTest::newRow("one cell") << 7 << 7 << 1.0f;
    QTest::newRow("two cells") << 3 << 4 << 0.5f;
    QTest::newRow("whole side") << 0 << 15 << 1.0f / 16;
}

void tst_RoomsGeometry::cellSize()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(float, size);
    QCOMPARE(CellSize(first, last), size);
}

QTEST_GUILESS_MAIN(tst_RoomsGeometry)
#include "tst_roomsgeometry.moc"
