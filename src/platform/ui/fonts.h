#pragma once

// The font map: the windows and designs name Windows families (Impact, Arial, MS Sans Serif,
// …); a Debian desktop resolves some of them to fonts without Latin letters (Impact lands on
// a dingbat face). Every family the program asks for goes through here onto an installed
// face that has the letters and digits we show.

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace kv::ui {

// The installed family that stands in for a Windows family; a family we do not know is
// returned as it is.
QString installedFamily(const QString &windowsFamily);
// Whether the stand-in is drawn bold to keep the family's weight (Impact, Arial Black).
bool heavyFamily(const QString &windowsFamily);

// Every Windows family the program's windows and designs name.
QStringList mappedFamilies();

// A font of the family at the size (points), through the map.
QFont fontFor(const QString &windowsFamily, double points, bool bold = false, bool italic = false);
// Gives a control that font.
void useFont(QWidget *w, const QString &windowsFamily, double points, bool bold = false,
             bool italic = false);
// A style sheet's font-family value for the family ("'Liberation Serif'").
QString cssFamily(const QString &windowsFamily);

// Registers the map with Qt's substitutions so a family named in a style sheet lands on the
// same faces. Called once at start-up (and by the screen tests).
void installFontMap();

} // namespace kv::ui
