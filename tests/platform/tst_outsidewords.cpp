// Words from outside the program (a head office's refusal, a value of a delivered list or a
// packet, a server's answer) as the program keeps and shows them: on one line or in lines of
// their own making, at most the length asked (cut with "…", never between the two halves of a
// character), control characters shown as "�", the marks that turn the text's direction gone.

#include "platform/outsidewords.h"

#include <QtTest>

namespace {

const QChar kEllipsis(0x2026);

QString repeated(const QString &piece, int times)
{
    QString text;
    text.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// The data rows carry the input, its limits, the expected text and whether words were lost.
// Lengths count UTF-16 units, and the ellipsis takes one of them.
class TestOutsideWords : public QObject
{
    Q_OBJECT

private slots:
    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        // Invisible characters that set or end a text direction, built from their codes so that
        // they can be seen in the source.
        const QString rlm(QChar(0x200F)), rlo(QChar(0x202E)), pdf(QChar(0x202C)),
            isolate(QChar(0x2067)), popIsolate(QChar(0x2069));
        // A character outside the basic plane takes two UTF-16 units, which the surrogate row
        // needs.
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        // clang-format off
        QTest::newRow("empty")                  << QString() << 20 << QString() << false;
        // Text with nothing to show comes back empty and doesn't count as cut.
        QTest::newRow("blanks only")            << QStringLiteral(" \t\n ") << 20 << QString() << false;
        QTest::newRow("short, as it is")        << QStringLiteral("Invoice 07050001 is closed.") << 40 << QStringLiteral("Invoice 07050001 is closed.") << false;
        // Any run of blanks, tabs and line ends becomes one blank, and those at either end go.
        // Dropping them is not a cut, so the flag stays false.
        QTest::newRow("lines and tabs as one blank") << QStringLiteral("  ERROR:\tclosed\r\n  DETAIL: \n at  noon ") << 60 << QStringLiteral("ERROR: closed DETAIL: at noon") << false;
        // Code 0x85 is a line end to Unicode and so turns into a blank, while 0x9B is a plain
        // control character and gets the replacement character.
        QTest::newRow("control characters shown") << QStringLiteral("bell\aesc\x1b[31mnul") + QChar(0) + QStringLiteral("end") + QChar(0x85) + QChar(0x9B) << 60
                                                << QStringLiteral("bell\uFFFDesc\uFFFD[31mnul\uFFFDend \uFFFD") << false;
        // The marks vanish without leaving a replacement character or a blank, so the words read
        // as if they had never been there.
        QTest::newRow("direction's marks dropped") << rlm + QStringLiteral("abc ") + rlo + QStringLiteral("def") + pdf + isolate + QStringLiteral(" ghi") + popIsolate << 40
                                                << QStringLiteral("abc def ghi") << false;
        QTest::newRow("Bengali kept")            << QStringLiteral("\u09A8\u09BE\u09A6\u09BF\u09AF\u09BC\u09BE") << 20 << QStringLiteral("\u09A8\u09BE\u09A6\u09BF\u09AF\u09BC\u09BE") << false;
        // Room for 6 means 5 characters and the ellipsis.
        QTest::newRow("cut with an ellipsis")   << QStringLiteral("abcdefghij") << 6 << QStringLiteral("abcde") + kEllipsis << true;
        // The first 5 characters would be "abcd" and a blank; the blank is dropped before the
        // ellipsis, so the result is one shorter than its room.
        QTest::newRow("cut before a blank")     << QStringLiteral("abcd efghij") << 6 << QStringLiteral("abcd") + kEllipsis << true;
        // Text that just fits must not lose a character to an ellipsis.
        QTest::newRow("exactly its room")       << QStringLiteral("abcdef") << 6 << QStringLiteral("abcdef") << false;
        // The fifth unit is the first half of the clef. Keeping it would leave half a character,
        // so the cut moves back to 4 units.
        QTest::newRow("a pair of surrogates whole") << QStringLiteral("abcd") + clef + QStringLiteral("xyz") << 6 << QStringLiteral("abcd") + kEllipsis << true;
        // A half that arrives without its partner can't be shown and is replaced.
        QTest::newRow("a lone surrogate shown") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << 10 << QStringLiteral("a\uFFFDb") << false;
        // clang-format on
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(int, most);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        // Starts as the opposite of the expected value, so the check fails if the function doesn't
        // write the flag.
        bool wasCut = !cut;
        QCOMPARE(kv::outsideWords(text, most, &wasCut), shown);
        QCOMPARE(wasCut, cut);
    }

    // A megabyte of words, without a blank or in words, comes back at its length at once.
    void aMegabyteCut()
    {
        // The three pieces give text with no blank to cut at, ordinary words, and nothing but
        // characters that must be dropped or replaced.
        for (const QString &piece : {QStringLiteral("x"), QStringLiteral("refused "),
                                     QStringLiteral("\u200F\a")}) {
            // Dividing by the piece's length keeps the total at 1048576 units: 131072 times the 8
            // characters of "refused ", for example.
            const QString huge = repeated(piece, (1 << 20) / int(piece.size()));
            const QString line = kv::outsideWords(huge, kv::kOutsideWordsKept);
            QVERIFY(line.size() <= kv::kOutsideWordsKept);
            QVERIFY(line.endsWith(kEllipsis));
            QVERIFY(!line.contains(QChar(0x200F)) && !line.contains(QLatin1Char('\a')));
            // There is no line break in the text, so the 500 characters set the limit here and not
            // the 10 lines.
            const QString lines = kv::outsideLines(huge, 500, 10);
            QVERIFY(lines.size() <= 500);
            QVERIFY(lines.endsWith(kEllipsis));
        }
    }

    // Rows for the form that keeps line breaks, which has two limits: characters in all, and
    // lines. Either one alone can cause the cut.
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("mostLines");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        // clang-format off
        QTest::newRow("lines kept")         << QStringLiteral("One\n\nTwo  three\r\nfour") << 100 << 10 << QStringLiteral("One\n\nTwo  three\nfour") << false;
        // The ellipsis follows the last kept line directly and doesn't take a line of its own.
        QTest::newRow("too many lines")     << QStringLiteral("1\n2\n3\n4\n5") << 100 << 3 << QStringLiteral("1\n2\n3") + kEllipsis << true;
        // "One", the line break and "Two" are 7 characters, and the ellipsis fills the eighth.
        QTest::newRow("too many characters") << QStringLiteral("One\nTwo three") << 8 << 10 << QStringLiteral("One\nTwo") + kEllipsis << true;
        // A tab becomes a blank, the bell a replacement character, and the direction mark goes.
        QTest::newRow("controls in lines")  << QStringLiteral("a\tb\x07\nc\u202Ed") << 100 << 10 << QStringLiteral("a b\uFFFD\ncd") << false;
        // clang-format on
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(int, most);
        QFETCH(int, mostLines);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        bool wasCut = !cut;
        QCOMPARE(kv::outsideLines(text, most, mostLines, &wasCut), shown);
        QCOMPARE(wasCut, cut);
    }

