#pragma once

#include <QFont>

#include "views/reports/widgets/report_card_data.h"

#include "core/utils/coalesced_call.h"
#include "core/widgets/app_tappable.h"

#include <QFuture>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The cards of a report with a search box, 30 at a time: more are added as the page scrolls to
// within 64 px of its end (at most one page per delay) or when the footer is tapped. A search text
// resets the shown count to 30; the clear button keeps it. The cards are made ten per turn of the
// event loop: a page of thirty invoices with their lines never holds the screen in one go.
class ReportCardList : public QWidget {
    Q_OBJECT
public:
    // The cards of a list of many rows, made when asked for: how many there are and the card of one
    // of them. The list makes the cards it shows, and every card's searched text once, at the
    // first search.
    struct CardSource {
        int count = 0;
        std::function<ReportCardData(int)> card;
    };
    struct Args {
        QList<ReportCardData> items;
        std::optional<CardSource> source;     // in place of items when set
        QWidget *header = nullptr;            // the report header, owned by the list
        std::optional<QString> emptyMessage;  // none: "No items found"
        QWidget *totalBar = nullptr;          // shown between the search box and the header
        QStringList selectedColumns;          // empty: all
    };
    static constexpr int kPage = 30;
    static constexpr int kCardsPerTurn = 10;
    explicit ReportCardList(Args args, int loadDelayMs = 350, QWidget *parent = nullptr);
    ~ReportCardList() override;

    // New data from the screen: the query and the shown count stay.
    void setArgs(Args args);
    const Args &args() const { return args_; }

    // The cards matching the query, in the order of the items.
    static QList<int> matching(const QList<ReportCardData> &items, const QString &query);
    // The same over the cards' searched texts as haystack gives them.
    static QList<int> matching(const QList<QString> &haystacks, const QString &query);
    static QString haystack(const ReportCardData &card);
    // A card field's label ("Quantity: ") as its slot shows it: whole wherever the slot holds it at
    // the font's true width, cut with "…" only where the slot is narrower than that.
    static QString shownFieldLabel(const QString &label, const QFont &font, int slotWidth);
    static QList<QString> haystacksOf(const QList<ReportCardData> &items);
    // The list's own match of a query (what a keystroke runs).
    QList<int> matchQuery(const QString &query) const;
    const QList<int> &matches() const { return matches_; }
    int shownCount() const { return shown_; }
    int builtCards() const { return int(cards_.size()); }
    QString query() const { return query_; }
    // A page asked for is being added (or about to be).
    bool loadPending() const { return pending_; }
    // Cards of the shown count are still to be made, on the next turns.
    bool filling() const;
    QLineEdit *searchBox() const { return search_; }
    QAbstractScrollArea *followedScrollArea() const { return scroll_; }
    // Asks for the next page as the scroll position or the footer does.
    void requestMore();
    // Opens what a tap on the card of this item opens.
    void tapItem(int itemIndex);
    // The detail rows of a card for a column choice: all of them when the choice is empty or names
    // none of their labels.
    static QList<ReportTextMap> detailRows(const ReportCardData &card, const QStringList &selectedColumns);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int itemCount() const;
    ReportCardData cardAt(int itemIndex) const;
    // The searched texts of every card, made at the first search of the data.
    const QList<QString> &haystacks() const;
    void follow();
    void onScrolled();
    void onTimer();
    void rebuildAll();
    // The card at position k shows the item (made again only when it cannot be filled anew).
    void showItemIn(int k, int item);
    void removeLastCard();
    void appendCards();
    void fillOn();
    void refreshCountAndFooter();

    Args args_;
    QString query_;
    int shown_ = kPage;
    bool pending_ = false;
    bool clearing_ = false;
    QList<int> matches_;
    mutable QList<QString> haystacks_;
    mutable bool haystacksMade_ = false;
    QPointer<QAbstractScrollArea> scroll_;
    QMetaObject::Connection scrollConnection_;
    QTimer timer_;
    QLineEdit *search_ = nullptr;
    QToolButton *clear_ = nullptr;
    QVBoxLayout *slots_ = nullptr;   // total bar and header
    QLabel *count_ = nullptr;
    QWidget *cardsBox_ = nullptr;
    QLayout *cardsColumn_ = nullptr;
    QList<QWidget *> cards_;
    QList<int> cardItems_;    // the item each card shows; -1 once new data came
    mutable QFuture<QList<QString>> haystacksComing_;
    QList<QWidget *> pages_;  // the cards in groups as they were added, each group one widget
    QWidget *footer_ = nullptr;
    QWidget *empty_ = nullptr;
    CoalescedCall fillLater_{this, [this] { fillOn(); }};
    QPointer<QWidget> header_;
    QPointer<QWidget> totalBar_;
};

// One card of the list: an accent stripe, the avatar with the title's initial, the title and
// subtitle, a chevron and the fields; or the card builder's content.
class _ReportCard : public AppTappable {
    Q_OBJECT
public:
    _ReportCard(const ReportCardData &data, std::function<void()> onTap, QWidget *parent = nullptr);
    // Shows another card's data in place (as a card made of them would show them); false for a card
    // drawn by a builder, which is made again instead.
    bool rebind(const ReportCardData &data, std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void fill(const ReportCardData &data);

    std::optional<QColor> accent_;
    bool ownContent_ = false; // the builder's content
    QVBoxLayout *column_ = nullptr;
    QWidget *badge_ = nullptr;
    QWidget *title_ = nullptr;
    QWidget *subtitle_ = nullptr;
    QWidget *fields_ = nullptr;
};

// The detail view of one card: a dialog on desktop, a draggable bottom sheet otherwise, listing
// every label and value.
class ReportDetailBottomSheet {
public:
    ReportDetailBottomSheet() = delete;
    static void show(QWidget *context, const QList<ReportTextMap> &rows, const QString &title);
    // The panel itself (what the dialog or sheet holds).
    static QWidget *buildPanel(const QList<ReportTextMap> &rows, const QString &title, bool inSheet);
};

// The scrolling body of a report page: the content in a vertical scroll view with an always
// visible scrollbar and 24 px below the content.
class ReportScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportScrollView(QWidget *content, QWidget *parent = nullptr);
};
