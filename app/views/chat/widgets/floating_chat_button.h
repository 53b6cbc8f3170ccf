#pragma once

#include "core/utils/observable.h"

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The round assistant button that floats over every page: a short press opens the assistant chat,
// a drag moves it anywhere inside the window. Where it was last let go is kept for the rest of the
// process, so it comes back there after the chat page is left.
class FloatingChatButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 56;
    static constexpr double kPressedScale = 1.08;
    static constexpr double kTapSlop = 8;
    // Room around the circle for its pressed size and its shadow.
    static constexpr int kRoom = 6;

    explicit FloatingChatButton(QWidget *parent = nullptr);

    Observable<std::optional<QPoint>> position;
    Observable<bool> pressed{false};

    // The button's left and top edge in the window: the position, else the saved one, else the
    // default place, moved inside the window.
    QPoint buttonPoint() const;
    double scale() const { return scale_; }

    // The starting place on a narrow window: left 16, 160 above the bottom.
    static QPoint _defaultOffset(QSize window, QMargins insets = {});
    // The starting place on a desktop-wide window: over the place every desktop header keeps free at
    // its end (`Header::kAssistantSlot`), in the pages' top band, so that the button covers no control,
    // figure or rail entry; `pagesTop` is where the pages begin (below a sync banner), `rtl` puts the
    // end at the left.
    static QPoint _desktopOffset(QSize window, int pagesTop, bool rtl);
    static QPoint _clamp(QPoint point, QSize window, QMargins insets = {});
    static std::optional<QPoint> &savedPosition();
    // What opens the chat (tests watch it); the standard one registers the chat's controller, opens
    // its first or a new conversation and pushes the chat page.
    static std::function<void()> &openAssistantAction();
    void _openAssistant();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QSize windowSize() const;
    int pagesTop() const;
    void place();
    void release(bool open, QPointF at);
    void animateScale(double to);

    std::optional<QPointF> pressPointer_;
    std::optional<QPoint> pressStart_;
    double scale_ = 1.0;
    QVariantAnimation *scaleAnimation_ = nullptr;
};
