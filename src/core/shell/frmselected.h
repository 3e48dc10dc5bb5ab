#pragma once

// The attendance chooser: is a staff member coming in or going out? Opens the matching
// identity-card attendance screen. Hidden, not closed, after a choice.

#include <QWidget>

class QPushButton;

class frmselected : public QWidget
{
    Q_OBJECT

public:
    explicit frmselected(QWidget *parent = nullptr);

    QPushButton *btnin = nullptr;
    QPushButton *btnout = nullptr;
    QPushButton *btnexit = nullptr;

private:
    void btnin_Click();
    void btnout_Click();
    void btnexit_Click();
    void hideChooser();
};
