#pragma once

// "Barcode Entry": a code typed by hand when a tag cannot be scanned. It hands the twelve
// characters to the screen that opened it, chosen by that screen's caption, and presses that
// screen's own button.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::till {

// A screen the dialog can hand a code to: show brings it back, insert writes the code into
// its code box and presses its button. The caption "" stands for every other screen (the
// exchange screen).
struct BarcodeTarget
{
    std::function<void()> show;
    std::function<void(const QString &code)> insert;
};
void registerBarcodeTarget(const QString &caption, BarcodeTarget target);
// The target of a caller's caption ("Sale Goods", "Central Return Goods", any other).
const BarcodeTarget *barcodeTarget(const QString &caption);

} // namespace kv::till

class frmbarcodeentry : public QWidget
{
    Q_OBJECT

public:
    // caller: the window that was active; it is hidden while the dialog is open.
    explicit frmbarcodeentry(QWidget *caller, QWidget *parent = nullptr);

    // Opens the dialog over the active screen.
    static frmbarcodeentry *open();

    QLabel *Label2 = nullptr;
    QLineEdit *txmbillnumber = nullptr;
    QPushButton *btnmbeins = nullptr;
    QPushButton *btnmbecancel = nullptr;

    void btnmbeins_Click();
    void btnmbecancel_Click();

protected:
    // However the dialog closes, the screen that opened it comes back.
    void closeEvent(QCloseEvent *event) override;

private:
    void txmbillnumber_Change();
    void unload();
    QPointer<QWidget> m_caller;
};
