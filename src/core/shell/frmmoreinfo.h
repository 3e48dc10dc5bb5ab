#pragma once

// The credits window: a borderless panel with a colour-gradient frame. Any key or click
// closes it and brings the about window back.

#include <QColor>
#include <QWidget>

#include <vector>

class QLabel;

namespace kv::core {

// One outline of the gradient frame: its distance from each edge in 1/255 of the window's
// size, and its colour.
struct GradientRing
{
    double inset = 0;
    QColor colour;
};

// The 256 outlines from the innermost (start colour) out to the edge (end colour); a
// component above 255 counts as 255.
std::vector<GradientRing> boxGradient(
    int startRed, int startGreen, int startBlue, int endRed, int endGreen, int endBlue, int size);

} // namespace kv::core

class frmmoreinfo : public QWidget
{
    Q_OBJECT

public:
    explicit frmmoreinfo(QWidget *parent = nullptr);
    ~frmmoreinfo() override;

    // Opens the credits (one window) as a borderless child of the main window.
    static frmmoreinfo *showCredits();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblmyinfo = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void closeCredits();
    void lblmyinfo_MouseMove();
    void restoreNames();
};
