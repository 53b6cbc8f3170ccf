#pragma once

#include "models/money/expense_model.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// One expense read-only: name and type, total with its daily amount and day count, receipt, dates,
// recorder and description; optional edit and delete actions handed back to the opener.
class ExpenseDetailsBottomSheet : public QWidget {
    Q_OBJECT
public:
    ExpenseDetailsBottomSheet(ExpenseModel expense, std::function<void()> onEdit, std::function<void()> onDelete,
                              QWidget *parent = nullptr);
    // A dialog of at most 600 × 700 on desktop windows, a bottom sheet otherwise; returns once shown.
    static void show(QWidget *context, ExpenseModel expense, std::function<void()> onEdit = {}, std::function<void()> onDelete = {});

    int _dayCount() const;

private:
    QWidget *_buildHeader();
    QWidget *_buildAmountCard();
    QWidget *_buildExpenseImage();
    QWidget *_buildDetailsSection();
    QWidget *_buildDescriptionSection();
    QWidget *_buildSection(const QString &name, const QString &icon, const QString &title, QWidget *content);
    void _buildDetailRow(QVBoxLayout *rows, const QString &name, const QString &label, const QString &value);

    ExpenseModel expense_;
    std::function<void()> onEdit_;
    std::function<void()> onDelete_;
};
