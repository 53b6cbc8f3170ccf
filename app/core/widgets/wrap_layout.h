#pragma once

#include "core/widgets/item_list_layout.h"

// Lays its items out in reading order, line after line, starting a new line when the next item
// does not fit; spacing across and down are set apart. Height follows width.
class WrapLayout : public ItemListLayout {
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacingAcross = 6, int spacingDown = 6);

    void setAlignmentOfLines(Qt::Alignment alignment) { lineAlignment_ = alignment; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int across_;
    int down_;
    Qt::Alignment lineAlignment_ = Qt::AlignLeading;
};
