#pragma once

#include <QList>

#include <functional>
#include <optional>

// Which of a scan's matched lines to bring into view, and what must change for it.
template <typename Line>
struct ScanRevealDecision {
    std::optional<Line> target;
    bool switchStorage = false;
    bool clearEmployeeFilter = false;
    bool unreachable = false;
};

// A line already visible (passing both filters) needs nothing; otherwise the first line that some
// tab can show, preferring one that passes the employee filter; none of them: unreachable.
template <typename Line>
ScanRevealDecision<Line> decideScanReveal(const QList<Line> &matched,
                                          const std::function<bool(const Line &)> &passesStorageFilter,
                                          const std::function<bool(const Line &)> &passesEmployeeFilter,
                                          const std::function<bool(const Line &)> &canShowInTab)
{
    ScanRevealDecision<Line> decision;
    for (const Line &line : matched)
        if (passesStorageFilter(line) && passesEmployeeFilter(line))
            return decision;
    QList<Line> reachable;
    for (const Line &line : matched)
        if (canShowInTab(line))
            reachable << line;
    if (reachable.isEmpty()) {
        decision.unreachable = true;
        return decision;
    }
    const Line *target = &reachable.first();
    for (const Line &line : reachable)
        if (passesEmployeeFilter(line)) {
            target = &line;
            break;
        }
    decision.target = *target;
    decision.switchStorage = !passesStorageFilter(*target);
    decision.clearEmployeeFilter = !passesEmployeeFilter(*target);
    return decision;
}
