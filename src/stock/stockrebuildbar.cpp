/*
 * Weighs the work done against all the work, both counted in pieces read, and passes on the
 * percentage. Later calls replace estimates with better counts, and tell() works out both sums
 * afresh. As the whole can grow that way, only a percentage above the last one told is passed on.
 */
#include "stockrebuildbar.h"

#include <algorithm>

namespace kv::stock {

// Both counts start at one or more, so tell() never divides by zero. The progress function is kept
// by reference and must outlive this object.
RebuildShares::RebuildShares(const RebuildProgress &progress, qint64 piecesAbout, qint64 linesAbout,
                             bool comparing)
    : m_progress(progress)
    , m_pieces(std::max<qint64>(piecesAbout, 1))
    , m_lines(std::max<qint64>(linesAbout > 0 ? linesAbout : piecesAbout / 2, 1))
    , m_comparing(comparing)
    , m_toWrite(comparing && linesAbout > 0 ? 0 : m_lines)
{
    tell();
}

void RebuildShares::read(qint64 pieces)
{
    m_read = std::min(pieces, m_pieces);
    tell();
}

void RebuildShares::readAll(qint64 pieces)
{
    m_pieces = std::max<qint64>(pieces, 1);
    m_read = pieces;
    tell();
}

void RebuildShares::lines(qint64 lines)
{
    m_lines = std::max<qint64>(lines, 1);
    if (!m_comparing)
        m_toWrite = lines;
}

void RebuildShares::writingWhole(qint64 lines)
{
    m_comparing = false;
    m_lines = m_toWrite = std::max<qint64>(lines, 1);
}

void RebuildShares::compared(qint64 compared, qint64 changed, qint64 counts)
{
    m_compared = compared;
    // The share found so far stands for all the lines: 16 changed of 64 compared, with 6,400
    // lines, gives 1,600 to write.
    m_toWrite = compared > 0 ? changed * m_lines / compared : 0;
    m_countsToChange = compared > 0 ? counts * m_lines / compared : 0;
    tell();
}

void RebuildShares::writingInPlace(qint64 counts, qint64 rows)
{
    m_compared = m_lines;
    m_countsToChange = counts;
    m_toWrite = rows;
    tell();
}

void RebuildShares::written(qint64 written, qint64 toWrite)
{
    m_compared = m_lines;
    m_toWrite = toWrite;
    m_written = std::min(written, toWrite);
    tell();
}

void RebuildShares::writtenInPlace(qint64 counts, qint64 rows)
{
    m_countsChanged = std::min(counts, m_countsToChange);
    m_written = std::min(rows, m_toWrite);
    tell();
}

void RebuildShares::tell()
{
    const double compare = m_comparing ? kComparing : 0;
    const double done = double(m_read) + compare * double(m_compared) + kWriting * double(m_written)
        + kChanging * double(m_countsChanged);
    const double all = double(m_pieces) + compare * double(m_lines) + (kWriting + kCommit) * double(m_toWrite)
        + (kChanging + kChangeCommit) * double(m_countsToChange);
    // With 1,000 pieces read and 500 lines to write uncompared, 1,000 of 2,550 gives 39; with all
    // written, 2,100 gives 82, the rest being the commit.
    const int percent = int(100 * done / all);
    if (m_progress && percent > m_told) {
        m_told = percent;
        m_progress(percent);
    }
}

} // namespace kv::stock
