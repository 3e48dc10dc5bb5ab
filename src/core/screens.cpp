/*
 * Keeps two tables from a name to a function, one for screens and one for actions. Registering
 * under a name replaces what was there, and registering an empty function takes the name out.
 * Opening or running looks the name up, copies the function and calls it through kv::ui::guarded.
 * The OrSayNotReady forms add the session's message when the name is missing.
 */
#include "screens.h"

#include "session.h"

#include "platform/dialogs.h"
#include "platform/ui/net.h"

#include <QHash>

namespace kv::core {

namespace {

QHash<QString, ScreenOpener> &screens()
{
    // Built at the first call, so a registration made while other statics are still being
    // constructed finds a working table.
    static QHash<QString, ScreenOpener> registry;
    return registry;
}

QHash<QString, std::function<void()>> &actions()
{
    static QHash<QString, std::function<void()>> registry;
    return registry;
}

} // namespace

void registerScreen(const QString &name, ScreenOpener open)
{
    if (open)
        screens().insert(name, std::move(open));
    else
        screens().remove(name);
}

void registerScreen(const QString &name, std::function<void()> open)
{
    // This test must come before the wrapping: a lambda around an empty function counts as set, so
    // it would be stored and throw when called.
    if (!open) {
        screens().remove(name);
        return;
    }
    screens().insert(name, [open = std::move(open)](const QVariant &) { open(); });
}

bool isScreenRegistered(const QString &name)
{
    return screens().contains(name);
}

QStringList registeredScreens()
{
    QStringList names = screens().keys();
    names.sort();
    return names;
}

bool openScreen(const QString &name, const QVariant &argument)
{
    const auto it = screens().constFind(name);
    if (it == screens().constEnd())
        return false;
    // A copy: the opener may register or replace screens while it runs.
    const ScreenOpener open = it.value();
    // A window whose load fails says so and is not opened; the one that asked stays.
    kv::ui::guarded(nullptr, QString(), [&] { open(argument); });
    // True tells only that the name was registered and its opener called, not that a window is now
    // open.
    return true;
}

bool openScreenOrSayNotReady(const QString &name, const QVariant &argument)
{
    if (openScreen(name, argument))
        return true;
    sayNotReady();
    return false;
}

void sayNotReady()
{
    kv::ui::msgBox(gNotReadyMessage, kv::ui::Icon::Information);
}

void registerAction(const QString &name, std::function<void()> action)
{
    if (action)
        actions().insert(name, std::move(action));
    else
        actions().remove(name);
}

bool isActionRegistered(const QString &name)
{
    return actions().contains(name);
}

bool runAction(const QString &name)
{
    const auto it = actions().constFind(name);
    if (it == actions().constEnd())
        return false;
    // Copied out because the action may change the table while it runs, which would invalidate the
    // iterator.
    const std::function<void()> action = it.value();
    kv::ui::guarded(nullptr, QString(), action);
    return true;
}

bool runActionOrSayNotReady(const QString &name)
{
    if (runAction(name))
        return true;
    sayNotReady();
    return false;
}

void clearScreenRegistry()
{
    screens().clear();
    actions().clear();
}

} // namespace kv::core
