// The program starts without the network, printing and serial port libraries: they come
// with its modules, which stand beside it in its folder and are loaded when first used.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// The libraries an ELF file names as needed, from readelf.
QStringList neededLibraries(const QString &file)
{
    QProcess readelf;
    readelf.start(QStandardPaths::findExecutable(QStringLiteral("readelf")), {QStringLiteral("-d"), file});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    QStringList needed;
    for (const QByteArray &line : readelf.readAllStandardOutput().split('\n'))
        if (line.contains("(NEEDED)")) {
            const qsizetype open = line.indexOf('[');
            needed << QString::fromLatin1(line.mid(open + 1, line.indexOf(']') - open - 1));
        }
    return needed;
}

} // namespace

class TestProgramLibraries : public QObject
{
    Q_OBJECT

private slots:
    void largeLibrariesOnlyInModules_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("library");
        QTest::newRow("network") << "kelvora_net.so" << "libQt6Network.so.6";
        QTest::newRow("printing") << "kelvora_print.so" << "libQt6PrintSupport.so.6";
        QTest::newRow("modem") << "kelvora_modem.so" << "libQt6SerialPort.so.6";
    }
    void largeLibrariesOnlyInModules()
    {
        QFETCH(QString, module);
        QFETCH(QString, library);
        if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
            QSKIP("readelf is not installed");
        const QDir folder(QStringLiteral(KELVORA_PROGRAM_DIR));
        const QStringList program = neededLibraries(folder.filePath(QStringLiteral("kelvora")));
        QVERIFY(program.contains(QLatin1String("libQt6Widgets.so.6")));
        QVERIFY2(!program.contains(library), qPrintable(program.join(u' ')));
        QVERIFY(neededLibraries(folder.filePath(module)).contains(library));
    }
};

QTEST_GUILESS_MAIN(TestProgramLibraries)
#include "tst_program_libraries.moc"
