#pragma once

#include "controllers/reports/report_data_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// What the period reports of the sales (sales by hour, top selling items) share: the preset key
// ("allTime", "today", "thisWeek", "thisMonth" or "custom") and the chosen days, the right to see
// sales reports (read at every load), and the newest-load rule.
class SalesPeriodReportController : public ReportDataController {
    Q_OBJECT
public:
    using Dates = std::optional<QDate>;
    using Range = std::pair<Dates, Dates>;

    explicit SalesPeriodReportController(QObject *parent = nullptr);

    Observable<QString> presetKey{QStringLiteral("allTime")};
    Observable<Dates> fromDate;
    Observable<Dates> toDate;

    // The days of a preset on now's calendar day: "today" that day, "thisWeek" from the last Saturday
    // (the day itself on a Saturday), "thisMonth" from the 1st; any other key no days.
    static Range presetRange(const QString &key, const QDateTime &now);

    void onInit() override;
    QCoro::Task<void> load();
    // The preset's days from the application clock's today, then a load.
    QCoro::Task<void> applyPreset(QString key);
    QCoro::Task<void> applyCustomRange(Dates from, Dates to);
    QCoro::Task<void> resetPeriod();

protected:
    virtual QCoro::Task<void> _fetch() = 0;

    // One load of the chosen days: the answer is stored only while its load is the newest; a
    // failure empties the data and keeps its text.
    template <typename T>
    QCoro::Task<void> _loadWith(std::function<QCoro::Task<T>(Dates, Dates)> fetch, std::function<void(const T &)> store)
    {
        const std::optional<int> generation = _beginLoad();
        if (!generation)
            co_return;
        QPointer<SalesPeriodReportController> self(this);
        auto running = fetch(fromDate.get(), toDate.get());
        const Outcome<T> outcome = co_await attempt(std::move(running));
        if (!self || !_isCurrent(*generation))
            co_return;
        if (outcome.value)
            store(*outcome.value);
        else
            _clearData();
        _endLoad(outcome.error);
    }
};
