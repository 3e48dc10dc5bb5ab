/*
 * Asks for a start and an end date and then either sends the shop's data for that range or shows
 * the user activity report, depending on gCurrentScreen. The report takes its dates from
 * gStartDate and gEndDate as text, while the sending window gets real dates in a SendJob. A send
 * first passes checkSend, which is handed the check of the medium as a callback, and then the test
 * of the shop's name. Only after both is the outgoing folder made and the window closed in favour
 * of the sending one.
 */
#include "frmdate_interval.h"

#include "exchangefiles.h"
#include "frmdate_interval_rules.h"
#include "frmreciveproduct.h"
#include "frmsendinformation.h"
#include "transferdrive.h"

#include "designs/design.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/zunik.h"

#include "platform/clock.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {

const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3);

// Read afresh at each call: once for the button's caption and again when the button is clicked.
bool reportMode()
{
    return gCurrentScreen == QLatin1String("User Log");
}

QString shortDate(const QDate &d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

// The medium's own check: the transfer drive for the pen drive, the internet otherwise.
std::optional<kv::ui::Notice> checkMedium()
{
    using kv::ui::Icon;
    if (gTransferMedia == QLatin1String("By Pen Drive")) {
        // The search runs before the two flags are read, so that they speak of the drive as it is
        // now.
        zunik_FindTransferDrive();
        if (!gTransferDriveFound)
            return kv::ui::Notice {kv::hoexchange::noDriveMessage(), {}, Icon::Critical, {}};
        // Asked after the drive is known to be found, so a missing drive gets its own message and
        // not the one for a drive that does not match.
        if (!gTransferDriveRegistered)
            return kv::ui::Notice {kv::hoexchange::driveNotMatchingMessage(), {}, Icon::Exclamation, {}};
        return std::nullopt;
    }
    std::int16_t flags = 2;
    if (!zunik_IsInternetConnected(flags))
        return kv::hoexchange::noInternetNotice();
    // No notice means that the medium is ready.
    return std::nullopt;
}

} // namespace

// With CustomizeWindowHint the title bar carries just what is named here, the title and the close
// button, without minimise or maximise.
frmdate_interval::frmdate_interval(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmdate_interval"));
    setWindowTitle(QStringLiteral("Send Date Interval"));
    setFixedSize(kv::pxSize(4800, 2160));
    Label1 = kv::ui::label(this, QStringLiteral("Label1"), QStringLiteral("Start Date"), QRect(240, 300, 1200, 285));
    Label2 = kv::ui::label(this, QStringLiteral("Label2"), QStringLiteral("End Date"), QRect(240, 840, 1200, 285));
    dtpstartdate = kv::ui::dateBox(this, QStringLiteral("dtpstartdate"), QRect(1560, 240, 2880, 375),
                                   kv::ui::Calendar::PopUp, kv::ui::DateForm::ComputerShort);
    dtpenddate = kv::ui::dateBox(this, QStringLiteral("dtpenddate"), QRect(1560, 780, 2880, 375),
                                 kv::ui::Calendar::PopUp, kv::ui::DateForm::ComputerShort);
    btninv_set = kv::ui::button(this, QStringLiteral("btninv_set"), QStringLiteral("&Send"), QRect(1560, 1440, 1320, 420));
    btnivcancel = kv::ui::button(this, QStringLiteral("btnivcancel"), QStringLiteral("&Cancel"), QRect(3120, 1440, 1320, 420));
    kv::ui::onClicked(btninv_set, this, &frmdate_interval::btninv_set_Click);
    kv::ui::onClicked(btnivcancel, this, &frmdate_interval::btnivcancel_Click);
    kv::ui::fitCaptions(this);
}

void frmdate_interval::Form_Load()
{
    // Both dates start at today, so a range left untouched covers a single day.
    dtpstartdate->setDate(kv::clock::today());
    dtpenddate->setDate(kv::clock::today());
    btninv_set->setText(reportMode() ? QStringLiteral("&Show") : QStringLiteral("&Send"));
}

void frmdate_interval::btnivcancel_Click()
{
    kv::ui::closeWhole(this);
}

void frmdate_interval::btninv_set_Click()
{
    if (!reportMode())
        return send();
    // The dates are taken out of the boxes before the window closes; what follows the close uses
    // no member.
    gStartDate = shortDate(dtpstartdate->date());
    gEndDate = shortDate(dtpenddate->date());
    kv::ui::closeWhole(this);
    // The user activity report reads the two dates; until its design is there, the
    // not-ready message.
    const QString report = QStringLiteral("rptuser_activity");
    if (kv::designs::hasDesign(report))
        kv::designs::previewDesign(report);
    else
        kv::core::openScreenOrSayNotReady(report);
}

void frmdate_interval::send()
{
    // Read once, so the check, the global texts and the job all work on the same range.
    const QDate start = dtpstartdate->date();
    const QDate end = dtpenddate->date();
    const std::optional<kv::ui::Notice> refusal = kv::hoexchange::checkSend(
        gShopConnection, start, end, gTransferMedia, kv::clock::today(), [&] {
            // Written before the medium is checked, so the two texts stay set even when the medium
            // is refused. If checkSend does not run this callback, they keep their former values.
            gStartDate = shortDate(start);
            gEndDate = shortDate(end);
            return checkMedium();
        });
    if (refusal)
        return kv::ui::tell(this, *refusal);

    kv::hoexchange::SendJob job;
    // The fields are taken by position: 0 the number, 1 the name, 6 the initial. A change in the
    // column order of gAppConfig would mix them up silently. With no row, the job keeps its
    // initial values.
    if (!gAppConfig.isEmpty()) {
        job.range.shopNumber = gAppConfig.field(0).toString();
        job.shopName = gAppConfig.field(1).toString();
        job.range.shopInitial = gAppConfig.field(6).toString();
    }
    // Must come before mkpath, as a name with a separator or ".." would put the packet's folder
    // somewhere else under or above the program folder.
    if (!kv::hoexchange::isFolderName(job.shopName)) {
        kv::ui::tell(this, kv::ui::Notice {QStringLiteral("The shop name cannot name the packet's folder."),
                                           {}, kv::ui::Icon::Critical, {}});
        return;
    }
    job.range.first = start;
    job.range.last = end;
    job.medium = gTransferMedia;
    job.driveRoot = gTransferDriveRoot;
    // mkpath also makes missing parent folders and is content when the folder exists.
    QDir().mkpath(kv::hoexchange::outgoingFolder(job.shopName));
    // Comes after the last refusal, so none of the early returns leaves the exchange controls
    // disabled.
    kv::hoexchange::setExchangeControlsEnabled(false);
    gExchangeDirection = QStringLiteral("-1");
    // The job is a local object filled beforehand, so the sending window needs nothing from this
    // one once it is closed.
    kv::ui::closeWhole(this);
    kv::hoexchange::openSendingWindow(job);
}

namespace kv::hoexchange {

void showDateInterval()
{
    // Form_Load sets the dates and the caption at opening, because the constructor leaves the
    // button at "&Send" in either mode.
    kv::ui::openOne<frmdate_interval>(kPlace, &frmdate_interval::Form_Load);
}

} // namespace kv::hoexchange
