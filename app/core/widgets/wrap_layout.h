#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in reading order, line after line, starting a new line when the next item
// does not fit; spacing across and down are set apart. Height follows width.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacingAcross = 6, int spacingDown = 6);
    ~WrapLayout() override;

    void setAlignmentOfLines(Qt::Alignment alignment) { lineAlignment_ = alignment; }

    void addItem(QLayoutItem *item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> items_;
    int across_;
    int down_;
    Qt::Alignment lineAlignment_ = Qt::AlignLeading;
};
