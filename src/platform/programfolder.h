#pragma once

// The program's folder and the files beside it (settings, the shop file, Help).

#include <QSettings>
#include <QString>

#include <memory>

namespace kv {

// The program folder: where Help/, Image/, the shop database and its backups are found.
// The executable's folder unless a test points it elsewhere.
QString programFolder();
void setProgramFolder(const QString &path);
// A path inside the program folder ("Help/APPCONFIG.dat").
QString programPath(const QString &relative);

// The program's settings file, Help/Kelvora.ini.
QString settingsPath();
std::unique_ptr<QSettings> openSettings();
QVariant setting(const QString &key, const QVariant &fallback = QVariant());

} // namespace kv
