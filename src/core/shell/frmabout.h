#pragma once

// The about window: the product as the main window names it, the version, the shop's name
// and address, over a drifting field of dots. Its second button starts the system
// information program, or for the master user opens the credits window.

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace kv::core {

// The dot field: 301 dots. The horizontal coordinate runs over the drawing height and the
// vertical one over the drawing width (the drawing area is nearly square).
class AboutDots
{
public:
    static constexpr int Count = 301;
    using Random = std::function<double()>; // a number in [0, 1)

    void scatter(int drawWidth, int drawHeight, const Random &random);
    // One tick: each dot drifts by up to 39 across and 99 down and re-enters at -1.
    void step(const Random &random);

    int drawWidth = 0;
    int drawHeight = 0;
    std::array<QPoint, Count> dots {}; // x horizontal, y vertical, in twips
};

// Texts of the about window for the current session.
struct AboutTexts
{
    QString caption; // "About " + product
    QString appName; // lblapp_name
    QString version; // lblVersion
    QString legalNotice; // lblcompany
    QString shopName; // lblshop_name
    QString shopAddress; // lblshop_address
    QString moreButton; // moreabout
};
AboutTexts aboutTexts();

} // namespace kv::core

class frmabout : public QWidget
{
    Q_OBJECT

public:
    explicit frmabout(QWidget *parent = nullptr);
    ~frmabout() override;

    // Opens the about window as a child of the main window (or brings it to the front).
    static frmabout *showAbout();

    QLabel *lblapp_name = nullptr;
    QLabel *lblcompany = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblshop_name = nullptr;
    QLabel *lblshop_address = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *aboutok = nullptr;
    QPushButton *moreabout = nullptr;
    QTimer *Timer1 = nullptr;

    const kv::core::AboutDots &dots() const { return m_dots; }
    // Shows the window again (its frame too) after the credits window closed.
    void showAgain();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void Timer1_Timer();
    void aboutok_Click();
    void moreabout_Click();
    void StartSysInfo();
    void closeWindow();

    kv::core::AboutDots m_dots;
    QElapsedTimer m_lastStep;
    bool m_firstDrawing = true;
};
