#include "road.h"

#include "support/shops/newshop.h"
#include "support/shops/samplelists.h"
#include "support/shops/shopgoods.h"
#include "support/shops/soldbills.h"

#include "core/businessday.h"
#include "core/shell/frminitialization_rules.h"
#include "core/opendatabase.h"
#include "core/passwords.h"
#include "core/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <cstdlib>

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
    if (!m_xvfb.waitForStarted(kSignBound)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_xvfb.errorString();
        return;
    }
    // It names the display once it takes connections; an Xvfb that ends first never will.
    QByteArray out;
    const bool got = poll(
        [&] {
            m_xvfb.waitForReadyRead(50);
            out += m_xvfb.readAllStandardOutput();
            return out.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        },
        kSignBound);
    bool number = false;
    const int display = out.trimmed().toInt(&number);
    if (!got || !number) {
        m_error = m_xvfb.state() == QProcess::NotRunning
            ? QStringLiteral("Xvfb ended before it named a display")
            : QStringLiteral("Xvfb named no display within %1 s").arg(kSignBound / 1000);
        return;
    }
    m_name = QStringLiteral(":%1").arg(display);
    if (!startWindowManager())
        m_name.clear();
}

namespace {

QString runOn(const QString &display,
              const QString &program,
              const QStringList &args,
              QByteArray *out = nullptr,
              QByteArray *errors = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(kSignBound);
    const QByteArray all = p.readAllStandardOutput();
    if (out)
        *out = all;
    if (errors)
        *errors = p.readAllStandardError();
    return QString::fromUtf8(all);
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
    p.waitForFinished(2000);
}

} // namespace

bool XvfbDisplay::startWindowManager()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.insert(QStringLiteral("HOME"), m_home.path());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QLatin1String(var), m_home.path());
    m_openbox.setProcessEnvironment(env);
    m_openbox.setWorkingDirectory(m_home.path());
    // What it says (a Debian menu it does not find, ...) matters only as the reason it ended.
    const QString log = m_home.filePath(QStringLiteral("openbox.log"));
    m_openbox.setProcessChannelMode(QProcess::MergedChannels);
    m_openbox.setStandardOutputFile(log);
    // A window manager that ends as it starts is started once more; a second end fails the
    // display with the reason.
    for (int start = 1;; ++start) {
        m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_openbox.waitForStarted(kSignBound)) {
            m_error = QStringLiteral("openbox did not start: ") + m_openbox.errorString();
            return false;
        }
        // It has taken the display once the root window names its check window.
        const bool taken = poll(
            [&] {
                return m_openbox.state() == QProcess::NotRunning
                    || runOn(m_name,
                             QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .contains(QLatin1String("window id"));
            },
            kSignBound);
        if (m_openbox.state() != QProcess::NotRunning) {
            if (taken)
                return true;
            m_error = QStringLiteral("openbox did not take the display %1 within %2 s")
                          .arg(m_name)
                          .arg(kSignBound / 1000);
            return false;
        }
        QFile said(log);
        said.open(QIODevice::ReadOnly);
        const QString reason = QStringLiteral("openbox ended as it started on %1 (status %2): %3")
                                   .arg(m_name)
                                   .arg(m_openbox.exitCode())
                                   .arg(QString::fromLocal8Bit(said.readAll()).trimmed());
        if (start == 2) {
            m_error = reason + QStringLiteral("; it ended again when started once more");
            return false;
        }
        qWarning("%s; started once more", qPrintable(reason));
    }
}

XvfbDisplay::~XvfbDisplay()
{
    stop(m_openbox);
    stop(m_xvfb);
}

bool XvfbDisplay::grab(const QString &pngPath) const
{
    QByteArray xwd;
    runOn(m_name, QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")},
          &xwd);
    const QImage image = imageFromXwd(xwd);
    return !image.isNull() && image.save(pngPath, "PNG");
}

