#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CustomNumberWidget;
class QHBoxLayout;
class QPropertyAnimation;
class QScrollArea;

// The strip of numbered tabs over screens that keep several documents open, with a "+" chip
// while more may be opened; the active chip is kept scrolled into view.
class ListViewNumbers : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QColor color;                    // invalid: the chip's own blue
        int count = 0;
        std::optional<int> activeIndex;  // none: the strip keeps its own
        std::function<void(int)> onTabTapped;
        QList<bool> tabsWithData;
        std::function<void()> onAdd;
        bool canAdd = false;
    };

    explicit ListViewNumbers(Args args, QWidget *parent = nullptr);
    // New parameters; a changed active index or count scrolls the active chip into view, animated.
    void setArgs(Args args);
    const Args &args() const { return args_; }

    int activeIndex() const { return args_.activeIndex.value_or(ownIndex_); }
    CustomNumberWidget *chip(int index) const;
    CustomNumberWidget *addChip() const { return addChip_; }
    QScrollArea *scrollArea() const { return scroll_; }
    bool isScrollAnimating() const;
    static int &revealDurationMs();

    void _onTap(int index);
    void _revealActiveTab(bool animate);

protected:
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The strip is as tall as its chips plus the scroll bar while that shows, so the bar never covers them.
    void _fitHeight();
    void rebuild();
    void revealActiveTabAfterFrame(bool animate);

    Args args_;
    int ownIndex_ = 0;
    bool shownOnce_ = false;
    bool desktop_ = false;
    QHBoxLayout *outer_ = nullptr;
    QScrollArea *scroll_;
    QWidget *row_ = nullptr;
    QHBoxLayout *rowLayout_ = nullptr;
    QList<CustomNumberWidget *> chips_;  // kept per index across rebuilds
    CustomNumberWidget *addChip_ = nullptr;
    QPropertyAnimation *scrollAnimation_ = nullptr;
};
