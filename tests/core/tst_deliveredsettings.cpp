// The delivered Help/Kelvora.ini carries every setting the program reads, so a shop's
// administrator finds each one there with its default.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

// Scans the .cpp files under src for literal keys passed to setting or value calls and looks each
// one up in the delivered ini file. A key built at run time, or not written as Group/Key inside
// QStringLiteral, does not match the pattern and is not checked.
class TestDeliveredSettings : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyTheProgramReadsIsDelivered()
    {
        const QString root = QStringLiteral(KELVORA_SOURCE_DIR);
        const QSettings delivered(root + QStringLiteral("/resources/program/Help/Kelvora.ini"),
                                  QSettings::IniFormat);
        QCOMPARE(delivered.status(), QSettings::NoError);
        // allKeys() gives a grouped key as Group/Key, the form the pattern captures, so the two
        // compare as plain text.
        const QStringList deliveredKeys = delivered.allKeys();
        // kv::setting("Group/Key", ...) and settings->value("Group/Key", ...)
        static const QRegularExpression read(
            QStringLiteral("(?:setting|value)\\(QStringLiteral\\(\"([A-Z][A-Za-z]*/[A-Za-z0-9]+)\"\\)"));
        QStringList missing;
        int found = 0;
        QDirIterator files(root + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = read.globalMatch(text); m.hasNext();) {
                const QString key = m.next().captured(1);
                ++found;
                // The comparison is case-sensitive. A key read in several places is reported once,
                // though found counts each read.
                if (!deliveredKeys.contains(key) && !missing.contains(key))
                    missing << key;
            }
        }
        // Without this, a pattern that matched nothing would leave missing empty and the test
        // would pass.
        QVERIFY(found > 20); // the look still finds the program's settings
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestDeliveredSettings)
#include "tst_deliveredsettings.moc"
