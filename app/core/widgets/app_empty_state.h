#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>

// The two painted illustrations of empty lists, each in a soft gradient frame 140 wide.
class AppEmptyIllustrations {
public:
    enum class Art { Inventory, Receipt };
    static QWidget *inventory(QWidget *parent = nullptr);
    static QWidget *receipt(QWidget *parent = nullptr);
    // Paints an art over a square (the painters behind the frames).
    static void paintArt(Art art, class QPainter &painter, const QRectF &square);
};

// A centred block for an empty list: an illustration (or an icon), a title, an optional message
// and an optional action button. Until the first download has settled, a screen-wide gate may
// stand in its place (firstSyncGate).
class AppEmptyState : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString icon;                 // an icon of the application's set, used without illustration
        QWidget *illustration = nullptr;
        QString title;
        QString message;
        QString actionLabel;
        QString actionIcon;
        std::function<void()> onAction;
        double iconSize = 64;
    };

    explicit AppEmptyState(Args args, QWidget *parent = nullptr);

    // Wraps the block's content in the first-sync gate when the shell has installed one: given the
    // content, it returns the widget shown in its place (the gate holding the content).
    using Gate = std::function<QWidget *(QWidget *content)>;
    static Gate &firstSyncGate();

private:
    Args args_;
};

// A placeholder card that shimmers while a list loads: an optional circle, two bars, small blocks.
class AppSkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit AppSkeletonCard(bool leadingCircle = true, int trailingBlocks = 1, QWidget *parent = nullptr);

    // The gradient stops of the shimmer at an animation value: v − 0.3, v, v + 0.3, each in 0..1.
    static std::array<double, 3> shimmerStops(double value);
    static int &periodMs();
    bool isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }
    double animationValue() const { return animation_->currentValue().toDouble(); }
    // The shapes in widget coordinates (circle first when shown), for painting and tests.
    QList<QRectF> shapes() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    bool leadingCircle_;
    int trailingBlocks_;
    QVariantAnimation *animation_;
};

// A column of skeleton cards (five wherever it is used).
class AppSkeletonList : public QWidget {
    Q_OBJECT
public:
    explicit AppSkeletonList(int count = 5, bool leadingCircle = true, int trailingBlocks = 1, QWidget *parent = nullptr);
};
