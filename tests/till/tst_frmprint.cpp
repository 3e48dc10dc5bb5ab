// The print dialog: its tabs, the number box, and what Show hands over to which design.

#include "support/screens/captions.h"
#include "support/databases/fixture.h"

#include "cashmemo/cashmemo.h"
#include "core/screens.h"
#include "core/session.h"
#include "till/frmprint.h"
#include "till/register.h"

#include "platform/clock.h"
#include "platform/report/preview.h"
#include "platform/ui/fonts.h"

#include <QDateEdit>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRawFont>
#include <QTabBar>
#include <QTest>

using namespace kv::till;
using kv::ui::Icon;

namespace {

// A design that only records that it was opened, with the hand-over values of that moment.
struct Opened
{
    QString design;
    // For ordinary designs this is the global gNextBillNo, for a memo design the number in its
    // order. The expense voucher receives its date through it.
    QString billNo;
    // A copy of gReportMode, taken when the design is made, so later changes to the global don't
    // alter the record.
    QString mode;
    bool reprint = false;
};

// The smallest report that can be opened: one empty detail section, so that Show can run to its
// end without real data.
class Recording : public kv::report::Report
{
public:
    explicit Recording(const QString &name)
        : Report(name)
    {
        addSection(kv::report::SectionKind::Detail, QStringLiteral("Detail"));
    }
};

} // namespace

class TestFrmPrint : public QObject
{
    Q_OBJECT

    std::vector<Opened> m_opened;
    // Owned by the test: made in init and deleted in cleanup. It is never passed to the dialog;
    // creating it is enough for it to receive the messages.
    kv::ui::ScriptedAnswerer *m_answers = nullptr;

    void recordDesign(const QString &name)
    {
        // The factory runs later, when the design is opened, so it holds its own copy of the name
        // and reads the globals only then.
        kv::designs::registerDesign(name, [this, name] {
            m_opened.push_back({name, gNextBillNo, gReportMode, gMemoReprint});
            return std::make_unique<Recording>(name);
        });
    }
    // A memo design is handed its bill by the order it is made for.
    void recordMemoDesign(const QString &name)
    {
        // The number and the reprint flag come from the order, not from gNextBillNo and
        // gMemoReprint; only the mode is still read from the global.
        kv::cashmemo::registerMemoDesign(name, [this, name](const kv::cashmemo::MemoOrder &o) {
            m_opened.push_back({name, o.billNo, gReportMode, o.reprint});
            return std::make_unique<Recording>(name);
        });
    }

    frmprint *openOn(int tab)
    {
        frmprint *d = frmprint::open(tab);
        return d;
    }

private slots:
    void init()
    {
        // The session and the screen registry are reset first, and the values the tests rely on
        // are set afterwards.
        kv::core::resetSession();
        kv::core::clearScreenRegistry();
        m_opened.clear();
        m_answers = new kv::ui::ScriptedAnswerer;
        // The date picker starts at today, so a fixed clock makes its date, 12 December 2026,
        // something the tests can compare with.
        kv::clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
        gNotReadyMessage = QStringLiteral("Not ready yet.");
        recordMemoDesign(QStringLiteral("rcashmemo_vantu"));
        // The first part, Vantu, matches the ending of the memo design registered above, which is
        // the design the tests expect on the memo tab.
        gShopNameParts = {QStringLiteral("Vantu"), QStringLiteral("Mirpur")};
    }
    void cleanup()
    {
        // Some tests end with the dialog closed and others with it open, so it is deleted only if
        // there still is one.
        if (frmprint *d = frmprint::instance())
            delete d;
        for (auto *w : kv::report::PreviewWindow::openWindows())
            delete w;
        delete m_answers;
        kv::clock::reset();
        kv::core::resetSession();
    }

