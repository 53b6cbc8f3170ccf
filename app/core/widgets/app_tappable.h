#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

// A tap target around an optional child: a press and release inside it is a tap, a press held
// for the long-press time is a long press (and then no tap). The cursor is the pointing hand only
// while a tap callback is set.
class AppTappable : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit AppTappable(QWidget *child = nullptr, Callback onTap = {}, Callback onLongPress = {}, QWidget *parent = nullptr);

    void setOnTap(Callback onTap);
    void setOnLongPress(Callback onLongPress) { onLongPress_ = std::move(onLongPress); }
    bool hasTapAction() const { return bool(onTap_); }
    QWidget *child() const { return child_; }
    void setChild(QWidget *child);
    // Whether the child's own controls (a card's buttons) take their clicks, the rest of the child
    // tapping this target; by default the whole child is one tap area.
    void setChildControlsReachable(bool reachable);
    bool childControlsReachable() const { return controlsReachable_; }

    static int &longPressMs();

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    // Called on a tap; the default runs the tap callback.
    virtual void handleTap();
    void updateCursor();

private:
    QWidget *child_ = nullptr;
    Callback onTap_;
    Callback onLongPress_;
    QTimer longPress_;
    bool pressed_ = false;
    bool longPressed_ = false;
    bool controlsReachable_ = false;
};
