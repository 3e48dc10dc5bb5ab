#pragma once

// lumeth: a window's translucency, used by the splash.

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>

// Makes a window translucent: the whole window at one opacity (mode 2) or the pixels of one
// colour see-through (mode 1, colour key). One object per window.
class lumeth
{
public:
    // forceSupported: treat the platform as able to show translucent windows (for a
    // headless platform, where the properties would otherwise do nothing).
    explicit lumeth(bool forceSupported = false);
    ~lumeth(); // the window gets full opacity back
    lumeth(const lumeth &) = delete;
    lumeth &operator=(const lumeth &) = delete;

    QWidget *hWnd() const { return m_window; }
    void setHWnd(QWidget *window);

    int Alpha() const { return m_alpha; }
    void setAlpha(int alpha);

    // A Windows colour value 0xBBGGRR; a value with the high bit set names a system colour.
    std::uint32_t ColorKey() const { return m_colorKey; }
    void setColorKey(std::uint32_t colour);

    int Mode() const { return m_mode; } // 0 off, 1 colour key, 2 opacity
    void setMode(int mode);

    bool Supported() const { return m_supported; }

    // The present colour of a colour value (system colours looked up).
    static QColor translateColour(std::uint32_t colour);

private:
    bool applyMode();
    bool addLayer();
    bool removeLayer();
    void dropKeyMask();

    QPointer<QWidget> m_window;
    // The colour key is shown as a mask; the window's own outline (if any) comes back when
    // the key is dropped.
    bool m_keyMaskSet = false;
    QRegion m_ownMask;
    int m_alpha = 255;
    std::uint32_t m_colorKey = 0x8000000F;
    int m_mode = 2;
    bool m_supported = false;
};
