#pragma once

#include "core/utils/observable.h"
#include "models/reports/current_item_report_model.h"

#include <QList>
#include <QTimer>

#include <algorithm>
#include <functional>

// The stock-level chips of an item report: the chosen filters, and one re-filtering 200 ms after the
// last tap (taps within the pause re-filter once).
class StockChipFilter {
public:
    static constexpr int kDebounceMs = 200;

    explicit StockChipFilter(std::function<void()> settled) : settled_(std::move(settled))
    {
        timer_.setSingleShot(true);
        timer_.setInterval(kDebounceMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { settled_(); });
    }

    Observable<QList<StockLevelFilter>> selected;

    void toggle(StockLevelFilter filter, bool on)
    {
        QList<StockLevelFilter> chosen = selected.get();
        chosen.removeAll(filter);
        if (on)
            chosen.append(filter);
        selected.set(chosen);
        timer_.start();
    }
    void clear() { selected.set({}); }
    void cancel() { timer_.stop(); }
    bool isPending() const { return timer_.isActive(); }

    // The page index held between the first and the last page of count rows (0 for none).
    static int clampedPage(int page, qsizetype count) { return count <= 0 ? 0 : std::clamp(page, 0, int(count) - 1); }

private:
    std::function<void()> settled_;
    QTimer timer_;
};
