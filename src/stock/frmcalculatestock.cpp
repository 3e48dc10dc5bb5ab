#include "frmcalculatestock.h"

#include "windows.h"

#include "core/opendatabase.h"
#include "core/session.h"
#include "core/shell/frmadmintool.h"

#include "platform/dialogs.h"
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
    Timer1->start();
    Timer2->start();
}

void frmcalculatestock::Timer2_Timer()
{
    Timer2->stop();
    try {
        kv::stock::rebuildShopStock(gShopConnection);
    } catch (const kv::db::DbError &e) {
        m_pacer.fail();
        Timer1->stop();
        kv::ui::msgBox(e.text(), kv::ui::Icon::Critical);
    }
}

void frmcalculatestock::Timer1_Timer()
{
    m_pacer.tick();
    calsprogrss->setValue(m_pacer.value());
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
    Timer1->stop();
    Timer2->stop();
    gShopConnection.close();
    if (frmadmintool *tool = kv::ui::openedOne<frmadmintool>())
        tool->show();
    event->accept();
}

namespace kv::stock {

void showCalculateStock()
{
    // The master user's tool alone rebuilds the stock.
    if (!mayRebuildStock(gUserStatus)) {
        if (frmadmintool *tool = kv::ui::openedOne<frmadmintool>())
            tool->show();
        return;
    }
    if (!gShopConnection.isOpen())
        zunik_OpenDatabase();
    auto *w = new frmcalculatestock;
    w->show();
}

} // namespace kv::stock
