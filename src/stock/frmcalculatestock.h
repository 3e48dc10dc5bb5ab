#pragma once

// The stock rebuild window: rebuilds the stock table once, a second after it opens, on a
// thread of its own with its own connection, behind a progress bar that moves with the work;
// Close goes back to the administrative tool (once the rebuild has ended).

#include "frmcalculatestock_rules.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv::net {
class OffThread;
}
namespace kv::stock {
void showCalculateStock();
}

class frmcalculatestock : public QWidget
{
    Q_OBJECT

public:
    explicit frmcalculatestock(QWidget *parent = nullptr);

    QProgressBar *calsprogrss = nullptr;
    QLabel *lblbar = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

public slots:
    void Timer1_Timer();
    void Timer2_Timer();
    void Command2_Click();

    // The rebuild running on its own thread (tests wait for it to end).
    bool rebuilding() const;

signals:
    // The rebuild has ended, well or not (after the window has shown what came of it).
    void rebuildEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuildProgressed(int percent);
    void rebuildFinished();
    void showProgress();

    kv::stock::ProgressPacer m_pacer;
    kv::net::OffThread *m_rebuild = nullptr;
    bool m_closeWhenDone = false;
    // Opened from the administrator's tool, which hid itself and comes back at the close.
    bool m_backToTool = false;
    friend void kv::stock::showCalculateStock();
};
