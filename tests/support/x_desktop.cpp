/*
 * Reads window stacking and sends pointer input through a second XCB connection, opened once and
 * kept for the process. stackingPlace and uppermostAt map a Qt window to the root child that
 * contains it, then walk the root's children, which the server lists bottom to top. clickOnDesktop
 * moves the pointer and presses button 1 through XTEST, waiting after each event until the server
 * has handled it. Each public function answers -1, false or nothing when Qt is not on xcb or the
 * connection failed.
 */
#include "tests/support/x_desktop.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A connection of its own, beside Qt's: the clicks come from outside the application, as a hand's do.
xcb_connection_t *desktop()
{
    // Static local initialised on first call; a failed connection is freed and kept as null, so
    // later calls do not retry.
    static xcb_connection_t *connection = []() -> xcb_connection_t * {
        xcb_connection_t *opened = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return nullptr;
        }
        return opened;
    }();
    return connection;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

struct FreeReply
{
    // XCB replies are allocated with malloc and must be released with free, hence this deleter.
    void operator()(void *reply) const { std::free(reply); }
};
using TreeReply = std::unique_ptr<xcb_query_tree_reply_t, FreeReply>;

TreeReply tree(xcb_connection_t *connection, xcb_window_t window)
{
    // Null when the query fails, as for a window that no longer exists.
    return TreeReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
}

// The child of the root that holds `window`: the window manager's frame around it, or the window.
xcb_window_t topOf(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = rootWindow(connection);
    // Climbs parent links at most 64 levels; a failed query or a deeper chain gives
    // XCB_WINDOW_NONE.
    for (int depth = 0; depth < 64; ++depth) {
        const TreeReply reply = tree(connection, window);
        if (!reply)
            return XCB_WINDOW_NONE;
        if (reply->parent == root)
            return window;
        window = reply->parent;
    }
    return XCB_WINDOW_NONE;
}

// Waits until the server has carried out everything sent before.
void settle(xcb_connection_t *connection)
{
    // A round-trip request whose reply comes only after every earlier request is processed; the
    // reply itself is freed unread.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void fake(xcb_connection_t *connection, uint8_t type, uint8_t detail, QPoint at = QPoint())
{
    // Position is given relative to the root; button events pass a default point.
    xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, rootWindow(connection), int16_t(at.x()),
                        int16_t(at.y()), 0);
    settle(connection);
}

} // namespace

bool onXDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && desktop();
}

int stackingPlace(const QWidget *window)
{
    xcb_connection_t *connection = onXDesktop() ? desktop() : nullptr;
    if (!connection || !window || !window->isVisible())
        return -1;
    // winId gives the native X window that topOf climbs from.
    const xcb_window_t top = topOf(connection, xcb_window_t(window->winId()));
    const TreeReply reply = tree(connection, rootWindow(connection));
    if (!reply || top == XCB_WINDOW_NONE)
        return -1;
    const xcb_window_t *children = xcb_query_tree_children(reply.get());
    // The index among the root's children is the stacking place, 0 the lowest.
    for (int i = 0; i < xcb_query_tree_children_length(reply.get()); ++i) {
        if (children[i] == top)
            return i;
    }
    return -1;
}

bool standsInFront(const QWidget *front, const QWidget *behind)
{
    const int above = stackingPlace(front);
    const int below = stackingPlace(behind);
    // Either window missing gives false rather than a comparison with -1.
    return above >= 0 && below >= 0 && above > below;
}

bool uppermostAt(const QWidget *window, QPoint global)
{
    xcb_connection_t *connection = onXDesktop() ? desktop() : nullptr;
    if (!connection || !window || !window->isVisible())
        return false;
    const xcb_window_t top = topOf(connection, xcb_window_t(window->winId()));
    const TreeReply reply = tree(connection, rootWindow(connection));
    if (!reply || top == XCB_WINDOW_NONE)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(reply.get());
    // Walks from the top down: the first viewable input-output child whose box contains the point
    // decides, so a window covering it ends the search.
    for (int i = xcb_query_tree_children_length(reply.get()) - 1; i >= 0; --i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
        if (!geometry)
            continue;
        const int border = geometry->border_width;
        // The box includes the border on both sides: 100 wide with border 1 spans 102.
        const QRect area(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
        if (area.contains(global))
            return children[i] == top;
    }
    return false;
}

void clickOnDesktop(QPoint global)
{
    xcb_connection_t *connection = onXDesktop() ? desktop() : nullptr;
    if (!connection)
        return;
    // Motion first so the press and release land at global.
    fake(connection, XCB_MOTION_NOTIFY, 0, global);
    fake(connection, XCB_BUTTON_PRESS, 1);
    fake(connection, XCB_BUTTON_RELEASE, 1);
}
