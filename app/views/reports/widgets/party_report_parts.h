#pragma once

#include "core/widgets/period_filter_dialog.h"
#include "models/reports/party_date_range.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// What the supplier, customer and employee reports share beside the kit: the bar chart of named
// parties and the two-period dialog over their ranges.

// A bar's title: the name itself up to 8 characters, else its first 8 and "…".
QString partyBarTitle(const QString &name);
// One page of the groups titled with the whole names (also their hover texts), scrolling sideways
// above six groups; the caller sets the axis.
CustomBarChart::Args partyBarChartArgs(QList<BarChartGroupData> groups, const QStringList &names);

// The period dialog with the first range's days (none for all time) and the second range's when set;
// a reset runs reset, any other answer apply, while the screen is still shown. A dismissed dialog
// does nothing.
QCoro::Task<void> openPartyPeriodDialog(QPointer<QWidget> screen, PartyDateRange first, std::optional<PartyDateRange> second,
                                        std::function<QCoro::Task<void>()> reset,
                                        std::function<QCoro::Task<void>(PeriodFilterResult)> apply);

// The same over a report controller's resetPeriods and applyPeriods, while the controller lives.
template <typename Controller>
QCoro::Task<void> openPartyPeriodDialogOf(QPointer<QWidget> screen, QPointer<Controller> c, PartyDateRange first,
                                          std::optional<PartyDateRange> second)
{
    const std::function<QCoro::Task<void>()> reset = [c]() -> QCoro::Task<void> {
        if (c)
            co_await c->resetPeriods();
    };
    const std::function<QCoro::Task<void>(PeriodFilterResult)> apply = [c](PeriodFilterResult r) -> QCoro::Task<void> {
        if (c)
            co_await c->applyPeriods(r.from, r.to, r.secondFrom, r.secondTo);
    };
    co_await openPartyPeriodDialog(screen, first, second, reset, apply);
}
