#pragma once

#include "models/customers/customer_model.h"

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

#include <optional>

// The form that creates a customer of the selected pharmacy, always inside a dialog. Its opener
// awaits a NewCustomerResult, or nothing when the dialog was closed.
class AddCustomerScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddCustomerScreen(QWidget *parent = nullptr);

    // Opens the form in a dialog at most 600 wide and 90 % of the window high.
    static QCoro::Task<std::optional<NewCustomerResult>> open(QWidget *context);
};
