// Returns once the program that owns a window (on the X display named by DISPLAY) has handled
// every event the display sent it before: the roads' sign that a click or a key has had its
// whole effect (a menu or a list it drops down is on the screen, or none came), in place of a
// wait for a while. Usage: road_settle <window id> <bound in ms>. Exit status 0 once settled,
// 1 when the program did not answer within the bound, 2 when the display or the window could
// not be reached.
//
// The window is sent _NET_WM_PING twice, the second once the first was answered. A program
// answers a ping as it reads it, in the order of its events, and before it has acted on the
// events it read with it; by the second answer it has acted on them, and the windows it showed
// for them were mapped, as its requests reach the display in order.

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const auto window = xcb_window_t(std::stoul(argv[1]));
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stol(argv[2]));

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return 2;
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t protocols = atomNamed(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atomNamed(connection, "_NET_WM_PING");

    // The answers go to the root window, to whoever listens there for its children's changes.
    const uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &listen);

    for (uint32_t stamp : {0x7e570001u, 0x7e570002u}) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = stamp;
        message.data.data32[2] = window;
        const xcb_void_cookie_t sent
            = xcb_send_event_checked(connection,
                                     0,
                                     window,
                                     XCB_EVENT_MASK_NO_EVENT,
                                     reinterpret_cast<const char *>(&message));
        if (xcb_generic_error_t *error = xcb_request_check(connection, sent)) {
            std::free(error); // no such window
            return 2;
        }
        for (bool answered = false; !answered;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *answer = reinterpret_cast<xcb_client_message_event_t *>(event);
                    answered = answered
                        || (answer->type == protocols && answer->data.data32[0] == ping
                            && answer->data.data32[1] == stamp && answer->data.data32[2] == window);
                }
                std::free(event);
            }
            if (answered)
                break;
            if (xcb_connection_has_error(connection))
                return 2;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 1;
            pollfd display {xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&display, 1, int(left.count()));
        }
    }
    xcb_disconnect(connection);
    return 0;
}
