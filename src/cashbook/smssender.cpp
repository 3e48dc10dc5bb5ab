/*
 * Sends a day's figures as a text message through a GSM modem to the number stored in MediaSetup,
 * and tells the user in a message box how it went.
 */
#include "smssender.h"

#include "platform/dialogs.h"
#include "platform/modem/gsmmodem.h"

namespace kv::cashbook {

void sendDaySms(kv::db::Database &db, const DaySummaryTexts &figures)
{
    using kv::ui::Icon;
    // Trimming makes a number of nothing but blanks count as unset, so the port is not opened for
    // it.
    const QString number =
        db.scalar(db.dialect().selectFirst(1, QStringLiteral("SMSHost FROM MediaSetup")))
            .toString()
            .trimmed();
    kv::modem::GsmModem modem;
    if (number.isEmpty()) {
        kv::ui::msgBox(QStringLiteral("Error: No SMS number is set."), Icon::Critical);
        return;
    }
    if (!modem.OpenCOMPort()) {
        kv::ui::msgBox(QStringLiteral("Error: ") + modem.errorDescription(), Icon::Critical);
        return;
    }
    modem.CharEncoding = QStringLiteral("7");
    modem.ValidityPeriod = QStringLiteral("1D");
    modem.SendMessage(smsText(figures), number, 0, 0);
    // Success is judged by the modem's error number after sending: 0 means sent.
    if (modem.ErrorNo() == 0)
        kv::ui::msgBox(QStringLiteral("Message sent successfully."), Icon::Information);
    else
        kv::ui::msgBox(modem.errorDescription(), Icon::Critical);
}

} // namespace kv::cashbook
