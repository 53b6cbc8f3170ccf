#pragma once

#include "core/utils/observable.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class PendingCountStream;

// The floating chip with the number of changes waiting for upload; it can be dragged anywhere in
// the window and remembers where it was dropped for the rest of the process.
class PendingUploadsBadge : public QWidget {
    Q_OBJECT
public:
    explicit PendingUploadsBadge(QWidget *parent = nullptr);

    int shownCount() const { return shown_; }
    QString text() const;
    Observable<std::optional<QPoint>> position;
    Observable<bool> dragging{false};
    std::function<void()> onTap;

    // The clamped position in use for a window size and safe-area padding.
    QPoint positionInUse(QSize window, int top = 0, int bottom = 0) const;
    // Where a badge stands before anyone drags one.
    static QPoint defaultPosition(QSize window, int top = 0, int bottom = 0);
    static constexpr int kWidth = 80; // the width the clamp keeps inside the window
    static QPoint clamp(QPoint p, QSize window, int top = 0, int bottom = 0);
    static std::optional<QPoint> &lastPosition();
    // The parked-operation count: the parked-batch service's total when it is registered.
    static std::function<Observable<int> *()> &sidelinedOpCount();
    // Shown only with a count above 0, whoever asks.
    void setVisible(bool visible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();
    void place();

    QLabel *label_ = nullptr;
    QPointer<PendingCountStream> stream_;
    int queue_ = 0;
    int shown_ = 0;
    std::optional<QPoint> press_;
    std::optional<QPoint> start_;
};
