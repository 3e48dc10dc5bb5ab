// The exchange screen on the offscreen platform: an earlier bill of three lines opened, a
// piece taken back through the main window's pop-up menu, a new piece added, the close
// guard, Finish with cash, the barcode entry dialog and the discount dialogs' way in; the
// payment lists' keyboard and mouse order; fonts, captions and the windows in the frame.

#include "support/databases/fixture.h"
#include "support/databases/pgrelay.h"
#include "support/databases/refusewrites.h"
#include "support/screens/keeppicture.h"
#include "support/screens/mainframe.h"
#include "support/screens/typeahead.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "cashmemo/register.h"
#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "exchange/changeentries.h"
#include "exchange/frmchange.h"
#include "exchange/frmchangeproduct.h"
#include "exchange/register.h"
#include "till/discounttarget.h"
#include "till/frmbarcodeentry.h"
#include "till/frmsaleproduct.h"
#include "till/register.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QStyleHints>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kStyleA = QStringLiteral("ST0000000001"); // 1000
const QString kStyleB = QStringLiteral("ST0000000002"); // 800

QString cell(const frmchangeproduct *s, int gridRow, int column)
{
    const QTableWidgetItem *item = s->selectedproduct->item(gridRow - 1, column);
    return item ? item->text() : QString();
}

void selectRow(frmchangeproduct *s, int gridRow)
{
    s->selectedproduct->setCurrentCell(gridRow - 1, 0);
}

// The controls of a window that show a caption, and the ones whose caption is cut.
QStringList cutCaptions(const QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if ((qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
             || qobject_cast<QGroupBox *>(w) || qobject_cast<QHeaderView *>(w))
            && !kv::ui::captionFits(w))
            cut << w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
    }
    return cut;
}