QImage imageFromXwd(const QByteArray &xwd)
{
    // The header: 25 big-endian 32-bit fields, then the window's name, then the colour map.
    if (xwd.size() < 100)
        return {};
    const auto field = [&](int i) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(xwd.constData()) + 4 * i);
    };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5),
                  byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                  redMask = field(15), greenMask = field(16), blueMask = field(17),
                  colours = field(19);
    const quint32 zPixmap = 2;
    if (format != zPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0
        || height == 0 || width > 16384 || height > 16384)
        return {};
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (start + qint64(bytesPerLine) * height > xwd.size()
        || qint64(bytesPerLine) * 8 < qint64(width) * bitsPerPixel)
        return {};
    // A mask's shift and the colour's 8 bits under it.
    const auto channel = [](quint32 pixel, quint32 mask) {
        if (mask == 0)
            return 0u;
        const int shift = qCountTrailingZeroBits(mask);
        const quint32 value = (pixel & mask) >> shift, top = mask >> shift;
        return top == 255 ? value : value * 255 / top;
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const int bytes = int(bitsPerPixel / 8);
    for (quint32 y = 0; y < height; ++y) {
        const auto *row
            = reinterpret_cast<const uchar *>(xwd.constData() + start + qint64(bytesPerLine) * y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar *p = row + qint64(x) * bytes;
            quint32 pixel = 0;
            for (int b = 0; b < bytes; ++b)
                pixel |= quint32(byteOrder == 0 ? p[b] : p[bytes - 1 - b]) << (8 * b);
            out[x] = qRgb(int(channel(pixel, redMask)), int(channel(pixel, greenMask)),
                          int(channel(pixel, blueMask)));
        }
    }
    return image;
}

// ---- Road

