// A display whose window manager ends as it starts, as the roads' displays (XvfbDisplay) and
// the display tests' (on-display.sh) start it: started once more, the display is whole; ended
// again, the start fails at once with the window manager's own words, and leaves nothing
// behind that would keep the test run waiting.

#include "road.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An "openbox" first on the PATH that ends with a message as it starts, the first time or
// every time, and is the real one otherwise.
class EndingWindowManager
{
public:
    explicit EndingWindowManager(bool everyTime)
        : m_path(qgetenv("PATH"))
    {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        QFile script(m_dir.filePath(QStringLiteral("openbox")));
        script.open(QIODevice::WriteOnly);
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           "if [ %1 = yes ] || [ ! -e '%2/ended' ]; then\n"
                           "    touch '%2/ended'\n"
                           "    echo 'cannot open the display here' >&2\n"
                           "    exit 3\n"
                           "fi\n"
                           "exec '%3' \"$@\"\n")
                .arg(everyTime ? QStringLiteral("yes") : QStringLiteral("no"), m_dir.path(), real)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_path);
    }
    ~EndingWindowManager() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

struct Run
{
    bool ended = false; // and its output closed
    int status = -1;
    QString said;
};

// The display test's start around `command`, its output read through a pipe to its end, as the
// test run reads it: what the start left running would hold the pipe open.
Run onDisplay(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("bash '%1/tests/support/screens/on-display.sh' --window-manager "
                            "openbox %2 2>&1 | cat; "
                            "exit ${PIPESTATUS[0]}")
                 .arg(QStringLiteral(KELVORA_SOURCE_DIR), command)});
    Run run;
    run.ended = p.waitForFinished(kv::e2e::kSignBound);
    run.status = p.exitCode();
    run.said = QString::fromLocal8Bit(p.readAll());
    if (!run.ended)
        p.kill();
    return run;
}

} // namespace

class TestDisplayStarts : public QObject
{
    Q_OBJECT

private slots:
    void windowManagerEndingOnceIsStartedAgain()
    {
        {
            EndingWindowManager once(false);
            kv::e2e::XvfbDisplay display;
            QVERIFY2(display.ok(), qPrintable(display.error()));
        }
        EndingWindowManager once(false);
        const Run run = onDisplay(QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK"));
        QVERIFY2(run.ended, qPrintable(run.said));
        QVERIFY2(run.status == 0, qPrintable(run.said));
        QVERIFY2(run.said.contains(QLatin1String("window id")), qPrintable(run.said));
        QVERIFY2(run.said.contains(QLatin1String("cannot open the display here")),
                 qPrintable(run.said));
    }

    void windowManagerEndingTwiceFailsAtOnceWithTheReason()
    {
        {
            EndingWindowManager always(true);
            kv::e2e::XvfbDisplay display;
            QVERIFY(!display.ok());
            QVERIFY2(display.error().contains(QLatin1String("cannot open the display here"))
                         && display.error().contains(QLatin1String("ended again")),
                     qPrintable(display.error()));
        }
        EndingWindowManager always(true);
        const Run run = onDisplay(QStringLiteral("echo the test ran"));
        QVERIFY2(run.ended, "the start did not end, or left a process holding its output");
        QCOMPARE(run.status, 1);
        QVERIFY2(!run.said.contains(QLatin1String("the test ran")), qPrintable(run.said));
        QVERIFY2(run.said.contains(QLatin1String("cannot open the display here"))
                     && run.said.contains(QLatin1String("ended again")),
                 qPrintable(run.said));
    }
};

QTEST_GUILESS_MAIN(TestDisplayStarts)
#include "tst_display_starts.moc"
