#include "windowmanager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kv::ui {

namespace {

// The display's connection on Qt's X11 platform; nullptr on any other.
xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The value of a window's property of the given type; empty when it has none.
QByteArray propertyOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                      xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return {};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
    QByteArray value;
    if (reply && reply->type == type)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// A modal box minimised by the window manager, as another program, a panel or a key of the
// window manager's own may ask it to (metacity does for a dialog), is shown again at once: it
// blocks every other window of the program while it waits, and hidden, and passed over by
// Alt+Tab, it would leave the program looking frozen.
class ShownAgainWhenMinimised : public QObject
{
public:
    static constexpr const char *kName = "kv_shownAgainWhenMinimised";

    explicit ShownAgainWhenMinimised(QWidget *box)
        : QObject(box)
    {
        setObjectName(QLatin1String(kName));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowStateChange)
            return false;
        auto *box = static_cast<QWidget *>(watched);
        // Its modality is asked now: a box may be made modal after it was declared.
        if (box->isMinimized() && box->isModal() && box->isVisible()) {
            box->showNormal();
            box->raise();
            box->activateWindow();
        }
        return false;
    }
};

} // namespace

QString windowManagerName()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return {};
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return {};
    const QByteArray check = propertyOf(connection, screens.data->root,
                                        atomNamed(connection, "_NET_SUPPORTING_WM_CHECK"),
                                        XCB_ATOM_WINDOW);
    if (check.size() < int(sizeof(xcb_window_t)))
        return {};
    xcb_window_t checkWindow = XCB_WINDOW_NONE;
    std::memcpy(&checkWindow, check.constData(), sizeof checkWindow);
    return QString::fromUtf8(propertyOf(connection, checkWindow,
                                        atomNamed(connection, "_NET_WM_NAME"),
                                        atomNamed(connection, "UTF8_STRING")));
}

BoxType boxTypeFor(const QString &windowManager)
{
    return windowManager.startsWith(QLatin1String("Openbox"), Qt::CaseInsensitive)
               ? BoxType::Toolbar
               : BoxType::Dialog;
}

void declareBox(QWidget *box)
{
    if (!box)
        return;
    const Qt::WindowFlags flags = box->windowFlags();
    const Qt::WindowType type = box->windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    const Qt::WindowFlags wanted
        = (flags
           & ~(Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint
               | Qt::FramelessWindowHint))
        | type | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (wanted != flags)
        box->setWindowFlags(wanted);
    // Qt writes the toolbar type ahead of the box's own on a native window made already (it
    // keeps it when the flags change later), not on one it makes after.
    box->winId();
    box->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar,
                      boxTypeFor(windowManagerName()) == BoxType::Toolbar);
    if (!box->findChild<ShownAgainWhenMinimised *>(QLatin1String(ShownAgainWhenMinimised::kName),
                                                   Qt::FindDirectChildrenOnly))
        new ShownAgainWhenMinimised(box);
}

bool windowManagerHoldsTheKeys(const QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->internalWinId())
        return false;
    xcb_get_input_focus_reply_t *reply
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool held = reply && reply->focus == xcb_window_t(window->internalWinId());
    std::free(reply);
    return held;
}

} // namespace kv::ui
