#include "core/opendatabase.h"
#include "core/session.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(kv::core::programVersionText());
    kv::ui::setProgramTitle(QStringLiteral("Kelvora"));

    zunik_OpenDatabase();

    QMainWindow w;
    w.setWindowTitle(kv::core::productName());
    auto *label = new QLabel(QStringLiteral("Shop database: %1")
                                 .arg(gServerName.isEmpty() ? QStringLiteral("Kelvora.db")
                                                            : gServerName));
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(640, 400);
    w.show();
    return app.exec();
}
