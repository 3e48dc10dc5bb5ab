#include "frmsplash.h"

#include "core/leftopenwork.h"

#include "core/headoffice.h"
#include "core/headofficequeue.h"
#include "core/hoaddress.h"
#include "core/leftopenwork.h"
#include "core/opendatabase.h"
#include "core/runningcopy.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "core/zunik.h"
#include "havrel.h"
#include "pictures.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QTimer>

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size = kv::pxSize(6300, 5250);
    setFixedSize(size);

    auto *background = new QLabel(this);
    background->setPixmap(QPixmap::fromImage(kv::core::splashPicture(size)));
    background->setGeometry(0, 0, size.width(), size.height());

    const QString light = QStringLiteral("color: #f5f5e1;");
    lblbranch_name = new QLabel(this);
    lblbranch_name->setObjectName(QStringLiteral("lblbranch_name"));
    lblbranch_name->setAlignment(Qt::AlignCenter);
    lblbranch_name->setWordWrap(true);
    lblbranch_name->setStyleSheet(light + QStringLiteral("font-weight: bold;"));
    lblbranch_name->setGeometry(kv::pxRect(300, 2000, 5700, 1200));
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setStyleSheet(light);
    lblVersion->setGeometry(kv::pxRect(300, 3500, 5700, 300));
    lblcopyright = new QLabel(this);
    lblcopyright->setObjectName(QStringLiteral("lblcopyright"));
    lblcopyright->setAlignment(Qt::AlignCenter);
    lblcopyright->setStyleSheet(light);
    lblcopyright->setGeometry(kv::pxRect(0, 4800, 6300, 300));

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    kv::ui::on(Timer2, &QTimer::timeout, this, &frmSplash::Timer2_Timer);

}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load()
{
    zunik_OpenDatabase();
    gComputerName = kv::clock::computerName();
    gCurrentScreen = QStringLiteral("frmSplash");
    // Without the shop's profile there is nothing to go on with: told, and the program ends.
    if (!kv::ui::guarded(
            this,
            kv::ui::FailureText {QStringLiteral("The shop's database could not be read"),
                                 QStringLiteral("The program ends.")},
            [&] {
                gAppConfig = kv::core::readShopProfile(gShopConnection);
                const kv::db::RecordSet media
                    = gShopConnection.query(QStringLiteral("Select MediaType from MediaSetup"));
                if (!gAppConfig.eof())
                    lblbranch_name->setText(
                        kv::core::shopProfileText(QStringLiteral("Sname")) + QLatin1Char('\n')
                        + kv::core::shopProfileText(QStringLiteral("Saddress")));
                lblVersion->setText(QStringLiteral("Version ") + kv::core::programVersionText());
                lblcopyright->setText(kv::core::legalCopyright());
                gTransferMedia = media.eof() ? QString() : media.field(0).toString();
            }))
        kv::endProgram(1);
    m_opacity = 0;
    m_ticks = 0;
    m_lumeth = std::make_unique<lumeth>();
    m_lumeth->setHWnd(this);
    m_lumeth->setAlpha(0);
    Timer1->start();
    Timer2->start();
}

void frmSplash::Timer1_Timer()
{
    if (m_opacity < 255) {
        m_lumeth->setAlpha(m_opacity);
        m_opacity += 5;
        return;
    }
    Timer1->stop();
    // The calls kept while the head office could not be told go once it answers.
    if (!gHeadOfficeServer.isEmpty() && gHeadOfficeServer.size() <= 15 && korv_ConnectHeadOffice())
        kv::core::sendQueuedCallsMeanwhile();
    havrel *main = havrel_instance();
    main->show();
    kv::core::announceRunningCopy(kv::core::mainCaptionFromProfile());
    close();
    // Work left open when the program last stopped: what became of it, before anything is
    // entered again.
    if (const auto leftOpen = kv::core::lookUpLeftOpenWork(gShopConnection, kv::db::tillShelf()))
        kv::ui::tell(main, *leftOpen);
}

void frmSplash::Timer2_Timer()
{
    if (++m_ticks < 3)
        return;
    Timer2->stop();

    // Load the main window behind the splash; the splash stays above it.
    havrel *main = havrel_instance();
    const QPoint at = pos();
    setParent(main, windowFlags());
    move(at);
    show();
    raise();

    std::int16_t flags = 0;
    if (gTransferMedia == QLatin1String("By HTTP") && zunik_IsInternetConnected(flags)) {
        QString initial;
        try {
            initial = gShopConnection.scalar(QStringLiteral("Select hoInitial From sysinfo"))
                          .toString();
        } catch (const kv::db::DbError &) {
            // Kept: an initial that cannot be read is as a missing one; the splash goes on to
            // the main window, which tells a failing shop database at its first action.
        }
        // The fade waits for the answer.
        const bool fading = Timer1->isActive();
        Timer1->stop();
        gHeadOfficeServer
            = kv::core::fetchHeadOfficeAddress(kv::core::exchangeWebServer(), initial);
        gHeadOfficeUrl = QStringLiteral("http://") + gHeadOfficeServer + QStringLiteral("/");
        if (fading)
            Timer1->start();
    }
}

void showSplash()
{
    // Before the main window: a window of its own in the middle of the screen.
    kv::ui::openOne<frmSplash>(kv::ui::Placement::onScreen(), &frmSplash::Form_Load);
}