// The main window's frame as the program has it, shown at the screen's size.
struct Frame : kv::test::MainFrame
{
    // Sub-windows that are minimised, or that show no window (a frame left empty).
    QStringList faults() const
    {
        QStringList found;
        for (QMdiSubWindow *sub : area->subWindowList()) {
            const QString name = sub->widget() ? sub->widget()->objectName() : QString();
            if (sub->isMinimized())
                found << name + QStringLiteral(" minimised");
            if (!sub->widget() || !sub->widget()->isVisibleTo(sub))
                found << QStringLiteral("an empty frame ") + sub->windowTitle();
        }
        return found;
    }
};

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestFrmChangeProduct : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;
    std::unique_ptr<kv::test::ShopDb> m_shop;

    // A shop with bill 12 of three lines (A1 1000, B1 800, A2 1000, paid cash) and one more
    // piece of each style in stock.
    void openShop(kv::test::EngineUnderTest engine = kv::test::EngineUnderTest::Sqlite)
    {
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        m_shop = std::make_unique<kv::test::ShopDb>(engine);
        QVERIFY2(m_shop->ok(), qPrintable(m_shop->error()));
        QVERIFY(gShopConnection.open(m_shop->spec()));
        gShopCommand.setActiveConnection(&gShopConnection);
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                            .name = QStringLiteral("Pintrov-Main"),
                                            .mark = QStringLiteral("(R)"),
                                            .initial = QStringLiteral("S"),
                                            .vatRate = 0,
                                            .commissionRate = 0,
                                            .discountType = 0}
                         .insert(gShopConnection);
        gShopNameParts = QStringList {QStringLiteral("Pintrov"), QStringLiteral("Main")};
        auto &db = gShopConnection;
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addProduct(db, QStringLiteral("P02"), QStringLiteral("Trouser"));
        const auto piece = [&](const QString &num,
                               const QString &style,
                               const QString &price,
                               const QString &pid,
                               const QString &status) {
            kv::test::addPiece(db,
                               {.barcodeNum = num,
                                .styleNo = style,
                                .unitPrice = price,
                                .pid = pid,
                                .status = status});
        };
        piece(QStringLiteral("A1"), kStyleA, QStringLiteral("1000"), QStringLiteral("P01"), "0");
        piece(QStringLiteral("B1"), kStyleB, QStringLiteral("800"), QStringLiteral("P02"), "0");
        piece(QStringLiteral("A2"), kStyleA, QStringLiteral("1000"), QStringLiteral("P01"), "0");
        piece(QStringLiteral("A3"), kStyleA, QStringLiteral("1000"), QStringLiteral("P01"), "1");
        piece(QStringLiteral("B2"), kStyleB, QStringLiteral("800"), QStringLiteral("P02"), "1");
        kv::test::addStock(db, kStyleA, QStringLiteral("1000"), 1, QStringLiteral("P01"));
        kv::test::addStock(db, kStyleB, QStringLiteral("800"), 1, QStringLiteral("P02"));
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                               "GrossAmount, PaymentType, CardName, Status, SaleDate, "
                               "ReceiveAmount, ChangeAmount, UserName) "
                               "VALUES (12, 2800, 0, 2800, 'Cash', 'BDT', '1', ?, 3000, 200, "
                               "'CLERK')"),
                {QDate(2024, 5, 29)});
        const QStringList nums = {QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2")};
        for (const QString &num : nums)
            db.exec(
                QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                               "Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus) "
                               "VALUES (12, 'C000001', ?, ?, 1, ?, 0, ?, ?)"),
                {num,
                 num.startsWith(QLatin1Char('A')) ? QStringLiteral("P01") : QStringLiteral("P02"),
                 num.startsWith(QLatin1Char('A')) ? 1000 : 800,
                 QDate(2024, 5, 29),
                 false});
        gNextBillNo = QStringLiteral("0000012");
        gExchangeNewTotal = kv::Money();
        gDisplayMessage = QStringLiteral("Welcome ");
    }

    // The exchange screen on bill 12 with its third piece taken back for one of style A, the
    // difference (200) received in cash, no memo; null when the screen would not get there.
    QPointer<frmchangeproduct> exchangeOfOneShirt()
    {
        QPointer<frmchangeproduct> s = frmchangeproduct::open();
        if (!s)
            return nullptr;
        selectRow(s, 2);
        if (!kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")))
            return nullptr;
        add(s, kStyleA);
        s->chkcashmemo->setChecked(false);
        s->txtgsreceiveamount->setText(QStringLiteral("200"));
        return s;
    }

    int rows(const QString &table, const QString &where = QString())
    {
        return kv::test::countRows(gShopConnection, table, where);
    }
    QString pieceStatus(const QString &num)
    {
        return gShopConnection
            .scalar(QStringLiteral("SELECT Status FROM Barcode WHERE Barcodenum = ?"), {num})
            .toString();
    }

    // The right-click on a grid row: which of havrel's two items it leaves enabled.
    static std::pair<bool, bool> menuFor(frmchangeproduct *s, int gridRow)
    {
        selectRow(s, gridRow);
        s->selectedproduct_RightClick(QPoint(5, 5));
        havrel *main = havrel_instance(false);
        if (QMenu *m = main->contextMenu(QStringLiteral("mChange")))
            m->hide();
        return {main->menuItem(QStringLiteral("mDeletechange"))->isEnabled(),
                main->menuItem(QStringLiteral("mShopReturn"))->isEnabled()};
    }

    static void add(frmchangeproduct *s, const QString &style)
    {
        s->txtbarcode->setText(style);
        s->sbuttoadd_Click();
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("A&dd"));
        s->sbuttoadd_Click();
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("Add"));
    }

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }
    void init()
    {
        kv::core::resetSession();
        kv::core::clearScreenRegistry();
        kv::till::clearDiscountTargets();
        kv::till::registerScreens();
        kv::exchange::registerScreens();
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 30), QTime(10, 0)));
        kv::clock::setComputerName(QStringLiteral("TILL1"));
    }

    void cleanup()
    {
        // Away without its guard.
        delete frmchangeproduct::instance();
        delete havrel_instance(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gShopConnection.close();
        m_shop.reset();
        m_folder.reset();
        kv::clock::reset();
        kv::core::resetSession();
    }

    // The whole road: open bill 12, take line 2 back, add a piece, close (Finish asks for
    // the cash), pay and finish: bill 12 replaced by bill 13, the memo printed.
    void takeBackAddAndFinishWithCash()
    {
        openShop();
        // The program's own clock pictures, so that the picture of the screen shows the time.
        const QDir pictures(QStringLiteral(KELVORA_SOURCE_DIR "/resources/program/Image"));
        for (const QString &name : pictures.entryList({QStringLiteral("*.gif")}, QDir::Files))
            QVERIFY(QFile::copy(pictures.filePath(name),
                                m_folder->file(QStringLiteral("Image/") + name)));
        kv::cashmemo::registerDesigns();
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        havrel_instance()->resize(960, 760);
        kv::exchange::setChangeGoodsEntriesEnabled(false);

        QPointer<frmchangeproduct> s = frmchangeproduct::open();
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("Change Goods"));
        QCOMPARE(s->lblprebillno->text(), QStringLiteral("S0000012"));
        QCOMPARE(s->lblcrbiino->text(), QStringLiteral("S0000013"));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("&Cancel"));
        QCOMPARE(s->selectedproduct->rowCount(), 25);
        QCOMPARE(s->selectedproduct->columnCount(), 9);
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(cell(s, row, 0), QStringLiteral("0%1").arg(row));
        QCOMPARE(cell(s, 2, 7), QStringLiteral("C000001B1"));
        QCOMPARE(cell(s, 2, 6), QStringLiteral("800.00"));
        QVERIFY(cell(s, 4, 0).isEmpty());
        QCOMPARE(s->lbltotalamount->text(), QStringLiteral("2800"));
        QCOMPARE(s->pamenttype->currentText(), QStringLiteral("Cash"));
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("BDT"));
        QVERIFY(!s->pamenttype->isEnabled());

        // Nothing may be sold before a piece is taken back.
        s->txtbarcode->setText(kStyleA);
        s->sbuttoadd_Click();
        QVERIFY(answers.lastText().startsWith(
            QLatin1String("You may not add any goods at this time.")));
        QVERIFY(s->txtbarcode->text().isEmpty());

        // Right-click: an old line offers Shop Return, an empty row nothing.
        QCOMPARE(menuFor(s, 2), std::make_pair(false, true));
        QCOMPARE(menuFor(s, 4), std::make_pair(false, false));

        // No keeps the line; Yes takes the piece back at once.
        selectRow(s, 2);
        answers.queue(kv::ui::Answer::No);
        havrel_instance(false)->menuItem(QStringLiteral("mShopReturn"))->setEnabled(true);
        havrel_instance(false)->menuItem(QStringLiteral("mShopReturn"))->trigger();
        QCOMPARE(answers.lastText(), QStringLiteral("Are you sure about to return this goods?"));
        QCOMPARE(cell(s, 2, 7), QStringLiteral("C000001B1"));
        QCOMPARE(pieceStatus(QStringLiteral("B1")), QStringLiteral("0"));
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        QCOMPARE(pieceStatus(QStringLiteral("B1")), QStringLiteral("9"));
        QCOMPARE(rows(QStringLiteral("ShopStock"),
                      QStringLiteral("StyleNo = 'ST0000000002' AND QuantityonHand = 2")),
                 1);
        QCOMPARE(cell(s, 2, 7), QStringLiteral("C000001A2"));
        QVERIFY(cell(s, 3, 0).isEmpty());
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish"));
        QCOMPARE(s->lblchangeamount->text(), QStringLiteral("800"));
        QCOMPARE(s->lblpamount->text(), QStringLiteral("Return Amount"));
        QCOMPARE(s->lblreturnamount->text(), QStringLiteral("800"));

        // A new piece turns the balance payable and opens the payment.
        add(s, kStyleA);
        QCOMPARE(cell(s, 3, 0), QStringLiteral("03"));
        QCOMPARE(cell(s, 3, 7), QStringLiteral("C000001A3"));
        QCOMPARE(s->lblpamount->text(), QStringLiteral("Amount Payable"));
        QCOMPARE(s->lblreturnamount->text(), QStringLiteral("200"));
        QVERIFY(s->pamenttype->isEnabled());
        QCOMPARE(s->pamenttype->currentText(), QStringLiteral("Cash")); // the old bill's
        QVERIFY(s->txtgsreceiveamount->isEnabled());
        QCOMPARE(menuFor(s, 3), std::make_pair(true, false));
        QCOMPARE(menuFor(s, 2), std::make_pair(false, true));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmchangeproduct"), s->grab().toImage()));

        // Closing a started exchange runs Finish; refused, the clerk is asked whether to leave
        // it: No, the screen stays.
        s->pamenttype->setCurrentIndex(1);
        s->pamenttype_Click();
        s->cmbptname->setCurrentIndex(0);
        emit s->cmbptname->activated(0);
        answers.clear();
        answers.queue(kv::ui::Answer::Ok);
        answers.queue(kv::ui::Answer::No);
        QVERIFY(!kv::ui::closeChild(s));
        QCOMPARE(answers.messages.size(), size_t(2));
        QCOMPARE(answers.messages[0].text, QStringLiteral("Please insert received amount."));
        QCOMPARE(answers.lastText(), kv::exchange::leaveUnfinishedQuestion().text);
        s->txtgsreceiveamount->setText(QStringLiteral("100"));
        QVERIFY(s->txtgsgetback->text().isEmpty());
        s->sbuttonfinish_Click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Received amount may not be less then payable amount."));
        QCOMPARE(rows(QStringLiteral("SaleAccount")), 1);
        QVERIFY(s);
        QVERIFY(!kv::exchange::changeGoodsEntriesEnabled());

        s->txtgsreceiveamount->setText(QStringLiteral("500"));
        QCOMPARE(s->txtgsgetback->text(), QStringLiteral("300"));
        s->sbuttonfinish_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QCOMPARE(
            rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 12 AND Status = '0'")),
            1);
        QCOMPARE(
            rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 13 AND Status = '2'")),
            1);
        QCOMPARE(rows(QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 13")), 3);
        QCOMPARE(rows(QStringLiteral("ChangeProduct"),
                      QStringLiteral("PrevBillNo = 12 AND CurBillNo = 13")),
                 1);
        QCOMPARE(pieceStatus(QStringLiteral("A3")), QStringLiteral("0"));
        QCOMPARE(pieceStatus(QStringLiteral("B1")), QStringLiteral("1"));
        QVERIFY(kv::exchange::changeGoodsEntriesEnabled());
        QCOMPARE(prints.jobs.size(), size_t(1));
    }

    // A Finish whose store fails: one message in the Finish's words ("Process Error"), nothing
    // stored, the exchange still on the screen; closing the window tries the Finish again and
    // keeps it; once the database takes the rows, Finish stores the exchange.
    void failedFinishKeepsTheExchange()
    {
        openShop();
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmchangeproduct> s = exchangeOfOneShirt();
        QVERIFY(s);
        kv::test::refuseWrites(gShopConnection, QStringLiteral("ChangeProduct"));
        answers.clear();

        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->title, QStringLiteral("Process Error"));
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("The exchange could not be finished: "
                                                              "the database refused it.\n\nNothing "
                                                              "of this exchange was stored. The "
                                                              "exchange is still on the screen, "
                                                              "and Finish can be pressed again."))
                     && answers.lastText().endsWith(QStringLiteral("Details: write refused")),
                 qPrintable(answers.lastText()));
        QVERIFY(s);
        QCOMPARE(rows(QStringLiteral("SaleAccount")), 1);
        QCOMPARE(pieceStatus(QStringLiteral("A3")), QStringLiteral("1"));
        QCOMPARE(cell(s, 3, 7), QStringLiteral("C000001A3"));

        answers.clear();
        answers.queue(kv::ui::Answer::Ok);
        answers.queue(kv::ui::Answer::No);
        QVERIFY(!kv::ui::closeChild(s));
        QCOMPARE(answers.messages.size(), size_t(2));
        QCOMPARE(answers.messages[0].title, QStringLiteral("Process Error"));
        QCOMPARE(answers.last()->title, kv::exchange::leaveUnfinishedQuestion().title);
        QVERIFY(s);

        gShopConnection.exec(QStringLiteral("DROP TRIGGER kv_refuse_INSERT_ChangeProduct"));
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QCOMPARE(rows(QStringLiteral("ChangeProduct"),
                      QStringLiteral("PrevBillNo = 12 AND CurBillNo = 13")),
                 1);
        QCOMPARE(pieceStatus(QStringLiteral("A3")), QStringLiteral("0"));
    }

    // An exchange Finish cannot store (nothing new against the piece taken back) can still be
    // left: Yes puts the piece back on the old bill and the screen closes with nothing stored.
    void leavingAnUnfinishedExchange()
    {
        openShop();
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmchangeproduct> s = frmchangeproduct::open();
        QVERIFY(s);
        selectRow(s, 2);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        QCOMPARE(pieceStatus(QStringLiteral("B1")), QStringLiteral("9"));
        answers.clear();
        QVERIFY(kv::ui::closeChild(s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QCOMPARE(answers.lastText(), kv::exchange::leaveUnfinishedQuestion().text);
        QCOMPARE(pieceStatus(QStringLiteral("B1")), QStringLiteral("0"));
        QCOMPARE(
            rows(QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 12 AND ChangeStatus = 1")),
            0);
        QCOMPARE(
            rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 12 AND Status = '1'")),
            1);
        QCOMPARE(rows(QStringLiteral("SaleAccount")), 1);
    }

    // In the unit-discount mode a new piece without a discount, on the row of an old line
    // that had one, is asked about: No leaves it waiting with the discount box open, Yes adds
    // it without a discount.
    void noDiscountAskedOnADiscountedRow()
    {
        openShop();
        gShopConnection.exec(
            QStringLiteral("UPDATE SaleDetail SET UnitDiscount = 100 WHERE Barcodenum = 'A2'"));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmchangeproduct> s = frmchangeproduct::open();
        QVERIFY(s);
        selectRow(s, 3);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        QCOMPARE(pieceStatus(QStringLiteral("A2")), QStringLiteral("9"));

        s->txtbarcode->setText(kStyleA);
        s->sbuttoadd_Click();
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("A&dd"));
        answers.clear();
        answers.queue(kv::ui::Answer::No);
        s->sbuttoadd_Click();
        QVERIFY(answers.last());
        QCOMPARE(answers.last()->text, QStringLiteral("Are you sure no discount for this goods."));
        QCOMPARE(answers.last()->title, QStringLiteral("Discount"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Question);
        QCOMPARE(answers.last()->buttons, kv::ui::Buttons::YesNo);
        QVERIFY(cell(s, 3, 0).isEmpty());
        QCOMPARE(s->txtdiscount->text(), QStringLiteral("0"));
        QVERIFY(!s->txtdiscount->isReadOnly());

        answers.queue(kv::ui::Answer::Yes);
        s->sbuttoadd_Click();
        QCOMPARE(answers.messages.size(), size_t(2));
        QCOMPARE(cell(s, 3, 7), QStringLiteral("C000001A3"));
        QCOMPARE(cell(s, 3, 5), QStringLiteral("0"));
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("Add"));
    }

    // Credit on a payable exchange: the debtor's code is asked with the till's "Employee ID"
    // box until a known one is typed, and the exchange is stored on that debtor.
    void creditAsksTheDebtor()
    {
        openShop();
        gShopConnection.exec(QStringLiteral(
            "INSERT INTO CreditorsInfo (emp_code, emp_name) VALUES ('AB0001', 'Debtor')"));
        kv::ui::ScriptedAnswerer answers;
        frmchangeproduct *s = frmchangeproduct::open();
        QVERIFY(s);
        selectRow(s, 2);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        add(s, kStyleA);
        QCOMPARE(s->lblpamount->text(), QStringLiteral("Amount Payable"));

        answers.queueInput(QStringLiteral("ZZ0001"));
        answers.queueInput(QStringLiteral("ab0001"));
        s->pamenttype->setCurrentIndex(2);
        s->pamenttype_Click();
        QCOMPARE(answers.inputs.size(), size_t(2));
        QCOMPARE(answers.inputs[0].title, QStringLiteral("Employee ID"));
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("AB0001"));
        QVERIFY(!s->txtgsreceiveamount->isEnabled());

        s->chkcashmemo->setChecked(false);
        s->sbuttonfinish_Click();
        QCOMPARE(rows(QStringLiteral("SaleAccount"),
                      QStringLiteral("SBillNo = 13 AND PaymentType = 'Credit'")),
                 1);
        QCOMPARE(rows(QStringLiteral("CreditSale"),
                      QStringLiteral("emp_code = 'AB0001' AND PurcaseAmount = 200")),
                 1);
    }

    // With the head office linked at opening the indicator is green and the finished
    // exchange is mirrored there after the commit.
    void headOfficeMirror()
    {
        KV_REQUIRE_PG();
        openShop();
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(*m_folder);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmchangeproduct> s = frmchangeproduct::open();
        QVERIFY(s);
        QVERIFY(!s->HOServer->isHidden());
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(s->HOServer->styleSheet().contains(kv::core::headOfficeGreen().name()));
        selectRow(s, 2);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        add(s, kStyleA);
        s->chkcashmemo->setChecked(false);
        s->txtgsreceiveamount->setText(QStringLiteral("200"));
        s->sbuttonfinish_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        // The screen closed at once; the sender makes the calls all the same.
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("ChangeGoods")).size(), 1);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 1);
        gHeadOfficeConnection.close();
    }

    // The connection goes as Finish's COMMIT is answered and the server cannot be asked
    // whether the exchange was stored: closing the screen then looks first, as Finish does,
    // and the screen stays without offering to undo the exchange while it is not known; the
    // server back, closing finds the exchange stored and goes on with it, stored once.
    void closedWhileItIsNotKnownWhetherStored()
    {
        KV_REQUIRE_PG();
        openShop(kv::test::EngineUnderTest::Postgres);
        kv::test::PgRelay relay(m_shop->spec().host, m_shop->spec().port);
        QVERIFY2(relay.ok(), qPrintable(relay.error()));
        gShopConnection.close();
        QVERIFY(gShopConnection.open(relay.through(m_shop->spec())));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmchangeproduct> s = exchangeOfOneShirt();
        QVERIFY(s);
        relay.cutNextCommit(kv::test::PgRelay::Cut::AfterCommit, true);
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QVERIFY2(answers.lastText().contains(QLatin1String("It is not known whether")),
                 qPrintable(answers.lastText()));

        answers.clear();
        answers.queue(kv::ui::Answer::Yes); // were the clerk asked to leave it: yes
        s->close();
        settle();
        QVERIFY(s);
        QVERIFY(s->isVisible());
        for (const auto &shown : answers.messages)
            QVERIFY2(!shown.text.contains(QLatin1String("not finished")), qPrintable(shown.text));
        QVERIFY2(answers.lastText().contains(QLatin1String("It is not known whether")),
                 qPrintable(answers.lastText()));

        // The server back, an amount typed into the exchange before it is closed is not
        // taken: the exchange on the screen is what may have been stored.
        relay.setRefusing(false);
        QVERIFY2(kv::ui::heldLine(s).contains(QLatin1String("this exchange was stored")),
                 qPrintable(kv::ui::heldLine(s)));
        const QString received = s->txtgsreceiveamount->text();
        QTest::mouseClick(s->txtgsreceiveamount, Qt::LeftButton);
        QTest::keyClicks(s->txtgsreceiveamount, QStringLiteral("4000"));
        QCOMPARE(s->txtgsreceiveamount->text(), received);
        s->close();
        settle();
        QVERIFY(s.isNull());
        QCOMPARE(relay.commitsCut(), 1);
        QCOMPARE(rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 13")), 1);
        QCOMPARE(rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 12 AND Status = '0'")), 1);
    }

    // Cancel before anything is taken back closes the screen and gives the main window its
    // entries back; a bill without its sale row closes at once after its message.
    void cancelAndMissingPaymentType()
    {
        openShop();
        kv::ui::ScriptedAnswerer answers;
        kv::exchange::setChangeGoodsEntriesEnabled(false);
        havrel_instance();
        kv::exchange::setChangeGoodsEntriesEnabled(false);
        // The sale screen gives way to the exchange screen.
        QPointer<frmsaleproduct> sale = frmsaleproduct::open();
        gNextBillNo = QStringLiteral("0000012"); // the bill check hands the old bill over
        QPointer<frmchangeproduct> s = frmchangeproduct::open();
        QVERIFY(s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sale.isNull());
        // The clock and the marquee move by their timers' slots.
        QCOMPARE(s->clockText(), QStringLiteral("10:00:00 AM"));
        const QString message = s->lblshow->text();
        QCOMPARE(message, gDisplayMessage);
        s->Timer1_Timer();
        QCOMPARE(s->lblshow->text(), message.mid(1) + message.left(1));
        // A picture that is missing leaves its box empty.
        QVERIFY(s->clockPictures[0]->pixmap().isNull());
        QVERIFY(s->clockPictures[0]->text().isEmpty());

        s->sbuttonfinish_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QVERIFY(kv::exchange::changeGoodsEntriesEnabled());
        QVERIFY(answers.messages.empty());
        QCOMPARE(rows(QStringLiteral("SaleAccount"), QStringLiteral("Status = '1'")), 1);

        gShopConnection.exec(QStringLiteral("DELETE FROM SaleAccount"));
        gNextBillNo = QStringLiteral("0000012");
        QVERIFY(!frmchangeproduct::open());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmchangeproduct::instance());
        QVERIFY(answers.lastText().startsWith(
            QLatin1String("In current record pament type not found.")));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
    }

    // The heading and the new bill number ask for Impact: they are shown in its stand-in,
    // which has every character of their captions.
    void impactCaptionsHaveTheirGlyphs()
    {
        openShop();
        kv::ui::ScriptedAnswerer answers;
        frmchangeproduct *s = frmchangeproduct::open();
        QVERIFY(s);
        for (QLabel *label : {s->lblheader, s->lblcrbiino}) {
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(QFontInfo(label->font()).family(), kv::ui::installedFamily("Impact"));
            const QRawFont raw = QRawFont::fromFont(label->font());
            for (QChar c : label->text())
                QVERIFY2(raw.supportsCharacter(c),
                         qPrintable(label->objectName() + QStringLiteral(": ") + c));
        }
    }

    // Every caption of the two windows whole in its box, the grid's shown columns (the
    // piece key and the old discount are off to the right) inside the grid.
    void captionsAreWhole()
    {
        openShop();
        gShopConnection.exec(QStringLiteral("UPDATE sysinfo SET ChangeDate = 3"));
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        frmchange *check = frmchange::open();
        QVERIFY(check);
        QCOMPARE(cutCaptions(check), QStringList());
        check->txtshopbill->setText(QStringLiteral("12"));
        check->cbttopen->click();
        settle();
        frmchangeproduct *s = frmchangeproduct::instance();
        QVERIFY(s);
        QCOMPARE(cutCaptions(s), QStringList());
        const QHeaderView *header = s->selectedproduct->horizontalHeader();
        for (int column = 0; column <= 6; ++column)
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column)
                         <= header->viewport()->width(),
                     qPrintable(header->model()->headerData(column, Qt::Horizontal).toString()));
        // The amount in words of a longer bill too.
        selectRow(s, 2);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        add(s, kStyleA);
        QCOMPARE(cutCaptions(s), QStringList());
    }

    // The payment lists drop down when the keyboard brings the focus; a pick by Enter or
    // the mouse moves on: type, name, then the received amount for cash. Escape only closes
    // the list, leaving the focus where it is.
    void paymentListsMoveOn()
    {
        openShop();
        kv::ui::ScriptedAnswerer answers;
        frmchangeproduct *s = frmchangeproduct::open();
        QVERIFY(s);
        QVERIFY(QTest::qWaitForWindowActive(s->window()));
        selectRow(s, 2);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        add(s, kStyleA);
        QVERIFY(s->pamenttype->isEnabled());
        answers.clear(); // the return's question

        // Keyboard: "c" in the code box goes to the type, whose list drops down at once at the
        // old bill's Cash; Enter takes it, the name's list drops down with the first currency
        // current; Escape closes it and stays, Enter opens it again and Enter takes BDT.
        s->txtbarcode->setFocus();
        QTest::keyClick(s->txtbarcode, Qt::Key_C);
        QVERIFY(s->pamenttype->view()->isVisible());
        QCOMPARE(s->pamenttype->view()->currentIndex().row(), 1);
        QTest::keyClick(s->pamenttype->view(), Qt::Key_Return);
        QVERIFY(s->cmbptname->view()->isVisible()); // the focus came to it: it dropped
        QCOMPARE(s->lblpayment_type->text(), QStringLiteral("Currency"));
        QCOMPARE(s->cmbptname->view()->currentIndex().row(), 0);
        QTest::keyClick(s->cmbptname->view(), Qt::Key_Escape);
        QVERIFY(!s->cmbptname->view()->isVisible());
        QVERIFY(s->cmbptname->hasFocus());
        QTest::keyClick(s->cmbptname, Qt::Key_Return);
        QVERIFY(s->cmbptname->view()->isVisible());
        QTest::keyClick(s->cmbptname->view(), Qt::Key_Return);
        QVERIFY(s->txtgsreceiveamount->hasFocus());
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("BDT"));

        // Mouse: a click on Card in the dropped list takes it and moves on to the name. (The
        // list ignores a release within a double-click time of its opening: none here.)
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
        s->pamenttype->setFocus(Qt::MouseFocusReason);
        s->pamenttype->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView *list = s->pamenttype->view();
        QTRY_VERIFY(list->isVisible());
        const QRect card = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
        QTRY_VERIFY(s->cmbptname->hasFocus());
        QCOMPARE(s->pamenttype->currentText(), QStringLiteral("Card"));
        QCOMPARE(s->lblpayment_type->text(), QStringLiteral(" Name "));
        // The shop has no card names: nothing drops down, Enter goes on to the closing
        // button, as for every payment but cash.
        QCOMPARE(s->cmbptname->count(), 0);
        QTest::keyClick(s->cmbptname, Qt::Key_Return);
        QTRY_VERIFY(s->sbuttonfinish->hasFocus());
        QVERIFY(answers.messages.empty());
    }

    // An exchange settled by keys typed ahead of the screen (the new piece's style, Enter,
    // Enter; "c", Enter for Cash, Enter for BDT, the cash, Enter on Finish) is stored as the
    // same keys typed slowly store it, however they arrive: one after the other with no wait,
    // or queued while the screen was busy, in bursts of any size.
    static QString exchangeKeys()
    {
        QStringList keys;
        for (const QChar c : kStyleA)
            keys << QString(c);
        return keys.join(QLatin1Char(' ')) + QStringLiteral(" Return Return c Return Return 5 0 0 Return");
    }
    void keysTypedAheadMakeTheSameExchange_data()
    {
        kv::test::typeAheadRows(int(kv::test::keysOf(exchangeKeys()).size()), QStringLiteral("screen"));
    }
    void keysTypedAheadMakeTheSameExchange()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        openShop();
        kv::ui::ScriptedAnswerer answers;
        frmchangeproduct *s = frmchangeproduct::open();
        QVERIFY(s);
        QVERIFY(QTest::qWaitForWindowActive(s->window()));
        selectRow(s, 2);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        s->chkcashmemo->setChecked(false);
        s->txtbarcode->setFocus();
        answers.clear(); // the return's question
        kv::test::typeRow(s, exchangeKeys(), from, count);
        QCOMPARE(rows(QStringLiteral("SaleAccount"),
                      QStringLiteral("SBillNo = 13 AND Status = '2' AND PaymentType = 'Cash' "
                                     "AND CardName = 'BDT' AND ReceiveAmount = 500")),
                 1);
        QCOMPARE(pieceStatus(QStringLiteral("A3")), QStringLiteral("0"));
        QVERIFY(answers.messages.empty());
    }

    // In the main window's frame: the bill check over the sale screen opens at its own size
    // and leaves the sale screen as it is; the exchange screen takes the sale screen's place
    // filling the frame, and once it is gone (Cancel, Finish, or closed) nothing is left of
    // it; the next bill check opens at its own size again.
    void windowsInTheFrame_data()
    {
        QTest::addColumn<QString>("end");
        for (const char *end : {"Cancel", "Finish", "closed"})
            QTest::newRow(end) << QString::fromLatin1(end);
    }
    void windowsInTheFrame()
    {
        QFETCH(QString, end);
        openShop();
        gShopConnection.exec(QStringLiteral("UPDATE sysinfo SET ChangeDate = 3"));
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        // What is wrong with the bill check's place: empty when it is at its own size, whole
        // inside the frame.
        const auto placeFault = [&](frmchange *check) -> QString {
            const QMdiSubWindow *sub = kv::ui::childOf(check);
            if (!sub)
                return QStringLiteral("not in the frame");
            if (sub->isMaximized() || sub->widget()->size() != check->minimumSize()
                || sub->width() >= frame.area->width() / 2)
                return QStringLiteral("not at its own size");
            if (!frame.area->viewport()->rect().contains(sub->geometry()))
                return QStringLiteral("past the frame");
            return QString();
        };
        QPointer<frmsaleproduct> sale = frmsaleproduct::open();
        QVERIFY(sale);
        QPointer<frmchange> check = frmchange::open();
        QCOMPARE(placeFault(check), QString());
        QCOMPARE(frame.faults(), QStringList());
        QVERIFY(kv::ui::childOf(sale)->isMaximized());

        check->txtshopbill->setText(QStringLiteral("12"));
        check->cbttopen->click();
        settle();
        QPointer<frmchangeproduct> s = frmchangeproduct::instance();
        QVERIFY(s);
        QVERIFY(sale.isNull());
        QVERIFY(check.isNull());
        QVERIFY(kv::ui::childOf(s)->isMaximized());
        QCOMPARE(frame.area->subWindowList().size(), 1);
        QCOMPARE(frame.faults(), QStringList());

        if (end == QLatin1String("Finish")) {
            selectRow(s, 2);
            QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
            add(s, kStyleA);
            s->chkcashmemo->setChecked(false);
            s->txtgsreceiveamount->setText(QStringLiteral("200"));
            answers.clear(); // the return's question
        }
        if (end == QLatin1String("closed"))
            QVERIFY(kv::ui::closeWhole(s));
        else
            s->sbuttonfinish->click();
        settle();
        QVERIFY(s.isNull());
        QCOMPARE(frame.faults(), QStringList());
        QVERIFY(frame.area->subWindowList().isEmpty());
        QCOMPARE(rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 13")),
                 end == QLatin1String("Finish") ? 1 : 0);

        check = frmchange::open();
        QCOMPARE(placeFault(check), QString());
        QCOMPARE(frame.faults(), QStringList());
        QVERIFY(answers.messages.empty());
    }

    // The code box's letters, the barcode entry dialog (Insert presses Add, Cancel comes
    // back) and the discount dialogs finding the screen by its caption.
    void barcodeEntryAndKeys()
    {
        openShop();
        kv::ui::ScriptedAnswerer answers;
        int entryDialogs = 0;
        kv::core::registerScreen(QStringLiteral("frmbarcodeentry"), [&] { ++entryDialogs; });
        frmchangeproduct *s = frmchangeproduct::open();
        QVERIFY(s);
        QCOMPARE(kv::till::discountTarget(QStringLiteral("Change Goods")),
                 static_cast<kv::till::DiscountTarget *>(s));
        s->txtbarcode->setFocus();
        QTest::keyClicks(s->txtbarcode, QStringLiteral("cCnNx"));
        QCOMPARE(s->txtbarcode->text(), QStringLiteral("x"));
        QCOMPARE(entryDialogs, 2);

        selectRow(s, 1);
        QVERIFY(kv::core::runAction(QStringLiteral("frmchangeproduct.Shop_Return")));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish"));

        QPointer<frmbarcodeentry> d = new frmbarcodeentry(s);
        QCOMPARE(gCurrentScreen, QStringLiteral("Change Goods"));
        QVERIFY(s->isHidden());
        d->btnmbecancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!s->isHidden());
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("Add"));

        d = new frmbarcodeentry(s);
        d->txmbillnumber->setText(kStyleB);
        d->btnmbeins_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!s->isHidden());
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("A&dd"));
        QCOMPARE(s->lblbarcodenum->text(), QStringLiteral("B2"));
        s->sbuttoadd_Click();
        QCOMPARE(cell(s, 3, 7), QStringLiteral("C000001B2"));

        // A discount dialog's percent rewrites the new goods and the totals through the
        // screen; the lines kept from the old bill keep their discount.
        kv::till::DiscountTarget *target = kv::till::discountTarget(s->windowTitle());
        QVERIFY(target);
        kv::till::applyDiscountPercent(*target, kv::Money::whole(10), kv::till::VatSettings {});
        QCOMPARE(cell(s, 1, 5), QStringLiteral("0"));
        QCOMPARE(cell(s, 1, 6), QStringLiteral("800.00"));
        QCOMPARE(cell(s, 3, 5), QStringLiteral("80"));
        QCOMPARE(cell(s, 3, 6), QStringLiteral("720.00"));
        QCOMPARE(s->lbltotaldis->text(), QStringLiteral("80"));
        QCOMPARE(s->lblgrossamount->text(), QStringLiteral("2520"));
    }
};

QTEST_MAIN(TestFrmChangeProduct)
#include "tst_frmchangeproduct.moc"
