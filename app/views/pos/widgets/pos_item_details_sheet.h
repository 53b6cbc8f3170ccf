#pragma once

#include "models/pos/cart_row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The details of one cart line: its visible cells (never the "__" ones) and the column chooser.
class ItemDetailsSheet : public QWidget {
    Q_OBJECT
public:
    // In a bottom sheet the drag handle heads it and its list scrolls with the sheet.
    ItemDetailsSheet(CartRow row, QList<QString> visibleColumns, QList<QString> columnOptions,
                     std::function<void(const QList<QString> &)> onColumnsChanged, bool inSheet = false,
                     QWidget *parent = nullptr);
    // Opens it over the context's window: a dialog on desktop, otherwise a bottom sheet opening at
    // 55 % of the height and dragged between 35 % and 90 %.
    static void show(QWidget *context, CartRow row, QList<QString> visibleColumns, QList<QString> columnOptions,
                     std::function<void(const QList<QString> &)> onColumnsChanged);
    QStringList listedLabels() const;
    void setSelected(const QList<QString> &selected);

private:
    void _content();
    QString _val(const QString &label) const;
    CartRow row_;
    QList<QString> _selected;
    std::function<void(const QList<QString> &)> onColumnsChanged_;
    QVBoxLayout *list_ = nullptr;
};
