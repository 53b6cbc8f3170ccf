/*
 * Declares a segmented bar and the segment it is made of. The bar holds the entries, the selected
 * index and the callback, and creates its segments from them; a segment keeps its own copy of its
 * arguments and works out its size and colours from these. Selection goes one way, from the bar to
 * freshly built segments.
 */
#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

// A tab entry with a title.
struct MovementEntity {
    QString title;
};

// One segment of a segmented bar.
class TabItem : public AppTappable {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    struct Args {
        QString title;
        bool isSelected = false;
        Callback onTap;
        QColor selectedColor;            // invalid: the selected-tab decoration
        std::optional<bool> contrast;    // selected text in the card colour
        // Drops the selected tab's vertical inset on the desktop only; elsewhere the inset stays
        // at 2.
        bool flat = false;
    };
    explicit TabItem(Args args, QWidget *parent = nullptr);

    bool isSelected() const { return args_.isSelected; }
    QString title() const { return args_.title; }
    void setTitle(const QString &title);
    int selectedMargin() const;
    QColor textColor() const;
    QFont textFont() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int horizontalPadding() const;
    Args args_;
};

// A segmented bar of tabs; a tap reports the tab's index.
class CustomTabsWidget : public QWidget {
    Q_OBJECT
public:
    CustomTabsWidget(int selectedIndex, std::function<void(int)> onTap, QList<MovementEntity> tabs, QWidget *parent = nullptr);
    // Does nothing for the index already selected, and does not call the tap callback.
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    QList<TabItem *> items() const { return items_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    void applyWidthClass();

    // Compared with each position in turn, so a value outside the list, such as -1, highlights no
    // tab.
    int selected_;
    std::function<void(int)> onTap_;
    QList<MovementEntity> tabs_;
    // Replaced on a change of selection, so pointers from items() should not be kept across one.
    QList<TabItem *> items_;
    QHBoxLayout *row_;
    // The width class last applied, which resizeEvent compares with the current one.
    bool desktop_ = false;
};
