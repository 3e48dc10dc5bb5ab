// What the sales designs share: bill numbers, row colours, column bands and the PDF save.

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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv::reports {

// Looks up the shop initial on each call and puts it before the padded number, so the padding
// never counts the initial.
QString printedBillNumber(const QVariant &billNo)
{
    QString text = billNo.toString();
    return kv::core::shopProfileText(QStringLiteral("Sinitial")) + zunik_PadBillNumber(text);
}

// The comparison is exact: "cash" in small letters or an empty text gets the last colour.
QColor saleTypeColour(const QString &saleType)
{
    if (saleType == QLatin1String("Cash"))
        return QColor(255, 255, 255);
    if (saleType == QLatin1String("Card"))
        return QColor(224, 224, 224);
    return QColor(255, 224, 192);
}

// A null time gives an empty text, while a text that does not convert to a time of day comes back
// unchanged.
QString storedTimeText(const QVariant &time)
{
    if (time.isNull())
        return QString();
    // A time is stored as a time of day (as text on a SQLite file); what is not one prints as
    // it is.
    const QTime t = time.toTime();
    return t.isValid() ? kv::clock::longTimeText(t) : time.toString();
}

// Returns the total width of the columns. Widths 1000 and 600 give upright lines at 0, 1000 and
// 1600, and labels 970 and 570 wide at 15 and 1015. A column must be wider than 30 and the band
// higher than 60, or a label has no room.
int addColumnHeads(kv::report::Section &section, const QString &prefix, int top, int height,
                   const std::vector<std::pair<const char *, int>> &heads)
{
    // Summed ahead because the top line is added before the columns are walked; x reaches the same
    // value at the end.
    int right = 0;
    for (const auto &head : heads)
        right += head.second;
    section.addLine(prefix + QStringLiteral("Top"), 0, top, right, top);
    int x = 0, i = 0;
    for (const auto &[caption, width] : heads) {
        section.addLine(prefix + QStringLiteral("V%1").arg(i), x, top, x, top + height);
        auto &head = section.addLabel(prefix + QString::number(i), {x + 15, top + 30, width - 30, height - 60},
                                      QLatin1String(caption));
        // Column heads stay on one line: a narrow column's head is printed smaller.
        kv::report::Font font = head.font();
        font.bold = true;
        font.size = std::min(font.size, 8.0);
        head.setFont(font);
        head.setWordWrap(false);
        x += width;
        ++i;
    }
    // Here i equals the number of columns, so the line closing the last one gets the next free
    // name.
    section.addLine(prefix + QStringLiteral("V%1").arg(i), x, top, x, top + height);
    section.addLine(prefix + QStringLiteral("Bottom"), 0, top + height, x, top + height);
    return x;
}

// Takes widths as addColumnHeads does, so the same widths put the row's lines under those of the
// heads. An empty name leaves a ruled cell without a field and still moves x on; a null name is
// not allowed, as its first character is read.
int addRowFields(kv::report::Section &section, int height,
                 const std::vector<std::pair<const char *, int>> &fields)
{
    int x = 0, i = 0;
    for (const auto &[name, width] : fields) {
        section.addLine(section.name() + QStringLiteral("V%1").arg(i++), x, 0, x, height);
        if (*name)
            section.addField(QLatin1String(name), {x + 30, 0, width - 60, height});
        x += width;
    }
    section.addLine(section.name() + QStringLiteral("V%1").arg(i), x, 0, x, height);
    section.addLine(section.name() + QStringLiteral("Rule"), 0, height, x, height);
    return x;
}

QString vatPdfFileName(const QString &shopName, const QString &title, const QDate &start)
{
    QString shop = shopName;
    for (QChar &c : shop)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // English month names keep the file name the same whatever the system's language: March 2024
    // gives "March-2024".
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
    // Made in the target folder so that the rename below stays within one file system, which
    // std::rename needs on POSIX systems.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".kelvora-XXXXXX.pdf")));
    if (!part.open())
        return fail(part.errorString());
    // Closed but not removed: the exporter writes to it by name, and it lasts until `part` goes
    // out of scope.
    part.close();
    if (!kv::report::exportPdf(report.renderedPages(), part.fileName()))
        return fail(QStringLiteral("the PDF file could not be written."));
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(path).constData())
        != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Switched off only after the rename. Each earlier return leaves it on, so a failed export or
    // rename takes the temporary file away with it.
    part.setAutoRemove(false);
    kv::ui::msgBox(report.title() + QStringLiteral(" Report save successfully."),
                   kv::ui::Icon::Information);
    return true;
}

} // namespace kv::reports

namespace kv::reports {

// At a width of 10000 the date label runs to 7800 and the page count from 7900 to 9700. The date
// label starts without a caption and needs a width above 2200.
void addPageFooter(kv::report::Report &report, int width)
{
    auto &f = report.addSection(kv::report::SectionKind::PageFooter, QStringLiteral("PageFooter"));
    f.addLine(QStringLiteral("FooterRule"), 0, 0, width, 0);
    f.addLabel(QStringLiteral("lblDate"), {0, 60, width - 2200, 240});
    f.addLabel(QStringLiteral("lblPage"), {width - 2100, 60, 500, 240}, QStringLiteral("Page"));
    f.addField(QStringLiteral("txtPage"), {width - 1600, 60, 500, 240});
    f.addLabel(QStringLiteral("lblOf"), {width - 1100, 60, 300, 240}, QStringLiteral("of"));
    f.addField(QStringLiteral("txtPageCount"), {width - 800, 60, 500, 240});
}

} // namespace kv::reports
