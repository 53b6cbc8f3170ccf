/*
 * Turns see-through pop-ups opaque where the screen cannot blend them. An application-wide event
 * filter sees widgets as they are polished, hands translucent pop-ups and tooltips to settle, and
 * takes the verdict from allowed, which asks the platform once and keeps the answer. An answer set
 * through composingForTests goes ahead of both the platform and the kept verdict.
 */
#include "core/widgets/popup_background.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#ifdef KAVELO_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {
#ifdef KAVELO_HAS_XCB
// A compositing manager owns the selection "_NET_WM_CM_S<screen>" for as long as it runs.
bool x11Composes()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true; // nothing to ask: as on every other platform
    static const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    // A null reply means the request failed; that counts as composing, so translucency stays.
    if (!atom)
        return true;
    const xcb_atom_t selection = atom->atom;
    // xcb allocates replies with malloc and leaves them to the caller, so the atom is copied out
    // before the reply goes.
    std::free(atom);
    if (selection == XCB_NONE)
        return false; // no compositing manager ever ran on this display
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
#endif

bool isPopup(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}
} // namespace

std::function<bool()> &PopupBackground::composingForTests()
{
    static std::function<bool()> answer;
    return answer;
}

bool PopupBackground::translucencyAllowed(const QString &platform, bool composing)
{
    return composing || platform != QLatin1String("xcb");
}

bool PopupBackground::screenComposes()
{
    if (composingForTests())
        return composingForTests()();
#ifdef KAVELO_HAS_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11Composes();
#endif
    return true;
}

void PopupBackground::install()
{
    static PopupBackground *watch = nullptr;
    // A call before the application object exists does nothing and leaves a later call free to
    // install the filter.
    if (watch || !qApp)
        return;
    watch = new PopupBackground(qApp);
    qApp->installEventFilter(watch);
}

bool PopupBackground::settle(QWidget *popup, bool allowed)
{
    if (allowed || !popup || !popup->testAttribute(Qt::WA_TranslucentBackground))
        return false;
    // Setting WA_TranslucentBackground also sets WA_NoSystemBackground, but clearing it does not
    // clear the other, so both are reset by hand. The automatic fill then paints the palette's
    // background where the pop-up was see-through.
    popup->setAttribute(Qt::WA_TranslucentBackground, false);
    popup->setAttribute(Qt::WA_NoSystemBackground, false);
    popup->setAutoFillBackground(true);
    return true;
}

bool PopupBackground::allowed()
{
    if (composingForTests())
        return translucencyAllowed(QStringLiteral("xcb"), composingForTests()());
    // -1 means not asked yet; the first answer stands for the life of the filter.
    if (allowed_ < 0)
        allowed_ = translucencyAllowed(QGuiApplication::platformName(), screenComposes()) ? 1 : 0;
    return allowed_ == 1;
}

bool PopupBackground::eventFilter(QObject *watched, QEvent *event)
{
    // The style (a style sheet's rounded corners) asks for translucency while it polishes the pop-up,
    // before its window exists: that is the moment to decide.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (isPopup(w) && w->testAttribute(Qt::WA_TranslucentBackground))
            settle(w, allowed());
    }
    // The base class answers false, so the polish event still reaches the widget.
    return QObject::eventFilter(watched, event);
}
