// The table of payment kinds: every kind a window offers, read back from the text a row
// stores, with what it is; a text the table does not know; and the lists the windows show.

#include "core/paymentkind.h"

#include <QTest>

#include <optional>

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
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("bank");
        const auto row = [](const char *name, const QVariant &stored, PaymentKind kind,
                            bool drawer, bool received, bool bank) {
            QTest::newRow(name) << stored << int(kind) << drawer << received << bank;
        };
        // clang-format off
        row("cash at the till, the invoice, a receipt", "Cash",      PaymentKind::Cash,      true,  true,  false);
        row("card at the till and the invoice",         "Card",      PaymentKind::Card,      false, false, false);
        row("credit at the till",                       "Credit",    PaymentKind::Credit,    false, false, false);
        row("condition on the invoice and a receipt",   "Condition", PaymentKind::Condition, true,  false, false);
        row("a cheque received",                        "Cheque",    PaymentKind::Cheque,    false, false, true);
        row("a telegraphic transfer received",          "T.T",       PaymentKind::TT,        false, false, true);
        row("a demand draft received",                  "D.D",       PaymentKind::DD,        false, false, true);
        // Anything else is one kind, counted as what did not come into the drawer.
        row("a text the shop does not know",            "Bkash",     PaymentKind::Unknown,   false, false, false);
        row("other capitals",                           "CASH",      PaymentKind::Unknown,   false, false, false);
        row("a blank around it",                        " Cash",     PaymentKind::Unknown,   false, false, false);
        row("an empty text",                            "",          PaymentKind::Unknown,   false, false, false);
        row("no text at all",                           QVariant(),  PaymentKind::Unknown,   false, false, false);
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
        QTEST(kv::core::takesReceivedAmount(k), "received");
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

    // The names a window lists under each kind it offers, and what it calls them.
    void namesUnderEachKind()
    {
        using kv::core::NamesFrom;
        struct Names
        {
            PaymentKind kind;
            NamesFrom from;
            QStringList names;
            QString caption;
        };
        // clang-format off
        const Names rows[] = {
            {PaymentKind::Cash,      NamesFrom::Table,       {"BDT", "USD"}, "Currency"},
            {PaymentKind::Card,      NamesFrom::CardHolders, {},             " Name "},
            {PaymentKind::Credit,    NamesFrom::DebtorCode,  {},             " Code "},
            {PaymentKind::Condition, NamesFrom::Table,       {"BDT"},        ""},
            {PaymentKind::Cheque,    NamesFrom::Table,       {},             ""},
            {PaymentKind::Unknown,   NamesFrom::Table,       {},             ""},
        };
        // clang-format on
        for (const Names &r : rows) {
            const QByteArray kind = kv::core::paymentText(r.kind).toLatin1();
            QVERIFY2(kv::core::namesFrom(r.kind) == r.from, kind);
            QCOMPARE(kv::core::paymentNames(r.kind), r.names);
            QCOMPARE(kv::core::paymentNamesCaption(r.kind), r.caption);
        }
    }

    // The pick a window opens under a kind: the names, the one picked and the caption; the
    // card names read for a card alone, the debtor asked for a credit alone.
    void namePickUnderEachKind()
    {
        struct Pick
        {
            PaymentKind kind;
            std::optional<QString> debtor; // what the clerk answers when asked
            QStringList names;
            int picked;
            QString caption;
        };
        // clang-format off
        const Pick rows[] = {
            {.kind = PaymentKind::Cash,      .debtor = {},       .names = {"BDT", "USD"},  .picked = 0,  .caption = "Currency"},
            {.kind = PaymentKind::Condition, .debtor = {},       .names = {"BDT"},         .picked = 0,  .caption = ""},
            {.kind = PaymentKind::Card,      .debtor = {},       .names = {"Amex", "Visa"}, .picked = -1, .caption = " Name "},
            {.kind = PaymentKind::Credit,    .debtor = "ab1234", .names = {"AB1234"},      .picked = 0,  .caption = " Code "},
            {.kind = PaymentKind::Credit,    .debtor = {},       .names = {},              .picked = -1, .caption = " Code "},
            {.kind = PaymentKind::None,      .debtor = {},       .names = {},              .picked = -1, .caption = ""},
        };
        // clang-format on
        for (const Pick &r : rows) {
            const QByteArray kind = kv::core::paymentText(r.kind).toLatin1();
            int cardReads = 0;
            int debtorAsks = 0;
            const kv::core::PaymentNamePick pick = kv::core::paymentNamePick(
                r.kind,
                [&] {
                    ++cardReads;
                    return QStringList {"Amex", "Visa"};
                },
                [&] {
                    ++debtorAsks;
                    return r.debtor;
                });
            QVERIFY2(pick.names == r.names, kind);
            QVERIFY2(pick.picked == r.picked, kind);
            QVERIFY2(pick.caption == r.caption, kind);
            QVERIFY2(cardReads == (r.kind == PaymentKind::Card ? 1 : 0), kind);
            QVERIFY2(debtorAsks == (r.kind == PaymentKind::Credit ? 1 : 0), kind);
        }
        // Without anyone to ask, a credit lists nothing until its debtor is named.
        QVERIFY(kv::core::paymentNamePick(PaymentKind::Credit, {}).names.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPaymentKind)
#include "tst_paymentkind.moc"
