// What the sales designs share: bill numbers, row colours, stored times and the PDF save.

#include "designs.h"

#include "core/session.h"
#include "core/shopprofile.h"
#include "core/zunik.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/render.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv::reports {

QString printedBillNumber(const QVariant &billNo)
{
    QString text = billNo.toString();
    return kv::core::shopProfileText(QStringLiteral("Sinitial")) + zunik_PadBillNumber(text);
}

QColor saleTypeColour(const QString &saleType)
{
    if (saleType == QLatin1String("Cash"))
        return QColor(255, 255, 255);
    if (saleType == QLatin1String("Card"))
        return QColor(224, 224, 224);
    return QColor(255, 224, 192);
}

QString storedTimeText(const QVariant &time)
{
    if (time.isNull())
        return QString();
    // A time is stored as a time of day (as text on a SQLite file); what is not one prints as
    // it is.
    const QTime t = time.toTime();
    return t.isValid() ? kv::clock::longTimeText(t) : time.toString();
}

QString vatPdfFileName(const QString &shopName, const QString &title, const QDate &start)
{
    QString shop = shopName;
    for (QChar &c : shop)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    const QLocale en(QLocale::English);
    return shop + title + QLatin1Char('_') + en.monthName(start.month()) + QLatin1Char('-')
         + QString::number(start.year()) + QStringLiteral(".pdf");
}

bool saveVatPdf(const kv::report::Report &report, const QDate &start)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = QDir(folder).filePath(
        vatPdfFileName(kv::core::shopProfileText(QStringLiteral("Sname")), report.title(), start));
    const auto fail = [&](const QString &reason) {
        kv::ui::msgBox(QStringLiteral("The report could not be saved as \"%1\": %2").arg(path, reason),
                       kv::ui::Icon::Critical);
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder \"%1\" cannot be made.").arg(folder));
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".kelvora-XXXXXX.pdf")));
    if (!part.open())
        return fail(part.errorString());
    part.close();
    if (!kv::report::exportPdf(report.renderedPages(), part.fileName()))
        return fail(QStringLiteral("the PDF file could not be written."));
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(path).constData())
        != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    part.setAutoRemove(false);
    kv::ui::msgBox(report.title() + QStringLiteral(" Report save successfully."),
                   kv::ui::Icon::Information);
    return true;
}

} // namespace kv::reports
