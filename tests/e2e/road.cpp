#include "road.h"

#include "support/shopgoods.h"

#include "core/shell/frminitialization_rules.h"
#include "core/opendatabase.h"
#include "core/passwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

namespace kv::e2e {

bool poll(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done())
            return true;
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
}

QPoint twips(int left, int top)
{
    return QPoint((left + 7) / 15, (top + 7) / 15);
}

// ---- Display

XvfbDisplay::XvfbDisplay()
{
    // -displayfd 1: Xvfb picks a free display number and writes it to its standard output.
    // -noreset: a road starts the program again after it ended; without it the server resets
    // when its last client leaves, and a start that connects during the reset finds no display.
    m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_xvfb.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_xvfb.errorString();
        return;
    }
    QByteArray out;
    const bool got = poll(
        [&] {
            m_xvfb.waitForReadyRead(50);
            out += m_xvfb.readAllStandardOutput();
            return out.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        },
        15000);
    bool number = false;
    const int display = out.trimmed().toInt(&number);
    if (!got || !number) {
        m_error = QStringLiteral("Xvfb reported no display: ") + QString::fromLocal8Bit(out);
        return;
    }
    m_name = QStringLiteral(":%1").arg(display);
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(2000);
    }
}

// ---- Road

Road::Road(const XvfbDisplay &display)
    : m_display(display.name())
{
    const QDir source(QStringLiteral(KELVORA_PROGRAM_DIR));
    const QDir target(folder());
    target.mkpath(QStringLiteral("."));
    QDirIterator it(source.path(), QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        // What a run of the build's own folder left behind is not part of a fresh install.
        if (relative.startsWith(QLatin1String("Kelvora.db"))
            || relative.startsWith(QLatin1String("Backup/")))
            continue;
        target.mkpath(QFileInfo(relative).path());
        QFile::copy(path, target.filePath(relative));
    }
    for (const char *sub : {"tmp", "home"}) {
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(m_dir.filePath(QLatin1String(sub)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

Road::~Road()
{
    for (auto &p : m_copies) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QString Road::file(const QString &relative) const
{
    return QDir(folder()).filePath(relative);
}

bool Road::exists(const QString &relative) const
{
    return QFileInfo::exists(file(relative));
}

void Road::seedShop(const std::vector<User> &users, const QString &version)
{
    const QString path = file(QStringLiteral("Kelvora.db"));
    QString error;
    if (!kv::core::createFileDatabase(path, error))
        qFatal("seedShop: %s", qPrintable(error));
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = path;
    db.open(spec);
    kv::core::SetupEntries e;
    e.shopNumber = QStringLiteral("LIC7");
    e.initial = QStringLiteral("PC");
    e.shopName = QStringLiteral("Pintrov-Central");
    e.openingAmount = QStringLiteral("500");
    e.phone = QStringLiteral("0171");
    e.changeDays = QStringLiteral("7");
    e.mark = QString(QChar(0x00AE));
    e.address = QStringLiteral("Road 1");
    e.openingDate = QDate::currentDate();
    kv::core::saveSetup(db, e);
    if (!version.isEmpty())
        db.exec(QStringLiteral("UPDATE AppConfigure SET Appversion = ?"), {version});
    int code = 0;
    for (const User &u : users)
        db.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, ustatus) "
                               "VALUES (?, ?, ?, ?)"),
                {QStringLiteral("E%1").arg(++code), u.name, u.password, u.status});
    db.close();
}

std::unique_ptr<kv::db::Database> Road::database() const
{
    auto db = std::make_unique<kv::db::Database>();
    kv::db::ConnectionSpec spec;
    spec.database = file(QStringLiteral("Kelvora.db"));
    db->open(spec);
    return db;
}

int Road::start()
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(folder());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(file(QStringLiteral("kelvora")), {});
    p->waitForStarted(10000);
    m_copies.push_back(std::move(p));
    return int(m_copies.size()) - 1;
}

bool Road::running(int copy) const
{
    return m_copies.at(copy)->state() != QProcess::NotRunning;
}

int Road::waitExit(int copy, int timeoutMs)
{
    QProcess &p = *m_copies.at(copy);
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(timeoutMs))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
}

