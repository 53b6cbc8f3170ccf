#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QWidget;

// Pull to refresh on a scroll area: a drag down past the top (of a page however short) brings an
// indicator down with it while the content stays put; let go once it is pulled a quarter of the
// area's height and the refresh runs, the indicator turning at its rest until the refresh completes.
// A pull while a refresh runs starts none.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<void>()>;
    PullToRefresh(QAbstractScrollArea *area, QColor color, Refresh onRefresh);

    bool isRefreshing() const { return refreshing_; }
    // How far the content is pulled now, in pixels.
    double pulled() const { return pulled_; }
    // The distance a pull must reach for letting go to refresh.
    double armDistance() const;
    QWidget *indicator() const { return indicator_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPull(double distance);
    QCoro::Task<void> run();
    QAbstractScrollArea *area_;
    Refresh onRefresh_;
    QWidget *indicator_;
    double pulled_ = 0;
    double farthest_ = 0; // the farthest pull of the drag under way
    bool dragging_ = false;
    bool refreshing_ = false;
};