    // A message's details: a readable line after "Details: ", and the words whole for the
    // box's Details part only when the line cut them.
    void detailsOfAMessage()
    {
        // Blank details leave the message untouched, without an empty "Details: " line.
        QString message = QStringLiteral("The call was refused.");
        QCOMPARE(kv::appendDetails(message, QStringLiteral("  \n")), QString());
        QCOMPARE(message, QStringLiteral("The call was refused."));

        // The message is changed in place. An empty result says that the line already shows
        // everything.
        QCOMPARE(kv::appendDetails(message, QStringLiteral("closed\nat the head office")), QString());
        QCOMPARE(message, QStringLiteral("The call was refused.\n\nDetails: closed at the head office"));

        // Starts again from the bare message, since the step before has already added details to
        // it.
        message = QStringLiteral("The call was refused.");
        const QString long_ = repeated(QStringLiteral("closed "), 1000);
        const QString whole = kv::appendDetails(message, long_);
        // The returned words have a limit too: 7000 characters go in and exactly kOutsideWordsKept
        // come out.
        QCOMPARE(whole.size(), kv::kOutsideWordsKept);
        QVERIFY(whole.startsWith(QStringLiteral("closed closed")));
        // Takes what follows the label, so that the limit is checked on the details alone.
        const QString line = message.section(QStringLiteral("Details: "), 1);
        QCOMPARE(line.size() <= kv::kOutsideWordsShown, true);
        QVERIFY(line.endsWith(kEllipsis));
    }
};

QTEST_GUILESS_MAIN(TestOutsideWords)
#include "tst_outsidewords.moc"
