/*
 * Fills a column with tiles in timed slices. fill() clears the old blocks and makes the first
 * slice at once; appendSlice() then books its own successor until count_ is reached.
 */
#include "core/widgets/sliced_tile_column.h"

#include "core/widgets/growing_column_layout.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

SlicedTileColumn::SlicedTileColumn(int spacing, QWidget *parent)
    : QWidget(parent), column_(new GrowingColumnLayout(this, spacing)), spacing_(spacing)
{
}

void SlicedTileColumn::fill(int count, MakeTile make, Slices slices)
{
    ++generation_;
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *block = item->widget()) {
            // Hidden at once but deleted later, so a fill() called from a tile's own handler does
            // not destroy that tile under it.
            block->hide();
            block->deleteLater();
        }
        delete item;
    }
    make_ = std::move(make);
    slices_ = slices;
    count_ = count;
    built_ = 0;
    appendSlice(generation_, slices_.first);
}

void SlicedTileColumn::appendSlice(int generation, int most)
{
    // fill() and stop() raise generation_, so a slice already booked under an older number ends
    // here.
    if (generation != generation_ || built_ >= count_)
        return;
    auto *block = new QWidget(this);
    block->hide();
    block->setObjectName(QStringLiteral("sliced_tile_block"));
    block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *tiles = new QVBoxLayout(block);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(spacing_);
    // At least one tile per slice, or a limit of 0 would book slices forever without progress.
    const int last = std::min(count_, built_ + std::max(1, most));
    QElapsedTimer spent;
    spent.start();
    const int first = built_;
    while (built_ < last && (built_ == first || spent.elapsed() < slices_.sliceMs)) {
        // A null tile adds nothing, but its index still counts as built.
        if (QWidget *tile = make_(built_, block))
            tiles->addWidget(tile);
        ++built_;
    }
    column_->addWidget(block);
    if (column_->count() > 1)
        block->setGeometry(column_->placeAtEnd(block));
    block->show();
    // a chain of posted calls would keep the event loop's timers and input waiting behind it
    if (built_ < count_)
        QTimer::singleShot(1, this, [this, generation] { appendSlice(generation, slices_.slice); });
}
