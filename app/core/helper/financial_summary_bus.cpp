/*
 * Signals a change by adding one to a single shared counter.
 */
#include "core/helper/financial_summary_bus.h"

Observable<int> &FinancialSummaryBus::tick()
{
    static Observable<int> instance(0);
    return instance;
}

void FinancialSummaryBus::notifyChanged()
{
    tick().set(tick().get() + 1);
}
