// Every registered screen, opened as the program opens it on the shop's desktop platform:
// every caption (labels, buttons, check boxes, options, group titles, grid headers) is whole
// in its box, in a font that draws each of its characters.

#include "support/everyscreen.h"

#include "app/registry.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRawFont>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

QString captionOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->pixmap().isNull() ? l->text() : QString();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *h = qobject_cast<const QHeaderView *>(w)) {
        QString all;
        for (int i = 0; h->model() && i < h->count(); ++i)
            all += h->model()->headerData(i, h->orientation()).toString();
        return all;
    }
    return {};
}

// What is wrong with the captions of one window: "control: caption" per fault.
QStringList captionFaults(QWidget *window)
{
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString caption = captionOf(w);
        if (caption.trimmed().isEmpty() || Qt::mightBeRichText(caption))
            continue;
        const QString where = QStringLiteral("%1 %2 \"%3\"")
                                  .arg(window->objectName(),
                                       w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                 : w->objectName(),
                                       caption);
        if (!kv::ui::captionFits(w))
            faults << where + QStringLiteral(" is cut");
        const QRawFont raw = QRawFont::fromFont(w->font());
        for (const QChar c : caption) {
            if (!c.isSpace() && c != QLatin1Char('&') && !raw.supportsCharacter(c)) {
                faults << where + QStringLiteral(" has no glyph for '%1' in %2")
                                      .arg(c)
                                      .arg(raw.familyName());
                break;
            }
        }
    }
    return faults;
}

} // namespace

class ScreenCaptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs on a real display (tests/support/on-display.sh)");
        kv::ui::installScreenKit();
    }

    void everyCaptionIsWhole()
    {
        kv::ui::ScriptedAnswerer answers;
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QMdiArea *area = shop.area();

        // The start-up windows drive the program on by their own timers; they are checked by
        // their own tests.
        const QSet<QString> notHere {QStringLiteral("frmSplash"), QStringLiteral("frmLogin")};
        QStringList faults;
        QStringList checked;
        for (const QString &name : kv::core::registeredScreens()) {
            if (notHere.contains(name))
                continue;
            const QWidgetList shown = QApplication::topLevelWidgets();
            const QSet<QWidget *> before(shown.cbegin(), shown.cend());
            try {
                kv::core::openScreen(name);
            } catch (const kv::ProgramEnded &) {
                faults << name + QStringLiteral(" ended the program");
            }
            QCoreApplication::processEvents();
            QList<QWidget *> opened;
            for (QMdiSubWindow *sub : area->subWindowList()) {
                if (sub->widget())
                    opened << sub->widget();
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!before.contains(w) && w->isVisible() && !qobject_cast<QMdiSubWindow *>(w))
                    opened << w;
            }
            for (QWidget *w : opened) {
                faults << captionFaults(w);
                checked << w->objectName();
            }
            for (QMdiSubWindow *sub : area->subWindowList())
                sub->close();
            for (QWidget *w : opened) {
                if (w->isWindow())
                    w->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        qInfo() << "checked:" << checked;
        for (const char *must : {"frmsaleproduct", "frmshopacc", "frmshopexpence",
                                 "frmbank_deposit", "frmchange", "frmemp_atten_barcode",
                                 "frmproduct_sales", "frmproduct_list", "frmcus_sales",
                                 "frmScanBarcode"})
            QVERIFY2(checked.contains(QLatin1String(must)), must);
        for (const char *must : {"frmcustomer_info", "frmmarket_list", "frmcustomer_list",
                                 "frmcreditor_info", "frmmoney_receive", "frmconditionsale",
                                 "frmCustomer_Return"})
            QVERIFY2(checked.contains(QLatin1String(must)), must);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ScreenCaptionsTest)
#include "tst_screen_captions.moc"
