#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class LazyCardColumn;
class QLabel;
class QLineEdit;
class QToolButton;

// A full list of the home feed: the title bar with its way back, the search by title and one card
// per record, built once; a search shows the cards that match, of which only those in view stand as
// shown widgets. "No items found" when none matches. From 1200 the content is a centred column at
// most 720 wide.
class AdsRecordListPage : public QWidget {
    Q_OBJECT
public:
    AdsRecordListPage(const QString &title, const QString &searchHint, QWidget *parent = nullptr);

    // The titles of the cards shown now, in list order.
    QStringList lines() const;
    QLineEdit *searchField() const { return search_; }
    QWidget *content() const { return column_; }

    // Cards built so far (the first batch at once, the rest a few per event-loop turn after the first
    // paint, each turn short enough for the page to answer between them).
    int builtCount() const;
    static int &batchSize();
    LazyCardColumn *list() const { return list_; }

protected:
    // The records' titles and the builder of the card of each; the first batch is built at once,
    // the others a few per event-loop turn.
    void setRecords(QStringList titles, std::function<QWidget *(int index)> build);
    void resizeEvent(QResizeEvent *) override;

private:
    void applySearch();
    bool matches(int index, const QString &query) const;
    QLineEdit *search_;
    QToolButton *clear_;
    QLabel *empty_;
    QWidget *column_;
    LazyCardColumn *list_;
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
