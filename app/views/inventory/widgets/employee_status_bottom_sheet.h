#pragma once

#include "models/stocktaking/stocktaking_model.h"

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The readiness of a stocktaking's assigned employees: a row per assignment with its status and,
// where the rules allow, the button that moves it between pending and ready.
class EmployeeStatusBottomSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<StocktakingEmployeeModel> employees;
        std::optional<QString> currentEmployeeId;
        bool isApproved = false;
        bool canManage = false;
        std::function<void()> onMarkMyselfReady;
        std::function<void(const StocktakingEmployeeModel &, const QString &)> onSetStatus;
    };
    explicit EmployeeStatusBottomSheet(Inputs inputs, QWidget *parent = nullptr);
    // Rebuilt from new inputs (the callers follow the stored rows).
    void setInputs(Inputs inputs);

    struct RowAction {
        QString label;
        bool towardsReady = false;
        std::function<void()> action;
    };
    std::optional<RowAction> _rowAction(const StocktakingEmployeeModel &assignment) const;
    static bool _isReady(const QString &status);
    static QString _statusLabel(const QString &status);
    static QColor _statusColor(const QString &status);

private:
    void rebuild();
    QWidget *buildRow(const StocktakingEmployeeModel &assignment);

    Inputs inputs_;
    QWidget *content_ = nullptr;
    QVBoxLayout *column_ = nullptr;
};

class StocktakingDetailsController;

// Opens the readiness sheet of a stocktaking over its live details, following them while open;
// `manager` lets every row be changed.
QCoro::Task<void> showEmployeeStatusSheet(QWidget *context, StocktakingDetailsController *details, bool manager);
