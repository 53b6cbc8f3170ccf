#include "views/reports/widgets/party_report_parts.h"

QString partyBarTitle(const QString &name)
{
    return name.size() <= 8 ? name : name.left(8) + QStringLiteral("…");
}

CustomBarChart::Args partyBarChartArgs(QList<BarChartGroupData> groups, const QStringList &names)
{
    CustomBarChart::Args a;
    a.scrollable = groups.size() > 6;
    a.pages = {groups};
    // The whole names: the chart wraps them in their slots and cuts only what does not fit there, and
    // every title shows its whole name when hovered. Cut to their first 8 characters, the demo's
    // "Customer 1" … "Customer 10" all read "Customer…".
    a.titles = names;
    a.titleTooltips = names;
    a.showArrow = false;
    return a;
}

QCoro::Task<void> openPartyPeriodDialog(QPointer<QWidget> screen, PartyDateRange first, std::optional<PartyDateRange> second,
                                        std::function<QCoro::Task<void>()> reset,
                                        std::function<QCoro::Task<void>(PeriodFilterResult)> apply)
{
    if (!screen)
        co_return;
    std::optional<QDateTime> from, to, secondFrom, secondTo;
    if (!first.isAllTime()) {
        from = first.start;
        to = first.end;
    }
    if (second) {
        secondFrom = second->start;
        secondTo = second->end;
    }
    const std::optional<PeriodFilterResult> result = co_await showPeriodFilterDialog(screen, from, to, true, secondFrom, secondTo);
    // An answer that comes after the screen closed is dropped.
    if (!screen || !result)
        co_return;
    if (result->reset)
        co_await reset();
    else
        co_await apply(*result);
}
