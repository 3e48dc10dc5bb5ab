/*
 * Turns the outcomes of the work looked up on the database into one message for the clerk. Each
 * piece of work gets one line in the order found, and outcomes that leave a doubt add one closing
 * piece of advice for all of them.
 */
#include "leftopenwork.h"

#include <QStringList>

namespace kv::core {

using kv::db::OpenWorkFound;

std::optional<kv::ui::Notice> leftOpenWorkNotice(const std::vector<kv::db::OpenWorkLookedUp> &found)
{
    if (found.empty())
        return std::nullopt;
    QStringList lines;
    bool toLookAt = false;
    for (const kv::db::OpenWorkLookedUp &l : found) {
        const QString shown = l.work.shown.isEmpty()
            ? QStringLiteral("A %1 left open").arg(l.work.work)
            : l.work.shown;
        // There is no default: an outcome added to OpenWorkFound without a case here would leave
        // its work out of the message, though the notice would still be shown.
        switch (l.found) {
        case OpenWorkFound::Stored:
            lines << QStringLiteral("%1, was stored.").arg(shown);
            break;
        case OpenWorkFound::NotStored:
            lines << QStringLiteral("%1, was not stored: enter it again.").arg(shown);
            break;
        case OpenWorkFound::NotKnown:
            toLookAt = true;
            lines << QStringLiteral("%1: it is still not known whether it was stored, because "
                                    "the database server cannot be asked now. The program asks "
                                    "again at its next start.")
                         .arg(shown);
            break;
        case OpenWorkFound::CannotBeKnown:
            toLookAt = true;
            lines << QStringLiteral("%1: whether it was stored can no longer be found out here.")
                         .arg(shown);
            break;
        }
    }
    QString text = QStringLiteral("When the program last stopped, it was not known whether this "
                                  "work was stored. It has looked now:\n\n")
        + lines.join(QLatin1Char('\n'));
    // Set by the two outcomes that leave the clerk unsure, so the advice stands once however many
    // there are: one stored and two not known give three lines and one advice.
    if (toLookAt)
        text += QStringLiteral("\n\nLook at the day's records before entering what is not "
                               "known again.");
    return kv::ui::Notice {text, QStringLiteral("Work left open"), kv::ui::Icon::Information};
}

std::optional<kv::ui::Notice> lookUpLeftOpenWork(kv::db::Database &db,
                                                 const kv::db::OpenWorkShelf &shelf)
{
    return leftOpenWorkNotice(kv::db::lookUpOpenWork(db, shelf));
}

} // namespace kv::core
