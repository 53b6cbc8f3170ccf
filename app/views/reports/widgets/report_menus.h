#pragma once

#include "views/reports/widgets/report_card_data.h"
#include "views/reports/widgets/report_styles.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class ObservableBase;
class QCheckBox;
class QMenu;

// The square sort button of report headers over the texts of its orders: red with a red dot while
// the current order is not the first; its menu marks the current order with a check and bold text,
// and every choice (the current one too) is reported by its index.
class ReportSortMenuButtonBase : public ReportActionSquare {
    Q_OBJECT
public:
    ReportSortMenuButtonBase(QStringList labels, int current, std::function<void(int)> onSelectedIndex, QWidget *parent = nullptr);
    bool isChanged() const { return current_ != 0; }
    int current() const { return current_; }
    QMenu *sortMenu() const { return menu_; }
    void openMenu();
    void choose(int index);

private:
    QStringList labels_;
    int current_;
    std::function<void(int)> onSelectedIndex_;
    QMenu *menu_ = nullptr;
};

// The sort button over a screen's own order type: the first of the options is the default order.
template <typename Order>
class ReportSortMenuButton : public ReportSortMenuButtonBase {
public:
    ReportSortMenuButton(QList<Order> options, const Order &current, std::function<QString(const Order &)> labelOf,
                         std::function<void(const Order &)> onSelected, QWidget *parent = nullptr)
        : ReportSortMenuButtonBase(labelsOf(options, labelOf), int(std::max<qsizetype>(0, options.indexOf(current))),
                                   [options, onSelected](int i) {
                                       if (onSelected && i >= 0 && i < options.size())
                                           onSelected(options.at(i));
                                   },
                                   parent)
    {
    }

private:
    static QStringList labelsOf(const QList<Order> &options, const std::function<QString(const Order &)> &labelOf)
    {
        QStringList out;
        for (const Order &o : options)
            out << (labelOf ? labelOf(o) : QString());
        return out;
    }
};

// The square filter button of report headers: red with a red dot while any option is on. Its menu
// holds one tick box per option and stays open while they are ticked; the boxes and the button
// follow the observables the options read.
class ReportFilterMenuButton : public ReportActionSquare {
    Q_OBJECT
public:
    explicit ReportFilterMenuButton(QList<ReportFilterOption> options, QList<ObservableBase *> watched = {}, QWidget *parent = nullptr);
    bool isActive() const;
    QMenu *filterMenu() const { return menu_; }
    QCheckBox *box(int index) const { return boxes_.value(index); }
    void openMenu();
    // Reads every option again: the boxes and the button's state.
    void refresh();

private:
    QList<ReportFilterOption> options_;
    QMenu *menu_ = nullptr;
    QList<QCheckBox *> boxes_;
};

// The title row of a report section with its actions at the end: at least 60 px high when there are
// actions, 12 px below it.
class ReportSectionHeader : public QWidget {
    Q_OBJECT
public:
    ReportSectionHeader(QString title, QList<QWidget *> actions = {}, double bottomSpacing = 12, double minHeight = 60,
                        QWidget *parent = nullptr);
};
