/*
 * Shows a small window that rebuilds the shop stock table once, as a background job, while a paced
 * progress bar keeps the user informed. Timer2 starts the job a second after the window is built;
 * the job's progress and end come back as signals that feed m_pacer, and Timer1 moves the same
 * pacer on between them, so both paths draw through showProgress. A close asked for while the job
 * runs is put off until rebuildFinished repeats it. The close that goes through also closes the
 * shared shop connection.
 */
#include "frmcalculatestock.h"

#include "windows.h"

#include "core/opendatabase.h"
#include "core/session.h"
#include "core/screens.h"

#include "platform/db/database.h"
#include "platform/dialogs.h"
#include "platform/net/offthread.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

frmcalculatestock::frmcalculatestock(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmcalculatestock"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Calculate Stock  Goods "));
    setFixedSize(kv::pxSize(5400, 2200));
    // Label2 sits at 340, 540 and Label1, made second and so stacked above it, at 300, 500, which
    // leaves the purple text as a shadow. Both come before lblbar and the bar, which therefore lie
    // on top of them until showProgress hides that pair.
    for (auto [label, name, colour, offset] :
         {std::tuple {&Label2, "Label2", QColor(128, 0, 128), 40}, {&Label1, "Label1", QColor(255, 0, 255), 0}}) {
        *label = kv::ui::label(this, QLatin1String(name), QStringLiteral("Calculation Finish"),
                               QRect(300 + offset, 500 + offset, 4800, 600));
        kv::ui::useFont(*label, QStringLiteral("Lucida Console"), 20.25, true, false);
        kv::ui::setForeground(*label, colour);
    }
    lblbar = kv::ui::label(this, QStringLiteral("lblbar"), QStringLiteral("Loading . . ."), QRect(300, 300, 4800, 240));
    calsprogrss = new QProgressBar(this);
    calsprogrss->setObjectName(QStringLiteral("calsprogrss"));
    calsprogrss->setGeometry(kv::pxRect(300, 600, 4800, 400));
    calsprogrss->setRange(0, 100);
    calsprogrss->setValue(0);
    Command2 = kv::ui::button(this, QStringLiteral("Command2"), QStringLiteral("&Close"), QRect(3800, 1450, 1300, 400));
    Command2->setToolTip(QStringLiteral("Unauthorized use this tool could be damage this application"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmcalculatestock::Timer1_Timer);
    kv::ui::on(Timer2, &QTimer::timeout, this, &frmcalculatestock::Timer2_Timer);
    kv::ui::onClicked(Command2, this, &frmcalculatestock::Command2_Click);
    // What became of the table goes after the headline: the net says instead when it is not
    // known whether the new table was stored.
    kv::ui::setFailureText(this, kv::ui::FailureText {QStringLiteral("The stock could not be calculated"),
                                                      QStringLiteral("The stock table is left as it was."),
                                                      {}, {}});
    m_rebuild = new kv::net::OffThread(this);
    kv::ui::on(m_rebuild, &kv::net::OffThread::progressed, this, &frmcalculatestock::rebuildProgressed);
    kv::ui::on(m_rebuild, &kv::net::OffThread::finished, this, &frmcalculatestock::rebuildFinished);
    // About ten ticks of Timer1 pass before Timer2 fires, so the bar stands near 10 when the job
    // starts.
    Timer1->start();
    Timer2->start();
}

void frmcalculatestock::Timer2_Timer()
{
    // A QTimer repeats by default; without this stop the rebuild would be started again every
    // second.
    Timer2->stop();
    if (m_rebuild->running())
        return;
    // The rebuild holds its transaction for a few seconds on a large shop: it runs on a
    // connection of its own, so the window keeps painting and answering meanwhile.
    const kv::db::Database *shop = &gShopConnection;
    // The job captures only the address of the global connection, which outlives this call. A
    // failed open is thrown so that it reaches rebuildFinished as the job's exception.
    m_rebuild->start([shop](const kv::net::Job &job) {
        kv::db::Database own;
        if (!own.openAlike(*shop))
            throw kv::db::DbError(own.errorText());
        kv::stock::rebuildShopStock(own, [&job](int percent) { job.progress(percent); });
    });
}

bool frmcalculatestock::rebuilding() const
{
    return m_rebuild->running();
}

void frmcalculatestock::rebuildProgressed(int percent)
{
    m_pacer.workDone(percent);
    showProgress();
}

void frmcalculatestock::rebuildFinished()
{
    if (const std::exception_ptr failure = m_rebuild->failureException()) {
        // A failed pacer ignores later ticks, so the bar freezes; rethrowing inside guarded
        // reports the error with the failure text set in the constructor.
        m_pacer.fail();
        Timer1->stop();
        kv::ui::guarded(this, QString(), [&] { std::rethrow_exception(failure); });
    } else {
        // Nothing is drawn here: the next Timer1 tick sees the ended state and moves the bar to
        // 100.
        m_pacer.workEnded();
    }
    emit rebuildEnded();
    if (m_closeWhenDone)
        close();
}

void frmcalculatestock::Timer1_Timer()
{
    m_pacer.tick();
    showProgress();
}

void frmcalculatestock::showProgress()
{
    calsprogrss->setValue(m_pacer.value());
    // Once a close is waiting, the caption must stay alone, or the next tick would overwrite the
    // closing message.
    if (!m_closeWhenDone)
        lblbar->setText(m_pacer.caption());
    if (m_pacer.finished()) {
        lblbar->hide();
        calsprogrss->hide();
    }
}

void frmcalculatestock::Command2_Click()
{
    close();
}

void frmcalculatestock::closeEvent(QCloseEvent *event)
{
    if (m_rebuild->running()) {
        // The rebuild is all or nothing: it runs to its end and the window closes then.
        m_closeWhenDone = true;
        Command2->setEnabled(false);
        lblbar->setText(QStringLiteral("Closing when the calculation ends..."));
        event->ignore();
        return;
    }
    // A close within the first second stops Timer2 before it fires, so no rebuild takes place at
    // all.
    Timer1->stop();
    Timer2->stop();
    gShopConnection.close();
    if (m_backToTool)
        kv::core::openScreen(QStringLiteral("frmadmintool"));
    event->accept();
}

namespace kv::stock {

void showCalculateStock()
{
    // The master user's tool alone rebuilds the stock.
    if (!mayRebuildStock(gUserStatus)) {
        kv::core::openScreen(QStringLiteral("frmadmintool"));
        return;
    }
    if (!gShopConnection.isOpen())
        zunik_OpenDatabase();
    // Like the tool, a window of its own where the desktop puts it.
    const auto opened = kv::ui::openOne<frmcalculatestock>(kv::ui::Placement::at(0, 0));
    // The flag is set on this route only, so a window built directly closes without opening the
    // tool.
    if (opened.form)
        opened.form->m_backToTool = true;
}

} // namespace kv::stock
