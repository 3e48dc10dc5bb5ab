/*
 * Resolves the program's paths against one base folder, worked out at each call unless
 * setProgramFolder() has fixed it, and reads single settings from an INI file below it.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace kv {

namespace {
QString g_folder;
}

QString programFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramFolder(const QString &path)
{
    // An empty path drops the override; a relative one is made absolute against today's working
    // directory.
    g_folder = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

QString programPath(const QString &relative)
{
    return QDir(programFolder()).filePath(relative);
}

QString settingsPath()
{
    return programPath(QStringLiteral("Help/Kelvora.ini"));
}

std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
}

QVariant setting(const QString &key, const QVariant &fallback)
{
    return openSettings()->value(key, fallback);
}

} // namespace kv