QString Road::x(const QString &program, const QStringList &args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList Road::windows(const QString &namePattern) const
{
    return x(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              namePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

WindowId Road::waitWindow(const QString &namePattern, int timeoutMs) const
{
    QStringList found;
    poll([&] { return !(found = windows(namePattern)).isEmpty(); }, timeoutMs);
    return found.value(0);
}

bool Road::waitNoWindow(const QString &namePattern, int timeoutMs) const
{
    return poll([&] { return windows(namePattern).isEmpty(); }, timeoutMs);
}

WindowId Road::splash() const
{
    const QStringList ids = x(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--classname"), QStringLiteral(".")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids)
        if (x(QStringLiteral("xprop"),
              {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
                .contains(QLatin1String("_NET_WM_WINDOW_TYPE_SPLASH")))
            return id;
    return {};
}

WindowId Road::waitSplash(int timeoutMs) const
{
    WindowId found;
    poll([&] { return !(found = splash()).isEmpty(); }, timeoutMs);
    return found;
}

QString Road::windowName(const WindowId &id) const
{
    return x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed();
}

void Road::clickIn(const WindowId &id, QPoint at) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void Road::doubleClickIn(const WindowId &id, QPoint at) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void Road::rightClickIn(const WindowId &id, QPoint at) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("3")});
}

void Road::key(const QString &keys) const
{
    x(QStringLiteral("xdotool"),
      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")}
          + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void Road::type(const QString &text) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
       QStringLiteral("--"), text});
}

bool Road::answer(const QString &titlePattern, const QString &keys, int timeoutMs) const
{
    const WindowId box = waitWindow(titlePattern, timeoutMs);
    if (box.isEmpty())
        return false;
    clickIn(box, QPoint(8, 8));
    key(keys);
    return poll([&] { return !windows(titlePattern).contains(box); }, timeoutMs);
}

QSize Road::windowSize(const WindowId &id) const
{
    // "Geometry: 800x600" among the lines of getwindowgeometry.
    const QString out = x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

void Road::logIn(const QString &user, const QString &password, bool pressEnter) const
{
    const WindowId login = waitWindow(QStringLiteral("^Login$"));
    clickIn(login, twips(2900, 1045));
    type(user);
    clickIn(login, twips(2900, 1545));
    type(password);
    if (pressEnter)
        key(QStringLiteral("Return"));
}

WindowId Road::throughSplashToMainWindow(int timeoutMs) const
{
    if (waitSplash(timeoutMs).isEmpty())
        return {};
    const WindowId main = waitWindow(kMainWindow, timeoutMs);
    // The splash closes as it shows the main window.
    if (main.isEmpty() || !poll([&] { return splash().isEmpty(); }, timeoutMs))
        return {};
    return main;
}

bool Road::openSaleGoods(const WindowId &main) const
{
    const QSize size = windowSize(main);
    clickIn(main, QPoint(size.width() / 2, size.height() / 2)); // the frame takes the keys
    key(QStringLiteral("alt+f Right Down Down Down Return"));
    return poll([&] { return windowName(main).contains(QLatin1String("Sale Goods")); }, 15000);
}

bool Road::sellForCash(const QStringList &styles, const QString &received) const
{
    const int bills = rows(QStringLiteral("SaleAccount"));
    const int scans = rows(QStringLiteral("GoodsScan"));
    int line = 0;
    for (const QString &style : styles) {
        type(style);
        key(QStringLiteral("Return Return"));
        ++line;
        if (!poll([&] { return rows(QStringLiteral("GoodsScan")) == scans + line; }, 15000))
            return false;
    }
    // c: to the payment type; Enter takes Cash, Enter takes BDT and goes to the cash received.
    key(QStringLiteral("c Return Return"));
    type(received);
    key(QStringLiteral("Return space"));
    if (!poll([&] { return rows(QStringLiteral("SaleAccount")) == bills + 1; }, 15000))
        return false;
    // Without a printer the memo is refused in a message of its own.
    answer(QStringLiteral("^Kelvora$"), QStringLiteral("Return"), 5000);
    return true;
}

int Road::rows(const QString &table, const QString &where) const
{
    return kv::test::countRows(*database(), table, where);
}

bool Road::exitFromMainWindow(const WindowId &main, const QString &keys) const
{
    // Into the empty middle of the frame, where a click opens nothing.
    const QSize size = windowSize(main);
    clickIn(main, QPoint(size.width() / 2, size.height() / 2));
    key(QStringLiteral("ctrl+e"));
    return answer(QStringLiteral("^Kelvora$"), keys);
}

void RoadTest::init()
{
    m_display = std::make_unique<XvfbDisplay>();
    QVERIFY2(m_display->ok(), qPrintable(m_display->error()));
}

void RoadTest::cleanup()
{
    m_display.reset();
}

} // namespace kv::e2e
