#pragma once

// A customer's credit limit against the balance after an invoice: limit (0 when none), current
// balance (positive when the customer owes) and the invoice's part that goes on the account.
struct CustomerCreditLimit {
    double limit = 0;
    double balance = 0;
    double unpaid = 0;

    // The limit is passed when there is one, something is left unpaid and the balance afterwards
    // lies more than the money tolerance above the limit.
    bool exceeded() const { return limit > 0.005 && unpaid > 0.005 && balance + unpaid > limit + 0.005; }
    double overBy() const { return balance + unpaid - limit; }
};
