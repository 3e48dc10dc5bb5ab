#pragma once

// The screens of the program live in libraries that build on core, so the main window
// cannot call them directly. Each screen registers how it is opened under its window name
// ("frmsaleproduct", "frmchange", "frmshopacc", ...), and each public procedure that a
// context menu of the main window calls back under "window.procedure"
// ("frmchangeproduct.Change_Product_delete"). The main window opens and calls them by name.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kv::core {

// Opens (or brings to the front) one screen. The argument is null for most screens; the
// report centre "frmall_report" takes the tab of SSTab1 to select first (null keeps its tab).
using ScreenOpener = std::function<void(const QVariant &argument)>;

void registerScreen(const QString &name, ScreenOpener open);
void registerScreen(const QString &name, std::function<void()> open);
bool isScreenRegistered(const QString &name);
// The names of every registered screen, sorted.
QStringList registeredScreens();
// False when no screen of that name is registered (the caller tells the user it is not
// ready yet).
bool openScreen(const QString &name, const QVariant &argument = QVariant());

// Opens the screen, or tells the user that it is not ready yet (false then).
bool openScreenOrSayNotReady(const QString &name, const QVariant &argument = QVariant());
// The message for a feature that is not available yet.
void sayNotReady();

void registerAction(const QString &name, std::function<void()> action);
bool isActionRegistered(const QString &name);
// False when no action of that name is registered.
bool runAction(const QString &name);

// Runs the action, or tells the user that it is not ready yet (false then).
bool runActionOrSayNotReady(const QString &name);

// Forgets every registration (tests).
void clearScreenRegistry();

} // namespace kv::core
