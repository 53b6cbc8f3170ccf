#pragma once

#include "core/utils/observable.h"

// Application-wide change signal for money figures: sales, refunds and payment batches raise it; the
// point-of-sale summary and the invoice history listen and reload.
class FinancialSummaryBus {
public:
    static Observable<int> &tick();
    static void notifyChanged();
};
