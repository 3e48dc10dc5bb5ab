#include "support/screens/boxonscreen.h"
#include "support/screens/signbound.h"

#include "platform/ui/boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace kv::test {

namespace {

QStringList faultsOf(QMessageBox *box)
{
    QStringList faults;
    const QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    if (box->height() > room.height())
        faults << QStringLiteral("the box is %1 pixels high, the screen %2")
                      .arg(box->height())
                      .arg(room.height());
    if (!room.contains(box->frameGeometry()))
        faults << QStringLiteral("the box at %1,%2 %3x%4 stands out of the screen %5x%6")
                      .arg(box->frameGeometry().x())
                      .arg(box->frameGeometry().y())
                      .arg(box->frameGeometry().width())
                      .arg(box->frameGeometry().height())
                      .arg(room.width())
                      .arg(room.height());
    for (QAbstractButton *b : box->buttons()) {
        const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!b->isVisible() || !b->isEnabled() || !room.contains(at))
            faults << QStringLiteral("its button %1 at %2,%3 cannot be reached")
                          .arg(b->text())
                          .arg(at.x())
                          .arg(at.y());
    }
    return faults;
}

} // namespace

BoxSeen seeMessageBox(const std::function<void()> &action)
{
    kv::ui::installDesktopBoxes();
    BoxSeen seen;
    bool looked = false;
    // Looked for at each turn of the events until it is there, never waited for in one turn:
    // the action may turn the events itself before the box (a start's bar), and must go on.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, qApp, [&] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        looked = true;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.held = box->text();
        seen.text = QString(seen.held).remove(QChar(0x200B)); // its places to break are not seen
        seen.details = box->detailedText();
        seen.faults = faultsOf(box);
        // Its Details opened: the box grows, and stays within the screen.
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole) {
                b->click();
                for (const QString &fault : faultsOf(box))
                    seen.faults << fault + QStringLiteral(" (its Details shown)");
            }
        // Return where the keys are: the box's button that has the focus, else the box.
        QWidget *keys = QApplication::focusWidget();
        QTest::keyClick(keys && box->isAncestorOf(keys) ? keys : box.data(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return !box || !box->isVisible(); }, kSignBound)) {
            seen.faults << QStringLiteral("Return did not close the box");
            box->done(0);
        }
    });
    look.start();
    action();
    // A box that never showed is told below.
    if (!looked)
        (void)QTest::qWaitFor([&] { return looked; }, kSignBound);
    look.stop();
    if (!seen.shown)
        seen.faults << QStringLiteral("no message box was shown");
    return seen;
}

} // namespace kv::test
