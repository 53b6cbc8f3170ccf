#pragma once

#include <QScrollArea>
#include <QStringList>

#include <functional>

class QVBoxLayout;

// The scrolling column of cards of a list that grows page by page. Each card has a key: keys that
// extend the shown ones only append the new cards, any other change builds them all again. While a
// further page loads, a small loading row closes the list.
class PagedCardList : public QScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(int index, QWidget *parent)>;
    explicit PagedCardList(QWidget *parent = nullptr);

    // Shows the cards of these keys; `build` makes the card of a position when it is not shown yet.
    void showCards(const QStringList &keys, const Builder &build, QWidget *loadingRow = nullptr);
    // The next showCards builds every card again.
    void reset() { shown_.clear(); }
    // Within this many pixels of the end.
    bool nearEnd(int pixels = 200) const;
    QWidget *loadingRow() const { return loading_; }

private:
    void clearCards();

    QVBoxLayout *cards_;
    QStringList shown_;
    QWidget *loading_ = nullptr;
};
