#include "stockrebuild.h"

#include "stocklinewriter.h"
#include "stockreaders.h"
#include "stockrebuildbar.h"

#include "platform/db/readersbeside.h"
#include "platform/db/retry.h"
#include "platform/db/tablerows.h"

#include <optional>

namespace kv::stock {

namespace {

// The tables the writing locks, in the lock order.
const QStringList kLockOrder {QStringLiteral("Barcode"), QStringLiteral("ShopStock")};

// One rebuild, its writing run again after a transient failure with what its reading read.
class Rebuild
{
public:
    Rebuild(kv::db::Database &db, const RebuildProgress &progress, int readers)
        : m_db(db)
        , m_progress(progress)
        , m_readers(readers)
        , m_pieces(piecesStatement(db))
    {
    }

    // The reading (on the first run, or again where the last run's reading went with its
    // transaction), then the writing. Returns the lines written.
    qint64 run();

private:
    // Reads and groups the pieces; the lines when the ranges of styles wrote them meanwhile.
    std::optional<qint64> read();
    std::optional<qint64> byRanges(int readers, StyleFabrics &fabrics);
    qint64 write(LineWriter &writer);
    std::function<void(qint64)> seen()
    {
        return [this](qint64 read) { m_bar->read(read); };
    }

    kv::db::Database &m_db;
    const RebuildProgress &m_progress;
    const int m_readers;
    const PiecesStatement m_pieces;
    std::optional<kv::db::ReadThenWrite> m_work;
    std::optional<RebuildShares> m_bar;
    ReadLines m_read;
    qint64 m_piecesAbout = 0, m_linesAbout = 0;
};

qint64 Rebuild::run()
{
    if (!m_work) {
        try {
            m_work.emplace(m_db);
            if (const std::optional<qint64> written = read()) {
                m_work.reset();
                return *written;
            }
            m_work->readingDone();
        } catch (...) {
            m_work.reset();
            throw;
        }
    }
    try {
        m_work->beginWriting(kLockOrder);
        readWrittenSince(m_db, *m_work, m_pieces, m_read, m_piecesAbout, m_linesAbout, m_readers, seen());
        // Kept past the commit: a table written whole keeps its pages until then.
        LineWriter writer(m_db);
        const qint64 lines = write(writer);
        m_work->commit();
        return lines;
    } catch (...) {
        m_work->rollBackWriting();
        throw;
    }
}

std::optional<qint64> Rebuild::read()
{
    // Sized by what the tables hold about, the pieces counted as they are read.
    const std::vector<qint64> about = kv::db::rowsAbout(m_db, {QStringLiteral("Barcode"), QStringLiteral("ShopStock")});
    m_piecesAbout = about.at(0);
    m_linesAbout = about.at(1);
    m_bar.emplace(m_progress, m_piecesAbout, m_linesAbout, LineWriter(m_db).lastHeld() > 0);
    // With readers of their own the fabric patterns are read beside from the start, for
    // whichever reading follows. The pieces are read by ranges of styles only where there are
    // few enough to a line for a reader to read a range's pieces through the style index while
    // this connection writes the lines before them (about three a line a reader).
    const int own = readerCount(m_readers, m_piecesAbout);
    const kv::db::ReadersBeside fabricsReader(m_db, own > 0 ? 1 : 0);
    StyleFabrics fabrics(m_db, fabricsReader);
    if (fabricsReader.count() > 0 && m_linesAbout > 0 && m_piecesAbout <= 3 * qint64(own) * m_linesAbout)
        if (const std::optional<qint64> lines = byRanges(own, fabrics))
            return lines;
    m_read = readPieces(m_db, m_pieces, m_piecesAbout, m_linesAbout, m_readers, fabrics, seen());
    m_bar->readAll(m_read.pieces);
    return std::nullopt;
}

std::optional<qint64> Rebuild::byRanges(int readers, StyleFabrics &fabrics)
{
    const kv::db::ReadersBeside beside(m_db, readers);
    if (beside.count() == 0)
        return std::nullopt;
    PiecesByRanges ranges(m_db, m_pieces, beside, m_piecesAbout);
    LineWriter writer(m_db);
    // The first range's lines against the table's first rows: where most find their rows
    // (whatever their counts), the pieces are better read in the order of the rows and only the
    // rows that differ written.
    const GroupOrder *first = ranges.range(0);
    if (first && writer.mostFindTheirRows(*first))
        return std::nullopt;

    m_work->readingDone();
    m_work->beginWriting(kLockOrder);
    if (const std::optional<QVariantList> since
        = m_work->writtenSince(QStringLiteral("Barcode"), QStringLiteral("StyleNo"));
        !since || !since->isEmpty())
        return std::nullopt;
    ranges.startReaders();
    writer.empty();
    const Fabrics fabricsRead = fabrics.take();
    LineValues values(fabricsRead);
    const qint64 linesAbout = m_linesAbout > 0 ? m_linesAbout : m_piecesAbout / 2;
    m_bar->writingWhole(linesAbout);
    qint64 lines = 0;
    for (size_t n = 0; const GroupOrder *range = ranges.range(n); ++n) {
        for (const PieceGroups::Group *g : *range) {
            writer.add({g, g->onHand, g->gone}, values);
            ++lines;
        }
        m_bar->read(ranges.piecesRead());
        m_bar->written(lines, std::max(lines, linesAbout));
    }
    writer.finish();
    m_bar->readAll(ranges.piecesRead());
    m_bar->written(lines, lines);
    ranges.end();
    m_work->commit();
    return lines;
}

qint64 Rebuild::write(LineWriter &writer)
{
    std::vector<const GroupOrder *> orders;
    for (const auto &reader : m_read.readers)
        orders.push_back(&reader->order);
    MergedLines merged(std::move(orders));
    Lines &lines = writer.lines();
    lines.reserve(size_t(merged.atMost()));
    for (StockLine line; merged.next(line);)
        lines.push_back(line);
    const auto count = qint64(lines.size());
    m_bar->lines(count);
    LineValues values(m_read.fabrics);
    // Line n goes into row n, as the emptied table numbers them: a row that already holds its
    // line stays as it is.
    // The rows compared beside where the pieces were worth readers of their own.
    const bool beside = readerCount(m_readers, m_read.pieces) > 0;
    if (writer.sampleStands(values) && writer.writeInPlace(values, *m_bar, beside))
        return count;
    writer.writeWhole(values, *m_bar);
    return count;
}

} // namespace

qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress, int readers)
{
    Rebuild rebuild(db, progress, readers);
    const qint64 lines = kv::db::retryTransientFor<qint64>(db, [&] { return rebuild.run(); });
    if (progress)
        progress(100);
    return lines;
}

} // namespace kv::stock
