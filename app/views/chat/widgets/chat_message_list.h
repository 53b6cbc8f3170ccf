#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

// A list that runs from the bottom up: offset 0 is its newest end at the bottom, item 0 the lowest.
// Only the items on screen exist as widgets; they are built by the factory when they come into view
// and dropped when they leave it. Heights of items never built are estimated until they are.
class ChatMessageList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(int index, QWidget *parent)>;
    using KeyOf = std::function<QString(int index)>;

    explicit ChatMessageList(QWidget *parent = nullptr);

    // New content: every item widget is built again as it comes into view.
    void setItems(int count, KeyOf keyOf, Factory factory);
    void setPadding(int sides, int topAndBottom);
    int count() const { return count_; }

    // The distance from the newest end, in logical pixels.
    int offset() const;
    void setOffset(int offset);
    // Moves to the newest end over the given time with an ease-out curve.
    void animateToNewest(int ms = 300);
    // The item widgets that exist now, by index.
    QList<QWidget *> liveItems() const;
    QWidget *itemWidget(int index) const;
    // How many item widgets were built since the list was made.
    int builtCount() const { return built_; }

    static int estimatedHeight() { return 76; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    void relayout();
    int heightOf(int index) const;
    void syncScrollBar(int total);

    int count_ = 0;
    KeyOf keyOf_;
    Factory factory_;
    int sides_ = 0;
    int topBottom_ = 16;
    int offset_ = 0;
    int measuredWidth_ = -1;
    int built_ = 0;
    bool laying_ = false;
    bool syncing_ = false;
    QHash<QString, int> heights_;
    QHash<int, QPointer<QWidget>> live_;
    QVariantAnimation *scroll_ = nullptr;
};
