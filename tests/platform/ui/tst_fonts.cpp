// The font map on the shop's desktop platform: every Windows family the windows and designs
// name lands on an installed face that draws every letter, digit and sign of our captions
// (Debian's own alias for Impact is a symbol font).

#include "platform/ui/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QRawFont>
#include <QtTest>

class FontsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs on a real display (tests/support/screens/on-display.sh)");
        kv::ui::installFontMap();
    }

    void everyFamilyHasOurGlyphs_data()
    {
        QTest::addColumn<QString>("family");
        for (const QString &f : kv::ui::mappedFamilies())
            QTest::newRow(qPrintable(f)) << f;
    }

    void everyFamilyHasOurGlyphs()
    {
        QFETCH(QString, family);
        const QFont font = kv::ui::fontFor(family, 12);
        QCOMPARE(QFontInfo(font).family(), kv::ui::installedFamily(family));
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        const QString shown = QStringLiteral(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-+=/()%&!?'\"#@*<>_");
        for (const QChar c : shown)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("'%1' missing").arg(c)));
    }

    // A style sheet that names the Windows family lands on the same face.
    void styleSheetFamiliesAreMapped()
    {
        QWidget w;
        w.setStyleSheet(QStringLiteral("font-family: 'Impact'; font-size: 12pt;"));
        w.ensurePolished();
        QCOMPARE(QFontInfo(w.font()).family(), kv::ui::installedFamily(QStringLiteral("Impact")));
    }
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
