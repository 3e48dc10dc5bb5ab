// The cash-book windows as the main window's frame shows them: whole captions, each window
// at its own size and place, and a refusal focusing the box it names.

#include "support/screens/cashbook_frame.h"
#include "support/shops/cashbook_seed.h"
#include "support/databases/fixture.h"

#include "cashbook/frmbank_deposit.h"
#include "cashbook/frmcardrecive.h"
#include "cashbook/frmshopacc.h"
#include "cashbook/frmshopexpence.h"

#include "core/screens.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace kv::test::cashbook;

namespace {

const QDate D(2024, 1, 5);

// The captions of a window that do not show whole.
QStringList cutCaptions(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w)
            && !qobject_cast<QGroupBox *>(w) && !qobject_cast<QHeaderView *>(w))
            continue;
        if (!kv::ui::captionFits(w)) {
            const QString text = qobject_cast<QLabel *>(w) ? static_cast<QLabel *>(w)->text()
                               : qobject_cast<QAbstractButton *>(w)
                                   ? static_cast<QAbstractButton *>(w)->text()
                                   : w->objectName();
            cut << text;
        }
    }
    return cut;
}

// Captions whose text runs into another control of their window (a box, a button, the
// banner picture), whichever of the two is drawn on top.
QStringList coveredCaptions(QWidget *window)
{
    QStringList covered;
    const QList<QWidget *> controls = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *c : controls) {
        auto *l = qobject_cast<QLabel *>(c);
        if (!l || l->text().isEmpty() || !l->isVisible())
            continue;
        const int width = std::min(l->width(), QFontMetrics(l->font()).horizontalAdvance(l->text()));
        const QRect g = l->geometry();
        const QRect text = l->alignment() & Qt::AlignRight ? QRect(g.right() - width + 1, g.y(), width, g.height())
                         : l->alignment() & Qt::AlignHCenter
                             ? QRect(g.center().x() - width / 2, g.y(), width, g.height())
                             : QRect(g.x(), g.y(), width, g.height());
        for (QWidget *other : controls) {
            if (other == l || !other->isVisible() || other->geometry().contains(g)
                || other->objectName() == QLatin1String("picBox"))
                continue; // a panel behind the caption is its background
            if (other->geometry().intersects(text))
                covered << l->text() + QStringLiteral(" runs into ") + other->objectName();
        }
    }
    return covered;
}

} // namespace

