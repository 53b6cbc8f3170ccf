#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Completion;
class QAbstractButton;

// An in-window modal layer: covers the window, paints the barrier, lays out one card, keeps the
// keyboard focus inside it and finishes once with a result. A click on the barrier or Escape
// finishes it with no result (an invalid QVariant) when it is dismissible.
//
// Over a shown window the layer paints a copy of what lies beneath, dimmed, and is opaque: an update
// of the card then repaints the card and that copy only, never the page below. The copy is taken
// again when the window is resized, when the layer above it goes and something changed meanwhile,
// shortly after a repaint of the window that painted nothing (only the covered page had changed),
// and a while after a repaint of the card (the page may have changed in the same repaint). A page
// that keeps changing beneath is shown live again, through a see-through barrier, for the rest of
// the layer's life.
//
// A control made to stand above the barrier (the header's language button) shows undimmed through
// every layer, and a click on it reaches it while the layer stays open: the card then follows what the
// control changes (a new language and its direction), keeping what was typed in it.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Center, Bottom };
    struct Options {
        Placement placement = Placement::Center;
        std::optional<int> width;          // exact card width (limited by the space left)
        int maxWidth = QWIDGETSIZE_MAX;    // else: as wide as the margins allow, up to this
        int maxHeight = QWIDGETSIZE_MAX;
        QMargins margins;                  // around the card, inside the window
        // When set, adapts these options to the window as it is now, at every layout.
        std::function<void(const QWidget *layer, Options &options)> adjust;
        bool barrierDismissible = true;
        bool escapeDismisses = true;
        QColor barrierColor = QColor::fromRgba(0x8A000000);
    };

    // Opens card in a layer over context's window and gives the result it finishes with.
    static QCoro::Task<QVariant> open(QWidget *context, QWidget *card, Options options);
    // The layer a widget sits in, or null.
    static ModalLayer *of(const QWidget *w);
    // Finishes the layer that inside sits in (what a panel does to close itself with a result).
    static bool close(const QWidget *inside, const QVariant &result = QVariant());
    // The newest open layer over the window of w, or null.
    static ModalLayer *topmost(const QWidget *w);
    // Duration of the bottom sheet's slide-in; tests set 0.
    static int &slideDurationMs();
    // Makes the control stand above the barrier of every layer over its window.
    static void standAboveBarrier(QAbstractButton *control);

    ModalLayer(QWidget *host, QWidget *card, Options options, Completion *sink);
    ~ModalLayer() override;

    QWidget *card() const { return card_; }
    bool isClosed() const { return closed_; }
    // The card's place in the layer for the current size.
    QRect cardGeometry() const;
    // While off, a click outside the card and Escape do nothing (a card busy writing stays open).
    void setDismissible(bool dismissible)
    {
        options_.barrierDismissible = dismissible;
        options_.escapeDismisses = dismissible;
    }
    // Finishes once; later calls are ignored. The layer then removes itself.
    void finish(const QVariant &result = QVariant());
    // Whether the layer paints a copy of the page beneath (false: see-through, the page paints).
    bool showsCopyOfBeneath() const { return !beneath_.isNull(); }
    // Takes the copy of the page beneath again, now.
    void refreshBeneath();
    // The delay from a change beneath to the new copy.
    static int &beneathRefreshDelayMs();

signals:
    void finished(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    // A new language or direction lays the page beneath out anew: it is copied again once it stands.
    void changeEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A card whose content changed its size asks for a new layout: it gets its new height.
    bool event(QEvent *event) override;

private:
    void relayout();
    void pullFocusBack(QWidget *now);
    // The page beneath as the window last showed it; null when it cannot be read.
    QPixmap copyFromWindow() const;
    // The page beneath drawn afresh: the window and its children below this layer.
    QPixmap renderBeneath() const;
    void useCopy(QPixmap copy);
    void dropCopy();
    // A repaint of the window ended; painted: whether it painted this layer or an overlay above.
    void syncEnded(bool painted);
    void planRefresh(int ms);
    void uncovered();
    // Whether w paints in this layer or in an overlay above it (what a repaint of the window can
    // still paint while the layer copies the page).
    bool paintsOver(const QWidget *w) const;
    // The controls standing above the barrier that are shown beneath this layer, and where they are
    // drawn in it.
    QList<std::pair<QAbstractButton *, QRect>> controlsAbove() const;
    QRegion aboveRegion() const;
    QAbstractButton *controlAt(QPoint at) const;

    QPointer<QWidget> host_;
    QPointer<QWidget> card_;
    Options options_;
    QPointer<Completion> sink_;
    QPointer<QWidget> previousFocus_;
    QMetaObject::Connection focusWatch_;
    bool closed_ = false;
    bool pressOnBarrier_ = false;
    QPointer<QAbstractButton> pressedAbove_;
    double slide_ = 1.0;  // 0: below the window, 1: in place
    QPixmap beneath_;      // the page beneath, as shown
    QPixmap dimmed_;       // the same under the barrier in place
    QTimer refresh_;
    QElapsedTimer lastRefresh_;
    int changesInARow_ = 0;
    bool staleWhileCovered_ = false;
    bool showsLive_ = false;
    bool ownRepaint_ = false;
    bool watchingSync_ = false;
    bool paintedInSync_ = false;
};
