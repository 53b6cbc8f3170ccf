#include "core/widgets/paged_card_list.h"

#include <QScrollBar>
#include <QVBoxLayout>

PagedCardList::PagedCardList(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *inner = new QWidget(this);
    cards_ = new QVBoxLayout(inner);
    cards_->setSpacing(8);
    cards_->addStretch();
    setWidget(inner);
}

bool PagedCardList::nearEnd(int pixels) const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum() - pixels;
}

void PagedCardList::clearCards()
{
    while (cards_->count() > 1) {
        QLayoutItem *item = cards_->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    loading_ = nullptr;
    shown_.clear();
}

void PagedCardList::showCards(const QStringList &keys, const Builder &build, QWidget *loadingRow)
{
    bool appendOnly = !shown_.isEmpty() && keys.size() >= shown_.size();
    for (int i = 0; appendOnly && i < shown_.size(); ++i)
        appendOnly = keys.at(i) == shown_.at(i);
    if (!appendOnly)
        clearCards();
    if (loading_) {
        cards_->removeWidget(loading_);
        loading_->deleteLater();
        loading_ = nullptr;
    }
    QWidget *inner = widget();
    for (int i = int(shown_.size()); i < keys.size(); ++i)
        if (QWidget *card = build(i, inner))
            cards_->insertWidget(cards_->count() - 1, card);
    shown_ = keys;
    if (loadingRow) {
        loadingRow->setParent(inner);
        loading_ = loadingRow;
        cards_->insertWidget(cards_->count() - 1, loadingRow);
    }
}
