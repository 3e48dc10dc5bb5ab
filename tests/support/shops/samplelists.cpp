/*
 * Finds the sample lists under a source path fixed at compile time and copies their CSV files into
 * a folder of the caller's choice.
 */
#include "support/shops/samplelists.h"

#include <QDir>
#include <QFile>

namespace kv::test {

QString sampleListsFolder()
{
    return QStringLiteral(KELVORA_SOURCE_DIR) + QStringLiteral("/resources/delivered-sample");
}

bool copySampleLists(const QString &folder)
{
    const QDir from(sampleListsFolder());
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : from.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        const QString to = QDir(folder).filePath(name);
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(to);
        if (!QFile::copy(from.filePath(name), to))
            return false;
    }
    return true;
}

} // namespace kv::test
