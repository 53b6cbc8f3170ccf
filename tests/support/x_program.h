#pragma once

// The real program as a user meets it on an X server: an Xvfb of the test's own (on the display the
// server picks itself), a client of that server that types and clicks with real input events
// (XTest) and reads the pixels the screen shows, and the program started on it.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace xserver {

// Key symbols the tests type.
enum KeySym : uint32_t {
    kKeyTab = 0xff09,
    kKeyReturn = 0xff0d,
    kKeyEscape = 0xff1b,
    kKeyDown = 0xff54,
    kKeyMenu = 0xff67,
    kKeyShiftLeft = 0xffe1,
    kKeyAltLeft = 0xffe9,
};

// Xvfb with one screen of the given size on a free display: "-displayfd" has the server choose the
// display and write its number once it takes connections. Stopped with the object.
class OwnXvfb {
public:
    explicit OwnXvfb(QSize screen, int waitMs = 20'000)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            error_ = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
            return;
        }
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (!server_.waitForStarted(waitMs)) {
            error_ = QStringLiteral("Xvfb did not start");
            return;
        }
        QByteArray number;
        while (!number.contains('\n') && server_.state() == QProcess::Running && server_.waitForReadyRead(waitMs))
            number += server_.readAllStandardOutput();
        if (!number.contains('\n')) {
            error_ = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(server_.readAllStandardError());
            return;
        }
        display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~OwnXvfb()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    OwnXvfb(const OwnXvfb &) = delete;
    OwnXvfb &operator=(const OwnXvfb &) = delete;

    bool running() const { return !display_.isEmpty(); }
    QString error() const { return error_; }
    // ":N"
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_, error_;
};

// A client of an X server: the windows it shows, real key presses and clicks, the screen's pixels.
class XClient {
public:
    struct Shown {
        xcb_window_t id = 0;
        QRect rect;
        bool overrideRedirect = false; // a pop-up: a menu, a list, a tooltip
    };

    explicit XClient(const QString &display)
    {
        connection_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        minKey_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *mapping = xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, minKey_, uint8_t(count)), nullptr);
        if (mapping) {
            perKey_ = mapping->keysyms_per_keycode;
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
            keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
            std::free(mapping);
        }
    }
    ~XClient()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool connected() const { return connection_ && !xcb_connection_has_error(connection_) && root_; }

    // The mapped windows right under the root, bottom to top, with where they stand on the screen.
    QList<Shown> shownWindows() const
    {
        QList<Shown> out;
        auto *tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return out;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attributes = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            auto *geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                out.append(Shown{children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                                 bool(attributes->override_redirect)});
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
        return out;
    }

    void press(uint32_t keysym) { fake(XCB_KEY_PRESS, keycode(keysym)); }
    void release(uint32_t keysym) { fake(XCB_KEY_RELEASE, keycode(keysym)); }
    void tap(uint32_t keysym)
    {
        press(keysym);
        release(keysym);
    }
    // Presses and lets go of the key while the modifier is held.
    void tapWith(uint32_t modifier, uint32_t keysym)
    {
        press(modifier);
        tap(keysym);
        release(modifier);
    }
    // Types the text (printable ASCII) key by key, with Shift where the keyboard needs it.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            const auto [code, shifted] = key(c.unicode());
            if (shifted)
                fake(XCB_KEY_PRESS, key(kKeyShiftLeft).first);
            fake(XCB_KEY_PRESS, code);
            fake(XCB_KEY_RELEASE, code);
            if (shifted)
                fake(XCB_KEY_RELEASE, key(kKeyShiftLeft).first);
        }
    }
    // Whether a compositing manager holds the screen's selection.
    bool composited() const
    {
        auto *atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 13, "_NET_WM_CM_S0"), nullptr);
        if (!atom)
            return false;
        auto *owner = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        return owned;
    }
    void moveTo(QPoint at)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()), int16_t(at.y()), 0);
        xcb_flush(connection_);
    }
    void click(QPoint at, uint8_t button = 1)
    {
        moveTo(at);
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }

    // The pixels the screen shows in the rectangle.
    QImage grab(const QRect &rect) const
    {
        auto *reply = xcb_get_image_reply(connection_,
                                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(rect.x()), int16_t(rect.y()),
                                                        uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
                                          nullptr);
        if (!reply)
            return {};
        QImage image(rect.size(), QImage::Format_RGB32);
        const uint8_t *data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        if (length >= rect.width() * rect.height() * 4)
            for (int y = 0; y < rect.height(); ++y)
                std::memcpy(image.scanLine(y), data + y * rect.width() * 4, size_t(rect.width()) * 4);
        std::free(reply);
        return image;
    }

private:
    // The key that gives the symbol, and whether Shift is held for it (its second column).
    std::pair<uint8_t, bool> key(uint32_t keysym) const
    {
        for (size_t i = 0; perKey_ && i < keysyms_.size(); ++i)
            if (keysyms_[i] == keysym && i % perKey_ < 2)
                return {uint8_t(minKey_ + int(i / perKey_)), i % perKey_ == 1};
        return {0, false};
    }
    uint8_t keycode(uint32_t keysym) const { return key(keysym).first; }
    void fake(uint8_t type, uint8_t detail)
    {
        if (!detail)
            return;
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
        // The server has taken the event once it answers a request sent after it.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    int minKey_ = 0, perKey_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
};

} // namespace xserver