    // The challan and bill tabs fill the number with zeros to seven digits, so 45 becomes 0000045,
    // while the invoice tab passes the text as typed.
    void showHandsOverThePaddedNumber_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("design"); // "" when nothing opens
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("mode");
        // clang-format off
        QTest::newRow("challan 45")          << 0 << "45"         << "rptall_shop_billno" << "0000045" << "0000045";
        // Seven digits is the full width, so nothing is added. On this tab the number is handed
        // over twice, as the bill number and as the mode.
        QTest::newRow("challan of 7 digits") << 0 << "1234567"    << "rptall_shop_billno" << "1234567" << "1234567";
        // One digit over the width: nothing opens and no message appears either.
        QTest::newRow("challan of 8 digits") << 0 << "12345678"   << ""                   << ""        << "";
        QTest::newRow("bill 9")              << 1 << "9"          << "rcashmemo_vantu"    << "0000009" << "";
        QTest::newRow("bill of 7 digits")    << 1 << "7654321"    << "rcashmemo_vantu"    << "7654321" << "";
        QTest::newRow("bill of 10 digits")   << 1 << "1234567890" << ""                   << ""        << "";
        QTest::newRow("invoice as typed")    << 3 << "0412"       << "rptall_invoice"     << "0412"    << "Single";
        // An empty invoice number is still handed over, whereas the receive bill and cash memo
        // tabs ask for a number.
        QTest::newRow("empty invoice")       << 3 << ""           << "rptall_invoice"     << ""        << "Single";
        // clang-format on
    }
    void showHandsOverThePaddedNumber()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QString, design);
        recordDesign(QStringLiteral("rptall_shop_billno"));
        recordDesign(QStringLiteral("rptall_invoice"));

        // Show may delete the dialog, so it is held by a QPointer; the last check accepts a dialog
        // that is gone as well as one that is hidden.
        QPointer<frmprint> d = openOn(tab);
        d->txtbillnum->setText(typed);
        d->buttonbill_Click();
        QVERIFY(m_answers->messages.empty());
        if (design.isEmpty()) {
            QVERIFY(m_opened.empty());
            QVERIFY(d && d->isVisible()); // the dialog stays as it is
            return;
        }
        QCOMPARE(m_opened.size(), size_t(1));
        QCOMPARE(m_opened[0].design, design);
        QTEST(m_opened[0].billNo, "billNo");
        QTEST(m_opened[0].mode, "mode");
        QCOMPARE(m_opened[0].reprint, tab == 1); // the memo prints its duplicate mark
        QVERIFY(!d || !d->isVisible());
    }

    void expenseVoucherByDateAndNotReadyDesigns()
    {
        QPointer<frmprint> d = openOn(2);
        // isVisibleTo asks whether the box would show once the dialog does, so the answer depends
        // on the tab and not on the window being on screen.
        QVERIFY(d->dtpexpdate->isVisibleTo(d));
        QVERIFY(!d->txtbillnum->isVisibleTo(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Daily Expense"));
        QCOMPARE(d->dtpexpdate->date(), QDate(2026, 12, 12));
        // A day other than today, so the later check proves that the picker's date is handed over
        // and not the clock's.
        d->dtpexpdate->setDate(QDate(2026, 12, 3));

        // Until the cash book registers its voucher, Show says so and prints nothing.
        d->buttonbill_Click();
        QCOMPARE(m_answers->lastText(), QStringLiteral("Not ready yet."));
        QVERIFY(d->isVisible());

        recordDesign(QStringLiteral("rshopexpense"));
        d->buttonbill_Click();
        QCOMPARE(m_opened.size(), size_t(1));
        // The date travels as text in the bill number, and parameterDate reads it back the way a
        // shop report does.
        QCOMPARE(kv::designs::ShopReport::parameterDate(m_opened[0].billNo), QDate(2026, 12, 3));
    }

    void emptyBoxAndKeyMessages()
    {
        // Opened from the menu: the design caption, so the title is " Receive Bill".
        QPointer<frmprint> d = frmprint::open();
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Receive Bill"));
        QCOMPARE(d->Text1->text(), QStringLiteral("Receive Bill"));
        // Spaces count as an empty box.
        d->txtbillnum->setText(QStringLiteral("   "));
        d->buttonbill_Click();
        QCOMPARE(m_answers->last()->text, QStringLiteral("Please enter a receive bill number."));
        QCOMPARE(m_answers->last()->title, QStringLiteral(" Receive Bill"));
        QCOMPARE(m_answers->last()->icon, Icon::Information);

        // The key goes to the number box, where the cursor usually is, and must still change the
        // tab, along with the title and the message texts.
        QTest::keyClick(d->txtbillnum, Qt::Key_PageDown, Qt::ControlModifier); // next tab
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Cash Memo"));
        d->buttonbill_Click();
        QCOMPARE(m_answers->last()->text, QStringLiteral("Please enter a shop bill number."));
        QCOMPARE(m_answers->last()->title, QStringLiteral(" Cash Memo"));

        // A letter on the memo tab is not entered.
        d->show();
        d->txtbillnum->setFocus();
        // Typed key by key: 1 is taken, a is refused with the message, and 2 is taken after it,
        // which leaves 12.
        QTest::keyClicks(d->txtbillnum, QStringLiteral("1a2"));
        QCOMPARE(d->txtbillnum->text(), QStringLiteral("12"));
        QCOMPARE(m_answers->last()->text,
                 QStringLiteral("Cash Memo : shold be integer number,like [1,2,3,4......]."));
        QCOMPARE(m_answers->last()->title, QStringLiteral("Cash Memo :"));
        QVERIFY(m_opened.empty());
    }

    // The bill number box shows its digits in a face that has them (Debian resolves the
    // window's own family to a symbol font); every caption is whole.
    void billNumberReadableAndCaptionsWhole()
    {
        QPointer<frmprint> d = frmprint::open(1);
        const QFont shown = d->txtbillnum->font();
        // QFont holds only the family asked for; QFontInfo tells which one was really chosen.
        QCOMPARE(QFontInfo(shown).family(), kv::ui::installedFamily(QStringLiteral("Impact")));
        // A raw font is a single face without fallback, so the digits must be in this face and
        // can't be borrowed from another.
        const QRawFont face = QRawFont::fromFont(shown);
        for (const QChar digit : QStringLiteral("0123456789"))
            QVERIFY(face.supportsCharacter(digit));
        const QStringList cut = kv::test::cutCaptions(d);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void aMemoThatFindsNoBillReopensTheDialogOnItsTab()
    {
        // init cleared the screen registry, so the dialogs have to be registered again before
        // openScreen can find frmprint by name.
        registerDialogs();
        QVERIFY(kv::core::openScreen(QStringLiteral("frmprint"), 1));
        frmprint *d = frmprint::instance();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Cash Memo"));
        QCOMPARE(d->SSTab1->currentIndex(), 1);
        QVERIFY(d->txtbillnum->text().isEmpty());

        // Opened again on the expense tab: the date picker at today.
        QVERIFY(kv::core::openScreen(QStringLiteral("frmprint"), 2));
        // The second call reuses the open dialog and only moves it to the other tab.
        QCOMPARE(frmprint::instance(), d); // one dialog at a time
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Daily Expense"));
        QCOMPARE(d->dtpexpdate->date(), QDate(2026, 12, 12));
    }
};

QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
