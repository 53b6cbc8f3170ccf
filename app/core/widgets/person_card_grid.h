#pragma once

#include "core/widgets/painted_card_grid.h"
#include "core/widgets/person_card.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// The person cards of a long list painted by one widget, one to a row, each as the widget card
// draws it (PersonCard): the initial in a circle, the name with the nickname in brackets, the phone
// and e-mail (one line on desktop windows, two lines elsewhere), then at the end the balance pill,
// the round marks and a chevron (unless the card leaves it out). A balance still loading shows "…" and the card is painted again
// when it arrives. A tap on a card gives its index.
class PersonCardGrid : public PaintedCardGrid {
    Q_OBJECT
public:
    struct Mark {
        QString text;
        QColor background;
    };
    struct Card {
        QString name;
        std::optional<QString> phone;
        std::optional<QString> secondPhone;
        std::optional<QString> nickname;
        std::optional<QString> email;
        // No pill when null.
        PersonBalancePill::PendingBalance balance;
        QList<Mark> marks;
        // The chevron closing the end group; a card that stands for the widget card with a pill has none.
        bool chevron = true;
    };
    // Where the parts of one card stand, in the grid's coordinates (empty rects for parts it lacks).
    struct Parts {
        QRect box;
        QRect initial;
        QRect name;
        QRect nickname;
        QRect phone;
        QRect email;
        QRect pill;
        QList<QRect> marks;
        QRect chevron;
    };

    explicit PersonCardGrid(std::function<void(int index)> onTap, QWidget *parent = nullptr);

    void setCards(QList<Card> cards, const QString &currency);
    int count() const override { return int(cards_.size()); }
    const Card &cardAt(int index) const { return cards_.at(index); }
    int cardHeight() const override { return cardHeight_; }
    bool isDesktopLayout() const { return desktop_; }
    Parts partsOf(int index) const;
    // The pill's text as painted ("…" while loading).
    QString balanceText(int index) const;
    // The name as painted: cut with an ellipsis where the card has no room for all of it.
    QString shownName(int index) const;

    static constexpr int kGap = 8;
    static constexpr int kMarkSize = 28;

protected:
    void paintCard(QPainter &p, const QRect &r, int index) const override;
    void tapCard(int index) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followWindowWidth();
    // The cards of the balance that just arrived (the sender) painted again.
    void repaintArrivedBalance();
    void measure();
    // The parts of a card at r, laid out from the start side and mirrored in right-to-left.
    Parts layOut(const QRect &r, const Card &card) const;
    const QPixmap &icon(const QString &name, int size) const;

    std::function<void(int)> onTap_;
    QList<Card> cards_;
    QString currency_;
    bool desktop_ = true;
    int cardHeight_ = 0;
    mutable QHash<QString, QPixmap> icons_;
};
