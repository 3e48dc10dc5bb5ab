#pragma once

// The stock rebuild's share of its work as it goes, for the window's bar (stockrebuild.h).

#include <QtGlobal>

#include <functional>

namespace kv::stock {

// How far the rebuild has come, in percent (called on the rebuild's own thread).
using RebuildProgress = std::function<void(int percent)>;

// Each part of the rebuild as long a share of the bar as it takes, counted in pieces read:
// comparing a line with the table's row takes about one and a half times as long as reading a
// piece (the pieces are read on several connections at once, the lines compared on one),
// writing a line (its table row and two index entries) about twice as long and its commit
// (the log written and copied into the file) about as long again as reading one; changing
// only a row's counts in place (no index entry moves) takes about as long as reading a piece,
// and its commit a third of that. Before the reading neither the pieces nor the lines are counted: the
// engine's figures of about how many rows its tables hold stand for them (an empty stock
// table: a line for every two pieces, each to be written) until the pieces read and the lines
// worked out are known. Where the lines are compared with the table's rows first, the rows to
// be written are not known either: as many as the share of the rows compared so far that
// differ. The commit's end is told by the caller, as 100.
class RebuildShares
{
public:
    // `comparing`: the table's rows are compared with the lines before any is written.
    RebuildShares(const RebuildProgress &progress, qint64 piecesAbout, qint64 linesAbout, bool comparing);

    // `pieces` read so far; then every piece read, `pieces` of them in all.
    void read(qint64 pieces);
    void readAll(qint64 pieces);
    // The lines are worked out: `lines` of them.
    void lines(qint64 lines);
    // The table is written whole, its rows not compared: about `lines` of them.
    void writingWhole(qint64 lines);
    // `compared` lines compared with the table's rows so far: `changed` of them to be changed
    // or added, `counts` to be changed in their counts alone.
    void compared(qint64 compared, qint64 changed, qint64 counts);
    // Every row compared: `counts` of them to be changed in their counts alone, `rows`
    // otherwise or added.
    void writingInPlace(qint64 counts, qint64 rows);
    // `written` of the `toWrite` lines to be written whole; in place, `counts` and `rows` done.
    void written(qint64 written, qint64 toWrite);
    void writtenInPlace(qint64 counts, qint64 rows);

private:
    void tell();

    static constexpr double kComparing = 1.5; // a line compared, in pieces read
    static constexpr double kWriting = 2.2; // a line written
    static constexpr double kCommit = 0.9; // a line written, committed
    static constexpr double kChanging = 1.0; // a row's counts changed in place
    static constexpr double kChangeCommit = 0.3; // ..., committed

    const RebuildProgress &m_progress;
    int m_told = -1;
    qint64 m_pieces;
    qint64 m_lines;
    bool m_comparing;
    qint64 m_toWrite;
    qint64 m_countsToChange = 0;
    qint64 m_read = 0, m_compared = 0, m_written = 0, m_countsChanged = 0;
};

} // namespace kv::stock