class TestCashbookWindows : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void initTestCase() { setUpScreens(); }

    // Every caption of every cash-book window shows whole once the window is open, the
    // operation summary's banner picture included.
    void captionsWhole_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *name :
             {"frmshopacc", "frmshopexpence", "frmbank_deposit", "frmcardrecive", "frmsupplier_list"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void captionsWhole()
    {
        QFETCH(QString, screen);
        kv::test::ProgramFolder folder;
        QVERIFY(QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR
                                           "/resources/program/Image/banner.JPG"),
                            folder.file(QStringLiteral("Image/banner.JPG"))));
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        dayRow(shop, D.addDays(-1), "5000", "450");
        bill(shop, 1, "12000", "0", "12000", "Cash", "1", D);
        kv::ui::ScriptedAnswerer answers;
        gUserStatus = 1; // every caption shown
        Frame frame;
        QVERIFY(kv::core::openScreen(screen));
        QMdiSubWindow *sub = frame.child(screen);
        QVERIFY(sub);
        QWidget *window = sub->widget();
        if (screen == QLatin1String("frmshopacc")) {
            // The VAT toggle gives the Rest figure its longest caption.
            auto *w = static_cast<frmshopacc *>(window);
            w->btnsashow->click();
            w->lblrestamount_Click();
            QCOMPARE(w->lblrestamount->text(), QStringLiteral("Rest Amount + V"));
        }
        const QStringList cut = cutCaptions(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        const QStringList covered = coveredCaptions(window);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(" | "))));
        kv::ui::closeWhole(window);
    }

    // A closed operation summary leaves nothing in the frame, and the windows opened after it
    // come at their own size and place, whole inside the frame.
    void windowsOpenWholeInTheFrame()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        // The till's window fills the frame until the clerk cancels it.
        auto *till = new QWidget;
        till->setObjectName(QStringLiteral("frmsaleproduct"));
        kv::ui::place(till, kv::ui::Placement::maximised());
        QVERIFY(frame.child(QStringLiteral("frmsaleproduct"))->isMaximized());
        till->close(); // the window closes itself
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kv::core::openScreen(QStringLiteral("frmshopacc")));
        QMdiSubWindow *summary = frame.child(QStringLiteral("frmshopacc"));
        QVERIFY(summary);
        static_cast<frmshopacc *>(summary->widget())->btnsacccancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame.child(QStringLiteral("frmshopacc")));

        const QRect room = frame.area()->viewport()->rect();
        for (const char *name : {"frmshopexpence", "frmbank_deposit"}) {
            QVERIFY(kv::core::openScreen(QLatin1String(name)));
            QMdiSubWindow *sub = frame.child(QLatin1String(name));
            QVERIFY2(sub, name);
            QWidget *window = sub->widget();
            QVERIFY2(!sub->isMaximized(), name);
            QCOMPARE(window->size(), window->minimumSize()); // its own fixed size
            QVERIFY2(sub->size().width() < window->width() + 40
                         && sub->size().height() < window->height() + 60,
                     name);
            QVERIFY2(room.contains(sub->geometry()), name);
            QCOMPARE(sub->pos(), QPoint(kv::px(kv::ui::frameWidth() / 3),
                                        kv::px(kv::ui::frameHeight() / 3)));
            QVERIFY(!window->windowTitle().isEmpty());
        }
        QCOMPARE(frame.emptyChildren().size(), 0);
        QCOMPARE(frame.area()->subWindowList().size(), 2);
    }

    // A refusal of a window's rules is told, and the box it names loses its outer blanks and
    // gets the focus.
    void refusalsFocusTheirBox()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        head(shop, 1, "Office", 1);
        dayRow(shop, D, "9000");
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        struct Case
        {
            const char *screen;
            std::function<void(QWidget *)> fill;
            const char *save;
            QString text;
            const char *focus;
        };
        // clang-format off
        const Case cases[] = {
            {"frmbank_deposit", [](QWidget *w) { static_cast<frmbank_deposit *>(w)->txtbankid->setText(QStringLiteral("B1")); },
             "btnsvebnk", QStringLiteral("Please insert your deposit bank id number."), "txtbankid"},
            {"frmcardrecive", [](QWidget *w) { static_cast<frmcardrecive *>(w)->txtrefenceno->setText(QStringLiteral("  ")); },
             "btnrccrecive", QStringLiteral("Please insert a card holder bank id number."), "txtrccbid"},
            {"frmshopexpence", [](QWidget *w) {
                 auto *e = static_cast<frmshopexpence *>(w);
                 e->cmbaccount_head->setCurrentIndex(0);
                 e->txtpurpose->setPlainText(QStringLiteral("Tea"));
                 e->txtexamount->setText(QStringLiteral(" 9001 "));
             },
             "btnsexp", QStringLiteral("Expense amount may not be greater than : 9000"), "txtexamount"},
        };
        // clang-format on
        for (const Case &c : cases) {
            QVERIFY(kv::core::openScreen(QLatin1String(c.screen)));
            QWidget *w = frame.child(QLatin1String(c.screen))->widget();
            c.fill(w);
            w->findChild<QPushButton *>(QLatin1String(c.save))->click();
            QCOMPARE(answers.lastText(), c.text);
            auto *box = w->findChild<QWidget *>(QLatin1String(c.focus));
            QVERIFY2(box, c.focus);
            QCOMPARE(w->focusWidget(), box);
            if (auto *line = qobject_cast<QLineEdit *>(box))
                QCOMPARE(line->text(), line->text().trimmed());
        }
        QCOMPARE(shop.count(QStringLiteral("ShopExpense")), 0);
    }

    // Hostile purposes pasted into the expense's purpose are stored as text and line breaks
    // only, no longer than a purpose is kept.
    void expensePurposeTakesTextOnly_data() { kv::test::engineRowsOnly(); }
    void expensePurposeTakesTextOnly()
    {
        KV_FETCH_ENGINE();
        kv::test::ShopSession shop(engine);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        loadProfile(shop);
        head(shop, 1, "Office", 1);
        dayRow(shop, D, "9000");
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        // The purpose is stored in proper case.
        // clang-format off
        const struct { int amount; QString pasted, stored; } cases[] = {
            {11, QStringLiteral("tea\x01\x07\x1b\x7f\r\nfor \u202Estseug\u202C"), QStringLiteral("Tea\nFor Stseug")},
            {12, QString(10000, QLatin1Char('p')),                                   QLatin1Char('P') + QString(149, QLatin1Char('p'))},
        };
        // clang-format on
        for (const auto &c : cases) {
            QVERIFY(kv::core::openScreen(QStringLiteral("frmshopexpence")));
            auto *e = static_cast<frmshopexpence *>(frame.child(QStringLiteral("frmshopexpence"))->widget());
            e->cmbaccount_head->setCurrentIndex(0);
            QGuiApplication::clipboard()->setText(c.pasted);
            e->txtpurpose->clear();
            e->txtpurpose->paste();
            e->txtexamount->setText(QString::number(c.amount));
            answers.clear();
            e->btnsexp->click();
            QVERIFY2(!answers.lastText().contains(QStringLiteral("could not")),
                     qPrintable(answers.lastText()));
            QCOMPARE(shop.value(QStringLiteral("SELECT Purpose FROM ShopExpense WHERE ExpenseAmount = ?"),
                                {c.amount})
                         .toString(),
                     c.stored);
            kv::ui::closeWhole(e);
        }
    }
};

QTEST_MAIN(TestCashbookWindows)
#include "tst_cashbook_windows.moc"
