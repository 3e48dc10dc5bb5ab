// What the sales designs share: bill numbers, row colours and the PDF save.

#include "designs.h"

#include "core/session.h"
#include "core/shopprofile.h"
#include "core/zunik.h"
#include "core/paymentkind.h"

#include "platform/dialogs.h"
#include "platform/report/render.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv::reports {

QString printedBillNumber(const QVariant &billNo)
{
    return printedBillNumber(kv::core::shopProfileText(QStringLiteral("Sinitial")), billNo);
}

// A whole number that is not negative is built in place; other values go through
// zunik_PadBillNumber. With the initial K, 42 has two digits and gets five zeros, K0000042, while
// 12345678 gets none and keeps its eight digits.
QString printedBillNumber(const QString &shopInitial, const QVariant &billNo)
{
    if (billNo.typeId() == QMetaType::LongLong || billNo.typeId() == QMetaType::Int) {
        // A stored bill number: its digits padded as zunik_PadBillNumber pads them, in one
        // string (a list prints one on every row).
        const qint64 n = billNo.toLongLong();
        if (n >= 0) {
            // The largest qint64 has 19 digits, so 20 places are enough.
            char digits[20];
            char *const end = digits + sizeof digits;
            char *p = end;
            // Digits are written from the back. Testing p == end lets the loop run once for 0,
            // which then prints as seven zeros.
            for (qint64 v = n; p == end || v > 0; v /= 10)
                *--p = char('0' + v % 10);
            const qsizetype count = end - p;
            const qsizetype pad = count <= 6 ? 7 - count : 0;
            // The characters start out undefined, so the three writes below must fill exactly this
            // length: the initial, the zeros, then the digits.
            QString text(shopInitial.size() + pad + count, Qt::Uninitialized);
            QChar *to = std::copy(shopInitial.cbegin(), shopInitial.cend(), text.data());
            to = std::fill_n(to, pad, QLatin1Char('0'));
            while (p != end)
                *to++ = QLatin1Char(*p++);
            return text;
        }
    }
    QString text = billNo.toString();
    return shopInitial + zunik_PadBillNumber(text);
}

// paymentKindOf decides which texts count as cash or card; every other kind shares the last
// colour.
QColor saleTypeColour(const QString &saleType)
{
    const kv::core::PaymentKind kind = kv::core::paymentKindOf(QStringView(saleType));
    if (kind == kv::core::PaymentKind::Cash)
        return QColor(255, 255, 255);
    if (kind == kv::core::PaymentKind::Card)
        return QColor(224, 224, 224);
    return QColor(255, 224, 192);
}

QString vatPdfFileName(const QString &shopName, const QString &title, const QDate &start)
{
    QString shop = shopName;
    // Control characters and those reserved in file names are replaced one for one: "A/B" becomes
    // "A_B", so the shop name cannot point into another folder.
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
    // Shows the reason with the full path and returns false, so each failing step can end the save
    // in one statement.
    const auto fail = [&](const QString &reason) {
        kv::ui::msgBox(QStringLiteral("The report could not be saved as \"%1\": %2").arg(path, reason),
                       kv::ui::Icon::Critical);
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder \"%1\" cannot be made.").arg(folder));
    // Pages go to a temporary file beside the target, so an export that fails halfway leaves an
    // earlier PDF of the same month untouched.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".kelvora-XXXXXX.pdf")));
    if (!part.open())
        return fail(part.errorString());
    part.close();
    if (!kv::report::exportPdf(report.renderedPages(), part.fileName()))
        return fail(QStringLiteral("the PDF file could not be written."));
    // On POSIX systems this replaces an existing file in one step. errno is read straight after,
    // before another call can change it.
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(path).constData())
        != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary name no longer exists after the rename, so there is nothing left for `part` to
    // remove.
    part.setAutoRemove(false);
    kv::ui::msgBox(report.title() + QStringLiteral(" Report save successfully."),
                   kv::ui::Icon::Information);
    return true;
}

} // namespace kv::reports
