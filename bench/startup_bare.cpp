// The bare side of the start-up benchmark: a Qt program that opens the shop database given on
// its command line, reads its schema and shows a window; it says "window shown" on the
// standard output once the window is shown, and ends.

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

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
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
            return 1;
    }
    Shown w;
    w.resize(400, 300);
    w.show();
    return app.exec();
}
