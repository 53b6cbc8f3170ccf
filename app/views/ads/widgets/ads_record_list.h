#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// A full list of the home feed: the title bar with its way back, the search by title and one card
// per record, built once; a search hides the cards that do not match. "No items found" when none
// shows. From 1200 the content is a centred column at most 720 wide.
class AdsRecordListPage : public QWidget {
    Q_OBJECT
public:
    AdsRecordListPage(const QString &title, const QString &searchHint, QWidget *parent = nullptr);

    // The titles of the cards shown now, in list order.
    QStringList lines() const;
    QLineEdit *searchField() const { return search_; }
    QWidget *content() const { return column_; }

    // Cards built so far (the rest follow in batches after the first paint, one batch per event-loop
    // turn, each short enough for the page to answer between them).
    int builtCount() const { return int(cards_.size()); }
    static int &batchSize();

protected:
    // The records' titles and the builder of the card of each; the first batch is built at once,
    // the others a batch per event-loop turn.
    void setRecords(QStringList titles, std::function<QWidget *(int index)> build);
    void resizeEvent(QResizeEvent *) override;

private:
    void applySearch();
    bool matches(int index, const QString &query) const;
    void buildMore(int count);
    void withListAway(const std::function<void()> &change);
    struct Block {
        QWidget *widget;
        int first, end; // the cards it holds
    };
    QList<Block> blocks_;
    std::function<QWidget *(int)> build_;
    QLineEdit *search_;
    QToolButton *clear_;
    QLabel *empty_;
    QWidget *column_;
    QWidget *listHost_;
    QWidget *scroll_;
    QVBoxLayout *list_;
    QList<QWidget *> cards_;
    QStringList titles_;
};

// The titles of feed records, in their order: what a list page searches.
template <typename Record>
QStringList recordTitles(const QList<Record> &records)
{
    QStringList out;
    for (const Record &r : records)
        out << r.title;
    return out;
}
