#include "windowmanager.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv::ui {

namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void offerNoMinimise(QWidget *box)
{
    if (!box || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto window = xcb_window_t(box->winId());
    const xcb_atom_t property = atomNamed(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = atomNamed(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (property == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE)
        return;
    // The toolbar type first; Qt's own types follow for a window manager that knows no toolbar.
    std::vector<xcb_atom_t> types {toolbar};
    xcb_get_property_reply_t *given = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 32),
        nullptr);
    if (given) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(given));
        const int count = xcb_get_property_value_length(given) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            if (atoms[i] != toolbar)
                types.push_back(atoms[i]);
        std::free(given);
    }
    xcb_change_property(connection,
                        XCB_PROP_MODE_REPLACE,
                        window,
                        property,
                        XCB_ATOM_ATOM,
                        32,
                        uint32_t(types.size()),
                        types.data());
    xcb_flush(connection);
}

} // namespace kv::ui
