// The bare side of the start-up benchmark: a Qt program that opens the shop database given on
// its command line, reads its schema and shows a window; it says "window shown" on the
// standard output once the window is shown, and ends.
//
// Built twice more as yardsticks for what the program's start pays that this one does not:
// KELVORA_BARE_QT_LIBS links (and so loads) Qt Network, Print Support and Serial Port as the
// program does; KELVORA_BARE_TEXT lays out a line of text in its window before showing it, so
// that the font database is read before the window is shown, as the login window's text needs.
// KELVORA_BARE_PG opens a PostgreSQL database instead, its connection string on the command
// line, through the server's client library.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#ifdef KELVORA_BARE_TEXT
#include <QLabel>
#endif
#ifdef KELVORA_BARE_PG
#include <libpq-fe.h>
#else
#include <QSqlDatabase>
#include <QSqlQuery>
#endif
#ifdef KELVORA_BARE_QT_LIBS
#include <QLocalSocket>
#include <QPrinter>
#include <QSerialPort>
#endif

#include <cstdio>

namespace {

class Shown : public QWidget
{
protected:
    void showEvent(QShowEvent *) override
    {
        std::fputs("window shown\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
#ifdef KELVORA_BARE_QT_LIBS
    if (argc > 2) { // never: only so that the libraries are linked and loaded
        QLocalSocket socket;
        QPrinter printer;
        QSerialPort port;
    }
#endif
#ifdef KELVORA_BARE_PG
    {
        PGconn *db = PQconnectdb(argv[1]);
        if (PQstatus(db) != CONNECTION_OK)
            return 1;
        PGresult *r = PQexec(db, "SELECT COUNT(*) FROM pg_catalog.pg_tables");
        const bool read = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
        PQfinish(db);
        if (!read)
            return 1;
    }
#else
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
            return 1;
    }
#endif
    Shown w;
    w.resize(400, 300);
#ifdef KELVORA_BARE_TEXT
    auto *label = new QLabel(QStringLiteral("User Name"), &w);
    label->adjustSize();
#endif
    w.show();
    return app.exec();
}
