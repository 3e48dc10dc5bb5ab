/*
 * Gives one attached window either an overall opacity (mode 2) or a shape with the key-coloured
 * pixels cut out (mode 1), never both. The setters choose the mode and applyMode puts it on the
 * window, starting each time from full opacity and the window's own mask. dropKeyMask gives that
 * mask back, and the destructor undoes both effects.
 */
#include "lumeth.h"

#include "platform/ui/windowshape.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

namespace {

bool platformHasOpacity()
{
    const QString name = QGuiApplication::platformName();
    return !name.isEmpty() && name != QLatin1String("offscreen")
        && name != QLatin1String("minimal");
}

} // namespace

lumeth::lumeth(bool forceSupported)
    : m_supported(forceSupported || platformHasOpacity())
{
}

lumeth::~lumeth()
{
    removeLayer();
}

QColor lumeth::translateColour(std::uint32_t colour)
{
    // The high bit marks a system colour whose index is in the remaining bits: 0x80000005 gives
    // index 5, the palette's Base. Unlisted indexes fall back to the button colour.
    if (colour & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (colour & 0x7FFFFFFFu) {
        case 5: // window background
            return pal.color(QPalette::Base);
        case 8: // window text
            return pal.color(QPalette::WindowText);
        case 18: // button text
            return pal.color(QPalette::ButtonText);
        case 15: // button face
        default:
            return pal.color(QPalette::Button);
        }
    }
    // Red is in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void lumeth::setHWnd(QWidget *window)
{
    if (!m_supported)
        return;
    // This must come before the pointer changes, because removeLayer restores whichever window
    // m_window holds.
    if (m_window)
        removeLayer();
    m_window = window;
    addLayer();
}

void lumeth::setAlpha(int alpha)
{
    if (!m_supported)
        return;
    alpha = qBound(0, alpha, 255);
    if (m_mode == 2) {
        if (m_window) {
            m_window->setWindowOpacity(alpha / 255.0);
            m_alpha = alpha;
        }
    } else if (m_mode == 0 || m_mode == 1) {
        m_mode = 2;
        applyMode();
    }
}

void lumeth::setColorKey(std::uint32_t colour)
{
    if (!m_supported)
        return;
    if (m_mode == 0 || m_mode == 2) {
        m_colorKey = colour;
        m_mode = 1;
        applyMode();
    } else if (m_mode == 1) {
        const std::uint32_t previous = m_colorKey;
        m_colorKey = colour;
        // With no window or an empty grab the new key is not applied, so the old one is put back.
        if (!applyMode())
            m_colorKey = previous;
    }
}

void lumeth::setMode(int mode)
{
    if (mode == 0) {
        m_mode = 0;
        removeLayer();
    } else if (mode == 1 || mode == 2) {
        m_mode = mode;
        applyMode();
    }
}

bool lumeth::applyMode()
{
    if (!m_window || m_mode == 0)
        return false;
    // Start from a plain window, so nothing of the previous mode stays.
    dropKeyMask();
    m_window->setWindowOpacity(1.0);
    if (m_mode == 1) {
        const QRgb key = translateColour(m_colorKey).rgb();
        QImage shot = m_window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (shot.isNull())
            return false;
        // The region of every pixel not of the key colour: put a key pixel in the corner the
        // outline starts from.
        QImage marked(shot.width() + 1, shot.height(), QImage::Format_ARGB32);
        // The extra column on the left guarantees a key pixel at (0,0). Shot pixel (0,0) is copied
        // to (1,0), and the shift by -1 below brings the region back to window coordinates.
        marked.fill(key);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                marked.setPixel(x + 1, y, shot.pixel(x, y));
        const QRegion keyed = kv::ui::make_window_region(marked).translated(-1, 0);
        // The key mask was dropped above, so this saves the window's own mask and not an earlier
        // key shape.
        m_ownMask = m_window->mask();
        m_keyMaskSet = true;
        // An empty region here means the window had no mask; intersecting with it would leave
        // nothing visible.
        m_window->setMask(m_ownMask.isEmpty() ? keyed : keyed.intersected(m_ownMask));
        return true;
    }
    // Maps 0..255 to 0.0..1.0; 51 becomes 0.2.
    m_window->setWindowOpacity(m_alpha / 255.0);
    return true;
}

bool lumeth::addLayer()
{
    if (!m_window)
        return false;
    m_alpha = 255;
    m_window->setWindowOpacity(1.0);
    return true;
}

bool lumeth::removeLayer()
{
    if (!m_window)
        return false;
    m_window->setWindowOpacity(1.0);
    dropKeyMask();
    return true;
}

void lumeth::dropKeyMask()
{
    // Without a key mask of ours, m_ownMask says nothing about the window, so its current mask is
    // left alone.
    if (!m_keyMaskSet)
        return;
    m_keyMaskSet = false;
    if (!m_window)
        return;
    if (m_ownMask.isEmpty())
        m_window->clearMask();
    else
        m_window->setMask(m_ownMask);
    m_ownMask = QRegion();
}
