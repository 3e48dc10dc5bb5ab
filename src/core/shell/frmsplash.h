#pragma once

// The splash shown while the program starts.

#include "lumeth.h"

#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

// The splash between the login and the main window: opens the main session's connection,
// fades in, loads the main window behind itself, fetches the head-office address, then
// gives way to the main window.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    void Form_Load();

    QLabel *lblbranch_name = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblcopyright = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    int opacity() const { return m_opacity; }
    lumeth *translucency() const { return m_lumeth.get(); }

public slots:
    void Timer1_Timer();
    void Timer2_Timer();

private:
    int m_opacity = 0;
    int m_ticks = 0;
    std::unique_ptr<lumeth> m_lumeth;
};

// Loads and shows the splash (not modal; one splash).
void showSplash();
