// The running-copy check between processes: a copy holding the caption's lock is found by
// another, and the lock goes with the copy however it ends (killed here), so that the next
// start is not refused.

#include "core/runningcopy.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// The other copy: holds the caption's lock, says so, and waits to be killed.
int holdAsAnotherCopy(const char *caption)
{
    const kv::core::RunningCopyMark mark(QString::fromUtf8(caption));
    std::puts(mark.held() ? "held" : "refused");
    std::fflush(stdout);
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

} // namespace

class TestRunningCopy : public QObject
{
    Q_OBJECT

private slots:
    void anotherProcessHoldsUntilItEnds()
    {
        const QString caption = QStringLiteral("Orvel\u00AE Kelvora %1").arg(QCoreApplication::applicationPid());
        QVERIFY(!kv::core::isCopyRunning(caption));

        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), caption});
        QVERIFY(other.waitForReadyRead(10000));
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));
        QVERIFY(kv::core::isCopyRunning(caption));
        QVERIFY(!kv::core::announceRunningCopy(caption));

        // Killed: nothing of it is left to clear away.
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        QVERIFY(!kv::core::isCopyRunning(caption));
        QVERIFY(kv::core::announceRunningCopy(caption));

        // Held by this copy now: a later copy is refused until it stops announcing.
        QProcess later;
        later.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), caption});
        QVERIFY(later.waitForReadyRead(10000));
        QCOMPARE(later.readAllStandardOutput().trimmed(), QByteArray("refused"));
        later.closeWriteChannel();
        QVERIFY(later.waitForFinished(10000));
        kv::core::stopAnnouncingCopy();
        QVERIFY(!kv::core::isCopyRunning(caption));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return holdAsAnotherCopy(argv[2]);
    QCoreApplication app(argc, argv);
    TestRunningCopy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runningcopy.moc"
