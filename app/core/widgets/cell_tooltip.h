#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// Where a tooltip bubble of the given size goes in an overlay for a target point (the centre of
// the cell): 24 below, or 24 above when only that fits; 10 inside the edges; centred in the
// overlay when the overlay is not 20 wider than the bubble.
class CellTooltipLayout {
public:
    static QPoint place(const QSize &overlay, const QSize &bubble, const QPoint &target);
};

struct CellTooltipRequest {
    QString message;
    QRect anchor;  // the cell in global coordinates
};

// The bubble layer over a table: ignores the mouse, shows the bubble of the current request at
// the fade's opacity.
class CellTooltipOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CellTooltipOverlay(QWidget *parent);
    void setRequest(std::optional<CellTooltipRequest> request);
    const std::optional<CellTooltipRequest> &request() const { return request_; }
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    // The bubble's rectangle in overlay coordinates (empty without a request).
    QRect bubbleRect() const;
    static QSize bubbleSize(const QString &message);
    static QFont bubbleFont();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<CellTooltipRequest> request_;
    double opacity_ = 0;
};

// The tooltip state of one table: one shared bubble, shown at once on hover, after a long touch
// press on touch screens, with a short hide delay so moving between cells moves the bubble.
class CellTooltipController : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int fadeInMs = 150;
        int fadeOutMs = 75;
        int hideDelayMs = 100;
        int touchPressMs = 500;
        int touchShownMs = 1500;
    };
    static Timing &timing();
    static constexpr double touchSlop = 18;

    // host: the widget whose area the overlay covers.
    explicit CellTooltipController(QWidget *host);
    ~CellTooltipController() override;

    void showCellTooltip(const QString &message, const QRect &anchor);
    void hideCellTooltip();
    void beginTouchCellTooltip(const QString &message, const QRect &anchor, const QPointF &position);
    void moveTouchCellTooltip(const QPointF &position);
    void endTouchCellTooltip();

    CellTooltipOverlay *overlay() const { return overlay_; }
    bool isShowing() const { return overlay_ && overlay_->isVisible() && overlay_->request(); }
    std::optional<CellTooltipRequest> currentRequest() const;
    bool touchPending() const { return touchTimer_.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantAnimation *fade();
    void handleFadeFinished();
    void fadeOut();

    QPointer<QWidget> host_;
    CellTooltipOverlay *overlay_ = nullptr;
    QVariantAnimation *fade_ = nullptr;
    bool fadingOut_ = false;
    QTimer hideTimer_;
    QTimer touchTimer_;
    std::optional<QPointF> touchOrigin_;
    CellTooltipRequest touchRequest_;
};
