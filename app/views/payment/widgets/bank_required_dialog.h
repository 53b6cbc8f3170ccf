#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

// Tells the user that a bank must be added in the cash box before one can be chosen; its add-bank
// action closes it and opens the cash-box screen with the add-bank sheet.
class BankRequiredDialog {
public:
    BankRequiredDialog() = delete;
    // Completes when the dialog is closed (before the cash-box screen, when that opens, is closed).
    static QCoro::Task<void> show(QWidget *context);
    // Tests replace the opening of the cash-box screen.
    static std::function<void()> &openCashboxForTests();
};
