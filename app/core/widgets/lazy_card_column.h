#pragma once

#include <QList>
#include <QScrollArea>

#include <functional>
#include <vector>

// A scrolled column of cards of their own heights where only the cards in view (and one beyond each
// edge) are shown and laid out: a long list shows, filters and scrolls at the cost of the few cards
// on screen. Cards are built when first needed, and the others a few per event-loop turn after
// (each built once and kept), so the column's height becomes exact; until a card is measured its
// height is taken as the mean of the cards measured.
class LazyCardColumn : public QScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(int index)>;
    LazyCardColumn(QMargins margins, int spacing, QWidget *parent = nullptr);

    // The cards' count and builder; all of them shown in order, the first `ready` built at once.
    void setSource(int count, Builder build, int ready);
    // The cards shown, in order (indices into the source); the scroll position is kept where it can be.
    void setShown(QList<int> indices);
    const QList<int> &shown() const { return shown_; }

    int builtCount() const { return built_; }
    // The card of the index when built.
    QWidget *cardAt(int index) const { return index >= 0 && index < int(cards_.size()) ? cards_.at(index) : nullptr; }
    // Where the card of the index stands in the column's content (empty when it is not shown).
    QRect cardRect(int index) const;
    // Scrolls so that the card of the index starts at the top of the view.
    void scrollToCard(int index);
    // Milliseconds of building per event-loop turn after the first cards.
    static int &buildSliceMs();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *card(int index);
    int heightOf(int index) const;
    int measure(int index);
    int cardWidth() const;
    // The tops of the shown cards again; with keepAnchor the card at the top of the view keeps its place on screen.
    void relayout(bool keepAnchor);
    void retop(bool keepAnchor);
    void place();
    void buildMore();

    QWidget *content_;
    QMargins margins_;
    int spacing_;
    Builder build_;
    std::vector<QWidget *> cards_;
    std::vector<int> heights_;      // -1 while not measured at measuredWidth_
    std::vector<int> measuredAt_;   // the width each height was measured at
    long long measuredSum_ = 0;
    int measuredCount_ = 0;
    int built_ = 0;
    QList<int> shown_;
    std::vector<int> tops_;         // the top of each shown card, then the end of the last
    QList<QWidget *> placed_;
    bool placing_ = false;
    bool buildQueued_ = false;
};
