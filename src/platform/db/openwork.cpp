/*
 * Keeps work whose outcome is open as small JSON files in one folder, and settles it later by
 * asking the database. keep() writes a file under a fresh name and returns that name, which drop()
 * takes to remove it; kept() reads the files back in order of time. lookUpOpenWork() goes through
 * that list, asks about each sent transaction and drops what got a final answer. The shelf object
 * holds only the folder's path, so the files are the whole state.
 */
#include "openwork.h"

#include "platform/clock.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace kv::db {

namespace {

const QString kSuffix = QStringLiteral(".open");

QByteArray written(const OpenWork &w)
{
    QJsonObject o;
    o.insert(QStringLiteral("work"), w.work);
    o.insert(QStringLiteral("shown"), w.shown);
    o.insert(QStringLiteral("keptAt"), w.keptAt.toString(Qt::ISODate));
    o.insert(QStringLiteral("transaction"), w.sent.transaction);
    // Kept as text because JSON numbers are often read as doubles, which are exact only up to
    // 2^53. read() turns it back with toLongLong.
    o.insert(QStringLiteral("serverProcess"), QString::number(w.sent.serverProcess));
    o.insert(QStringLiteral("server"), w.sent.server);
    return QJsonDocument(o).toJson();
}

std::optional<OpenWork> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 64 KB are read; the JSON of a longer file is cut off there and normally no longer
    // parses.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    OpenWork w;
    w.work = o.value(QStringLiteral("work")).toString();
    w.shown = o.value(QStringLiteral("shown")).toString();
    w.keptAt = QDateTime::fromString(o.value(QStringLiteral("keptAt")).toString(), Qt::ISODate);
    w.sent.transaction = o.value(QStringLiteral("transaction")).toString();
    w.sent.serverProcess = o.value(QStringLiteral("serverProcess")).toString().toLongLong();
    w.sent.server = o.value(QStringLiteral("server")).toString();
    // Only this field is required. Others that are missing come back as an empty text, a zero or
    // an invalid date.
    if (w.work.isEmpty())
        return std::nullopt;
    return w;
}

} // namespace

OpenWorkShelf::OpenWorkShelf(QString folder)
    : m_folder(std::move(folder))
{
}

QString OpenWorkShelf::keep(OpenWork work) const
{
    if (!QDir().mkpath(m_folder))
        return {};
    work.keptAt = kv::clock::now();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSaveFile file(QDir(m_folder).filePath(name + kSuffix));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(written(work));
    // Written whole and made to the disk, or not at all.
    return file.commit() ? name : QString();
}

void OpenWorkShelf::drop(const QString &name) const
{
    QFile::remove(QDir(m_folder).filePath(name + kSuffix));
}

std::vector<std::pair<QString, OpenWork>> OpenWorkShelf::kept() const
{
    std::vector<std::pair<QString, OpenWork>> all;
    const QDir dir(m_folder);
    for (const QString &file : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
        if (std::optional<OpenWork> w = read(dir.filePath(file)))
            all.emplace_back(file.chopped(kSuffix.size()), std::move(*w));
    }
    // Qt::ISODate writes whole seconds, so works kept within the same second compare equal and
    // stay in the order of the folder listing.
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a.second.keptAt < b.second.keptAt;
    });
    return all;
}

OpenWorkShelf tillShelf()
{
    return OpenWorkShelf(kv::programPath(QStringLiteral("Help/OpenWork")));
}

std::vector<OpenWorkLookedUp> lookUpOpenWork(Database &db, const OpenWorkShelf &shelf)
{
    std::vector<OpenWorkLookedUp> looked;
    for (const auto &[name, work] : shelf.kept()) {
        OpenWorkLookedUp l {work, OpenWorkFound::NotKnown};
        // A transaction's number means something only on the server and database that gave it, so
        // it is not looked up on another.
        if (work.sent.transaction.isEmpty() || work.sent.server != db.serverAndDatabase()) {
            l.found = OpenWorkFound::CannotBeKnown;
        } else {
            try {
                l.found = db.storedAfterAll(work.sent) ? OpenWorkFound::Stored
                                                       : OpenWorkFound::NotStored;
            } catch (const OutcomeUnknown &) {
                // The server cannot be asked yet: it stays for the next start.
            }
        }
        // The value is still NotKnown only after OutcomeUnknown was caught, so just that work
        // keeps its file.
        if (l.found != OpenWorkFound::NotKnown)
            shelf.drop(name);
        looked.push_back(std::move(l));
    }
    return looked;
}

} // namespace kv::db
