#pragma once

#include <QList>
#include <QString>

// The two ways a screen counts what the customers owe, each the figure of its own screens:
// - netOfEveryCustomer: the net of every customer's balance, the walk-in customer in and a customer
//   in credit lowering it (the balance sheet and the cashbox's credit sales, an asset of the books);
// - owedWithoutWalkIn: what each customer who owes owes, the walk-in customer left out (the customer
//   report and zakat: a credit of one customer pays no other's debt).
enum class ReceivablesCount { netOfEveryCustomer, owedWithoutWalkIn };

// One customer's balance (debits less credits) as the screens read it.
struct CustomerBalance {
    double balance = 0;
    bool walkIn = false;
};

namespace Receivables {
// The customers' total counted the given way (the net is floored at nought, as an asset).
double total(const QList<CustomerBalance> &balances, ReceivablesCount count);
// The words under or beside the figure that name what it counts, in the active language.
QString note(ReceivablesCount count);
} // namespace Receivables
