#pragma once

#include <QCoroTask>
#include <QWidget>

// The pharmacy's bank accounts with their balances (with todayOnly, only today's movements), in a
// dialog; completes when it closes.
QCoro::Task<void> showBankBalancesDialog(QWidget *context, bool todayOnly = false);
