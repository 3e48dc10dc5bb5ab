// The table of payment kinds: every kind a window offers, read back from the text a row
// stores, with what it is; a text the table does not know; and the lists the windows show.

#include "core/paymentkind.h"

#include <QTest>

using kv::core::PaymentKind;

class TestPaymentKind : public QObject
{
    Q_OBJECT

private slots:
    void kindOfAStoredText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("bank");
        const auto row = [](const char *name, const QVariant &stored, PaymentKind kind,
                            bool drawer, bool card, bool bank) {
            QTest::newRow(name) << stored << int(kind) << drawer << card << bank;
        };
        // clang-format off
        row("cash at the till, the invoice, a receipt", "Cash",      PaymentKind::Cash,      true,  false, false);
        row("card at the till and the invoice",         "Card",      PaymentKind::Card,      false, true,  false);
        row("credit at the till",                       "Credit",    PaymentKind::Credit,    false, true,  false);
        row("condition on the invoice and a receipt",   "Condition", PaymentKind::Condition, true,  false, false);
        row("a cheque received",                        "Cheque",    PaymentKind::Cheque,    false, true,  true);
        row("a telegraphic transfer received",          "T.T",       PaymentKind::TT,        false, true,  true);
        row("a demand draft received",                  "D.D",       PaymentKind::DD,        false, true,  true);
        // Anything else is one kind, counted as what did not come into the drawer.
        row("a text the shop does not know",            "Bkash",     PaymentKind::Unknown,   false, true,  false);
        row("other capitals",                           "CASH",      PaymentKind::Unknown,   false, true,  false);
        row("a blank around it",                        " Cash",     PaymentKind::Unknown,   false, true,  false);
        row("an empty text",                            "",          PaymentKind::Unknown,   false, true,  false);
        row("no text at all",                           QVariant(),  PaymentKind::Unknown,   false, true,  false);
        // clang-format on
    }
    void kindOfAStoredText()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, kind);
        const PaymentKind k = kv::core::paymentKindOf(stored);
        QCOMPARE(int(k), kind);
        // A cursor's bytes read the same.
        QCOMPARE(int(kv::core::paymentKindOf(std::string_view(stored.toString().toStdString()))),
                 kind);
        QTEST(kv::core::intoTheDrawer(k), "drawer");
        QTEST(kv::core::countsAsCard(k), "card");
        QTEST(kv::core::namesBank(k), "bank");
        // A known kind is stored as the text it was read from.
        if (k != PaymentKind::Unknown)
            QCOMPARE(kv::core::paymentText(k), stored.toString());
        else
            QVERIFY(kv::core::paymentText(k).isEmpty());
    }

    void eachWindowsList()
    {
        using kv::core::paymentTexts;
        QCOMPARE(paymentTexts(kv::core::salePaymentKinds()),
                 QStringList({"Card", "Cash", "Credit"}));
        QCOMPARE(paymentTexts(kv::core::invoicePaymentKinds()),
                 QStringList({"Card", "Cash", "Condition"}));
        QCOMPARE(paymentTexts(kv::core::receiptPaymentKinds()),
                 QStringList({"Cash", "Condition", "Cheque", "T.T", "D.D"}));
        // A position and its kind, both ways; nothing picked is no kind.
        const auto sale = kv::core::salePaymentKinds();
        QCOMPARE(kv::core::paymentKindAt(sale, 1), PaymentKind::Cash);
        QCOMPARE(kv::core::paymentIndexOf(sale, PaymentKind::Credit), 2);
        QCOMPARE(kv::core::paymentKindAt(sale, -1), PaymentKind::None);
        QCOMPARE(kv::core::paymentKindAt(sale, 3), PaymentKind::None);
        QCOMPARE(kv::core::paymentIndexOf(sale, PaymentKind::Cheque), -1);
        QVERIFY(kv::core::paymentText(PaymentKind::None).isEmpty());
        QVERIFY(!kv::core::intoTheDrawer(PaymentKind::None));
    }
};

QTEST_GUILESS_MAIN(TestPaymentKind)
#include "tst_paymentkind.moc"