Road::Road(const XvfbDisplay &display)
    : m_xdisplay(display)
    , m_display(display.name())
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
            || relative.startsWith(QLatin1String("Backup/"))
            || relative.startsWith(QLatin1String("Help/Delivered/")))
            continue;
        target.mkpath(QFileInfo(relative).path());
        // The program itself is large and never written to by a road: a second name for the
        // build's file costs no disk, where every road's own copy filled a small one.
        const QString to = target.filePath(relative);
        if (relative == QLatin1String("kelvora")
            && ::link(QFile::encodeName(path).constData(), QFile::encodeName(to).constData()) == 0)
            continue;
        QFile::copy(path, to);
    }
    for (const char *sub : {"tmp", "home"}) {
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(m_dir.filePath(QLatin1String(sub)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

Road::~Road()
{
    // The road failed: the picture is taken before the program goes, with what it showed.
    if (QTest::currentTestFailed()) {
        m_dir.setAutoRemove(false);
        const QString picture = m_dir.filePath(QStringLiteral("screen.png"));
        if (m_xdisplay.grab(picture))
            qWarning("The road failed; its display: %s", qPrintable(picture));
        else
            qWarning("The road failed; no picture of its display could be taken");
        qWarning("The road's folder is kept: %s", qPrintable(m_dir.path()));
    }
    for (auto &p : m_copies) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    if (m_web) {
        m_web->terminate();
        m_web->waitForFinished(5000);
    }
}

bool Road::linkHeadOffice(const kv::db::ConnectionSpec &office)
{
    QString hoInitial;
    {
        const auto db = database();
        hoInitial = db->scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString();
        // The splash asks the exchange web server for the head office's address.
        db->exec(QStringLiteral("UPDATE MediaSetup SET MediaType = ?"),
                 {QStringLiteral("By HTTP")});
    }
    m_site = std::make_unique<QTemporaryDir>();
    QDir(m_site->path()).mkpath(hoInitial);
    {
        QFile address(m_site->filePath(hoInitial + QStringLiteral("/AppConfig.txt")));
        if (!address.open(QIODevice::WriteOnly) || address.write("127.0.0.1") < 0)
            return false;
    }
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return false;
    const quint16 port = probe.serverPort();
    probe.close();
    m_web = std::make_unique<QProcess>();
    m_web->start(QStringLiteral(KELVORA_TEST_PYTHON),
                 {QStringLiteral("-m"),
                  QStringLiteral("http.server"),
                  QStringLiteral("--bind"),
                  QStringLiteral("127.0.0.1"),
                  QStringLiteral("--directory"),
                  m_site->path(),
                  QString::number(port)});
    if (!m_web->waitForStarted(kSignBound)
        || !poll(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            },
            kSignBound))
        return false;
    QSettings ini(file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Exchange/WebServer"), QStringLiteral("127.0.0.1:%1").arg(port));
    ini.setValue(QStringLiteral("HeadOffice/Engine"), QStringLiteral("Postgres"));
    ini.setValue(QStringLiteral("HeadOffice/Port"), office.port);
    ini.setValue(QStringLiteral("HeadOffice/Database"), office.database);
    ini.setValue(QStringLiteral("HeadOffice/Login"), office.user);
    ini.setValue(QStringLiteral("HeadOffice/Password"), office.password);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString Road::file(const QString &relative) const
{
    return QDir(folder()).filePath(relative);
}

bool Road::exists(const QString &relative) const
{
    return QFileInfo::exists(file(relative));
}

bool Road::useServer()
{
    m_server = std::make_unique<kv::test::PrivatePgServer>();
    if (!m_server->ok() || !m_server->createDatabase(QStringLiteral("Kelvora")))
        return false;
    m_serverSpec = m_server->spec(QStringLiteral("Kelvora"));
    QFile named(file(QStringLiteral("Help/APPCONFIG.dat")));
    if (!named.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || named.write(m_serverSpec.host.toUtf8() + '\n') < 0)
        qFatal("useServer: %s", qPrintable(named.errorString()));
    named.close();
    QSettings ini(file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("ShopServer/Port"), m_serverSpec.port);
    ini.setValue(QStringLiteral("ShopServer/Login"), m_serverSpec.user);
    ini.setValue(QStringLiteral("ShopServer/Database"), m_serverSpec.database);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

void Road::reachServerAt(int port) const
{
    QSettings ini(file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("ShopServer/Port"), port);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qFatal("reachServerAt: the settings could not be written");
}

std::unique_ptr<kv::test::PgRelay> Road::relayToServer()
{
    auto relay = std::make_unique<kv::test::PgRelay>(QStringLiteral("127.0.0.1"),
                                                     server().spec(QStringLiteral("Kelvora")).port);
    if (!relay->ok()) {
        m_relayError = relay->error();
        return nullptr;
    }
    reachServerAt(relay->port());
    return relay;
}

QString Road::serverError() const
{
    if (!m_relayError.isEmpty())
        return m_relayError;
    return m_server ? m_server->error() : QString();
}

void Road::seedShop(const std::vector<User> &users, const QString &version)
{
    QString error;
    if (!m_server && !kv::core::createFileDatabase(file(QStringLiteral("Kelvora.db")), error))
        qFatal("seedShop: %s", qPrintable(error));
    const auto shop = database();
    kv::db::Database &db = *shop;
    if (!db.isOpen())
        qFatal("seedShop: %s", qPrintable(db.errorText()));
    if (m_server)
        kv::core::createShopSchema(db);
    // Opened on the business day, as the set-up offers it.
    kv::core::saveSetup(db, kv::test::newShopEntries(
                                QStringLiteral("500"),
                                kv::core::businessDay(QDateTime::currentDateTime())));
    if (!version.isEmpty())
        db.exec(QStringLiteral("UPDATE AppConfigure SET Appversion = ?"), {version});
    int code = 0;
    for (const User &u : users)
        db.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, ustatus) "
                               "VALUES (?, ?, ?, ?)"),
                {QStringLiteral("E%1").arg(++code), u.name, u.password, u.status});
}

void Road::seedGoods(const std::vector<Goods> &goods)
{
    const auto db = database();
    const bool ownProduct = goods.empty()
        || std::any_of(goods.begin(), goods.end(),
                       [](const Goods &g) { return g.pid == QLatin1String("P01"); });
    if (ownProduct
        && db->scalar(QStringLiteral("SELECT COUNT(*) FROM Product WHERE Pid = 'P01'")).toInt() == 0)
        kv::test::addProduct(*db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    for (const Goods &style : goods) {
        for (const QString &barcode : style.barcodes)
            kv::test::addPiece(*db, {.barcodeNum = barcode,
                                     .styleNo = style.styleNo,
                                     .unitPrice = style.price,
                                     .pid = style.pid});
        kv::test::addStock(*db, style.styleNo, style.price, int(style.barcodes.size()), style.pid);
    }
}

void Road::seedSoldBill(int number, const std::vector<Goods> &goods) const
{
    const auto db = database();
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM Product WHERE Pid = 'P01'")).toInt() == 0)
        kv::test::addProduct(*db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    std::vector<kv::test::SoldLine> lines;
    for (const Goods &style : goods) {
        kv::test::addStock(*db, style.styleNo, style.price, 0);
        for (const QString &barcode : style.barcodes)
            lines.push_back(
                {.piece
                 = {.barcodeNum = barcode, .styleNo = style.styleNo, .unitPrice = style.price}});
    }
    kv::test::addSoldBill(*db, number, QDate::currentDate(), lines);
}

QString Road::seedTransferDrive() const
{
    const QString drive = QDir::cleanPath(folder() + QStringLiteral("/../drive"));
    QDir().mkpath(drive);
    const auto db = database();
    db->exec(QStringLiteral("INSERT INTO MSysDV (dVolumeName, dSerialNumber) VALUES (?, ?)"),
             {QStringLiteral("drive"), QStringLiteral("0")});
    db->exec(QStringLiteral("UPDATE MediaSetup SET MediaType = ?"), {QStringLiteral("By Pen Drive")});
    QSettings ini(file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Exchange/TransferDrive"), drive);
    return drive;
}

QString Road::shopName() const
{
    return database()->scalar(QStringLiteral("SELECT Sname FROM AppConfigure")).toString();
}

void Road::deliverSampleLists() const
{
    if (!kv::test::copySampleLists(file(QStringLiteral("Help/Delivered"))))
        qFatal("deliverSampleLists: the sample lists would not copy");
}

WindowId Road::setUpNewShop(const NewShop &shop) const
{
    const WindowId setup = waitWindow(QStringLiteral("ApplicationInitialization$"));
    if (setup.isEmpty())
        return {};
    waitActive(setup);
    clickIn(setup, twips(3650, 2050)); // "click here"
    clickIn(setup, twips(240 + 2800, 600 + 300)); // the shop number box
    type(shop.number);
    for (const QString &entry : {shop.initial, shop.name, QStringLiteral("500"),
                                 QStringLiteral("0171"), QStringLiteral("7")}) {
        key(QStringLiteral("Tab"));
        type(entry);
    }
    key(QStringLiteral("Tab Down Tab Tab")); // the first mark; no e-mail
    type(shop.systemPassword);
    key(QStringLiteral("Tab"));
    type(shop.systemPassword);
    key(QStringLiteral("Tab"));
    type(QStringLiteral("Road 27, Dhanmondi"));
    clickIn(setup, twips(240 + 5350 + 575, 600 + 3300 + 180)); // Save
    return throughSplashToMainWindow();
}

std::unique_ptr<kv::db::Database> Road::database() const
{
    auto db = std::make_unique<kv::db::Database>();
    kv::db::ConnectionSpec spec = m_serverSpec;
    if (!m_server)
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
    // No print server: a print is refused as on a computer without a printer, never sent to
    // a printer of the machine the roads run on.
    env.insert(QStringLiteral("CUPS_SERVER"), m_dir.filePath(QStringLiteral("tmp/no-cups")));
    for (const auto &[name, value] : m_environment)
        env.insert(name, value);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(folder());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(file(QStringLiteral("kelvora")), {});
    p->waitForStarted(kSignBound);
    m_copies.push_back(std::move(p));
    return int(m_copies.size()) - 1;
}

QString zoneShowing(const QDateTime &local, const QDateTime &utc)
{
    // The zone's local time is UTC less its offset: a zone east of Greenwich has a negative one.
    const qint64 east = utc.secsTo(QDateTime(local.date(), local.time(), Qt::UTC));
    const qint64 a = std::abs(east);
    return QStringLiteral("KVT%1%2:%3:%4")
        .arg(east >= 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(a / 3600, 2, 10, QLatin1Char('0'))
        .arg(a / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

void Road::setEnvironment(const QString &name, const QString &value)
{
    m_environment.emplace_back(name, value);
}

bool Road::running(int copy) const
{
    return m_copies.at(copy)->state() != QProcess::NotRunning;
}

bool Road::anyRunning() const
{
    for (const auto &p : m_copies)
        if (p->state() != QProcess::NotRunning)
            return true;
    return false;
}

void Road::stopCopy(int copy) const
{
    ::kill(pid_t(m_copies.at(copy)->processId()), SIGSTOP);
}

void Road::continueCopy(int copy) const
{
    ::kill(pid_t(m_copies.at(copy)->processId()), SIGCONT);
}

void Road::killCopy(int copy)
{
    QProcess &p = *m_copies.at(copy);
    p.kill();
    p.waitForFinished(kSignBound);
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
    return runOn(m_display, program, args);
}

QStringList Road::search(const QStringList &args) const
{
    // A window that goes away while xdotool looks at it ends the search with an X error and
    // nothing found (a message box just closed, say): the search is made again.
    QByteArray errors;
    for (int attempt = 0;; ++attempt) {
        const QString found = runOn(m_display,
                                    QStringLiteral("xdotool"),
                                    QStringList {QStringLiteral("search")} + args,
                                    nullptr,
                                    &errors);
        if (!errors.contains("X Error") || attempt == 20)
            return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
}

QStringList Road::windows(const QString &namePattern) const
{
    return search({QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern});
}

QStringList Road::madeWindows(const QString &namePattern) const
{
    return search({QStringLiteral("--name"), namePattern});
}

WindowId Road::waitWindow(const QString &namePattern, int timeoutMs) const
{
    // A program that ended shows nothing more.
    QStringList found;
    poll([&] { return !(found = windows(namePattern)).isEmpty() || !anyRunning(); }, timeoutMs);
    return found.value(0);
}

bool Road::waitNoWindow(const QString &namePattern, int timeoutMs) const
{
    return poll([&] { return windows(namePattern).isEmpty(); }, timeoutMs);
}

QStringList Road::windowsOfType(const QString &type) const
{
    const QStringList ids = shownWindows();
    const QRegularExpression named(QStringLiteral("_NET_WM_WINDOW_TYPE_(?:%1)\\b").arg(type));
    QStringList found;
    for (const QString &id : ids)
        if (x(QStringLiteral("xprop"),
              {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
                .contains(named))
            found << id;
    return found;
}

QStringList Road::shownWindows() const
{
    return search(
        {QStringLiteral("--onlyvisible"), QStringLiteral("--classname"), QStringLiteral(".")});
}

WindowId Road::waitNewWindow(const QStringList &before, int timeoutMs) const
{
    WindowId shown;
    poll(
        [&] {
            for (const QString &w : shownWindows())
                if (!before.contains(w))
                    shown = w;
            return !shown.isEmpty();
        },
        timeoutMs);
    return shown;
}

QString Road::inputTime(const WindowId &id) const
{
    return x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_USER_TIME")})
        .trimmed();
}

bool Road::waitInputTaken(const WindowId &id, const QString &timeBefore) const
{
    return poll([&] { return inputTime(id) != timeBefore; }, kSignBound);
}

WindowId Road::clickForPopup(const WindowId &id, QPoint at, int timeoutMs) const
{
    const QStringList before = shownWindows();
    const QString taken = inputTime(id);
    clickIn(id, at);
    // A busy program may take the click long after it came; the popup it opens shows at once.
    waitInputTaken(id, taken);
    return waitNewWindow(before, timeoutMs);
}

void Road::pickFromList(const WindowId &list, int item, int count) const
{
    const QSize size = windowSize(list);
    clickIn(list, QPoint(size.width() / 2, (2 * item + 1) * size.height() / (2 * count)));
}

QPoint Road::saleScreenOrigin(const WindowId &main) const
{
    // The barcode box (1940, 1120) twips, 2800 x 340: a right click on it shows its context
    // menu, a right click beside it nothing (the column at 4200 twips holds only labels above
    // and below it). Clicks at its top edge, the screen assumed lower by `top` pixels each
    // time: the first that hits has `top` at most a step past the screen's top; back from it
    // until one misses.
    const QPoint edge = twips(4200, 1120);
    const auto hits = [&](int top) {
        const QStringList before = shownWindows();
        const QString taken = inputTime(main);
        rightClickIn(main, edge + QPoint(0, top));
        // Looked for once the program has taken the click, however long that took.
        waitInputTaken(main, taken);
        const WindowId menu = waitNewWindow(before, 400);
        if (!menu.isEmpty()) {
            key(QStringLiteral("Escape"));
            poll([&] { return !shownWindows().contains(menu); }, kSignBound);
        }
        return !menu.isEmpty();
    };
    for (int top = 16; top <= 260; top += 12) {
        if (!hits(top))
            continue;
        while (top > 16 && hits(top - 2))
            top -= 2;
        return QPoint(0, top);
    }
    return {};
}

WindowId Road::splash() const
{
    return windowsOfType(QStringLiteral("SPLASH")).value(0);
}

WindowId Road::waitSplash(int timeoutMs) const
{
    WindowId found;
    poll([&] { return !(found = splash()).isEmpty() || !anyRunning(); }, timeoutMs);
    return found;
}

QString Road::windowName(const WindowId &id) const
{
    return x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed();
}

namespace {

// Whether a mouse button is down on the display; false when the display cannot be reached.
bool buttonDown(xcb_connection_t *c, xcb_window_t root)
{
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2
                               | XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4
                               | XCB_KEY_BUT_MASK_BUTTON_5;
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const bool down = r && (r->mask & buttons);
    std::free(r);
    return down;
}

} // namespace

bool Road::waitClickDelivered() const
{
    // xdotool has had its input done by the server when it ends (it waits for the server as
    // it closes the display). openbox takes each click into a window first, to raise and
    // focus it, and holds the mouse until it has let the click go on to the window, while
    // the keyboard goes on meanwhile: on a busy machine the keys typed next would overtake
    // the click and go to the control that had the keys before it. The click has reached
    // the program once its button is up again.
    xcb_connection_t *c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const bool delivered = poll([&] { return !buttonDown(c, root); }, kSignBound);
    xcb_disconnect(c);
    return delivered;
}

void Road::clickIn(const WindowId &id, QPoint at) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    waitClickDelivered();
}

void Road::doubleClickIn(const WindowId &id, QPoint at) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    waitClickDelivered();
}

void Road::rightClickIn(const WindowId &id, QPoint at) const
{
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("3")});
    waitClickDelivered();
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
    waitActive(box);
    clickIn(box, QPoint(8, 8));
    key(keys);
    return poll([&] { return !windows(titlePattern).contains(box); }, timeoutMs);
}

bool Road::pressUntilAnswered(const QString &keys, const QString &titlePattern,
                              int timeoutMs) const
{
    const bool shown = poll(
        [&] {
            key(keys);
            return !waitWindow(titlePattern, 500).isEmpty();
        },
        timeoutMs);
    return shown && answer(titlePattern);
}

QSize Road::windowSize(const WindowId &id) const
{
    return windowGeometry(id).size();
}

QRect Road::windowGeometry(const WindowId &id) const
{
    // xwininfo gives the client window's place on the root window ("Absolute upper-left X:"),
    // whatever frame the window manager put it in.
    const QString out = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto number = [&](const char *name) {
        const QRegularExpressionMatch m
            = QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)")).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                 number("Width"), number("Height"));
}

bool Road::waitActive(const WindowId &id, int timeoutMs) const
{
    return poll(
        [&] {
            return x(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed()
                == id;
        },
        timeoutMs);
}

void Road::logIn(const QString &user, const QString &password, bool pressEnter) const
{
    const WindowId login = waitWindow(QStringLiteral("^Login$"));
    // The window manager hands the keys to a new window a moment after it is shown.
    waitActive(login);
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

WindowId Road::logInToMainWindow(const User &user) const
{
    if (waitWindow(QStringLiteral("^Login$")).isEmpty())
        return {};
    logIn(user.name, user.password);
    return throughSplashToMainWindow();
}

void Road::clickFrame(const WindowId &main) const
{
    const QSize size = windowSize(main);
    clickIn(main, QPoint(size.width() / 2, size.height() / 2));
}

bool Road::openSaleGoods(const WindowId &main) const
{
    clickFrame(main); // the frame takes the keys
    key(QStringLiteral("alt+f Right Down Down Down Return"));
    return poll([&] { return windowName(main).contains(QLatin1String("Sale Goods")); }, kSignBound);
}

bool Road::openChangeGoods(const WindowId &main, const QString &bill) const
{
    clickFrame(main);
    key(QStringLiteral("alt+f Right Return")); // the bill check
    type(bill);
    key(QStringLiteral("Return"));
    return poll([&] { return windowName(main).contains(QLatin1String("Change Goods")); },
                kSignBound);
}

int Road::shopReturnFirstLine(const WindowId &main) const
{
    // Line 1 of the grid, which starts at (6900, 2500) twips on the exchange screen under its
    // header row: a click selects it, the right button opens havrel's pop-up "Change" on it.
    // The screen starts below the menu bar and toolbar, whose height is found by trying.
    const QPoint firstLine = twips(6900 + 150, 2500) + QPoint(0, 20 + 8);
    for (int top = 24; top <= 136; top += 14) {
        const QPoint at = firstLine + QPoint(0, top);
        clickIn(main, at);
        rightClickIn(main, at);
        if (waitWindow(QStringLiteral("^Change$"), 1000).isEmpty())
            continue;
        // Delete is greyed on a line of the old bill: Down lands on Shop Return.
        key(QStringLiteral("Down Return"));
        return answer(QStringLiteral("^Return Goods$"), QStringLiteral("Return")) ? top : -1;
    }
    return -1;
}

QPoint Road::openSaleGoodsAt(const WindowId &main) const
{
    return openSaleGoods(main) ? saleScreenOrigin(main) : QPoint();
}

bool Road::cancelSaleGoods(const WindowId &main, QPoint screen) const
{
    // Cancel (5700, 6400) twips, 1500 x 400.
    clickIn(main, screen + twips(6450, 6600));
    return poll([&] { return !windowName(main).contains(QLatin1String("Sale Goods")); },
                kSignBound);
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
        if (!poll([&] { return rows(QStringLiteral("GoodsScan")) == scans + line; }, kSignBound))
            return false;
    }
    // c: to the payment type; Enter takes Cash, Enter takes BDT and goes to the cash received.
    key(QStringLiteral("c Return Return"));
    type(received);
    // An amount that covers the bill sends the focus to Finish as it is typed: Enter presses
    // it (a key more would reach whatever Finish brings up).
    key(QStringLiteral("Return"));
    if (!poll([&] { return rows(QStringLiteral("SaleAccount")) == bills + 1; }, kSignBound))
        return false;
    // Without a printer the memo is refused in a message of its own.
    return answer(QStringLiteral("^Kelvora$"));
}

bool Road::enterCashReceipt(const WindowId &main,
                            const QString &reference,
                            const QString &amount) const
{
    clickFrame(main);
    key(QStringLiteral("alt+c Down Down Down Return"));
    const QStringList before = shownWindows();
    key(QStringLiteral("space"));
    key(QStringLiteral("Return"));
    if (waitNewWindow(before, kSignBound).isEmpty())
        return false;
    key(QStringLiteral("Return"));
    type(reference);
    key(QStringLiteral("Return"));
    type(amount);
    key(QStringLiteral("Return"));
    return true;
}

bool Road::receiveCash(const WindowId &main, const QString &reference, const QString &amount) const
{
    const int receipts = rows(QStringLiteral("money_received"));
    if (!enterCashReceipt(main, reference, amount))
        return false;
    key(QStringLiteral("space"));
    return poll([&] { return rows(QStringLiteral("money_received")) == receipts + 1; }, kSignBound);
}

QString Road::clipboard() const
{
    return x(QStringLiteral(KELVORA_ROAD_CLIPBOARD), {});
}

void Road::clearClipboard() const
{
    x(QStringLiteral(KELVORA_ROAD_CLIPBOARD), {QStringLiteral("--clear")});
}

int Road::rows(const QString &table, const QString &where) const
{
    return kv::test::countRows(*database(), table, where);
}

bool Road::exitFromMainWindow(const WindowId &main, const QString &keys) const
{
    // Into the empty middle of the frame, where a click opens nothing.
    clickFrame(main);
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
