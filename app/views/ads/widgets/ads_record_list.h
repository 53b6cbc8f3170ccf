#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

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

protected:
    void addCard(QWidget *card, const QString &title);
    void resizeEvent(QResizeEvent *) override;

private:
    void applySearch();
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
