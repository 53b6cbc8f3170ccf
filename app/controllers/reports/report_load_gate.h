#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// What a report controller needs to keep only its newest load and to stay quiet on failure: load
// generations (a load started later wins; an older answer neither sets values nor ends the loading
// flag), the right to see the report (read at every load), and a load's value or failure text.
class ReportLoadGate {
public:
    explicit ReportLoadGate(std::function<bool()> allowed) : canView(std::move(allowed)) {}

    // Whether the signed-in user or the terminal operator may see the report.
    std::function<bool()> canView;

    // A new generation; none when the report may not be seen (the caller runs no query).
    std::optional<int> begin()
    {
        const int generation = ++generation_;
        if (!canView || !canView())
            return std::nullopt;
        return generation;
    }
    bool isCurrent(int generation) const { return generation == generation_; }

    template <typename T>
    struct Outcome {
        std::optional<T> value;
        QString error;
    };
    template <typename T>
    static QCoro::Task<Outcome<T>> attempt(QCoro::Task<T> task)
    {
        Outcome<T> outcome;
        try {
            outcome.value = co_await std::move(task);
        } catch (const std::exception &e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        co_return outcome;
    }

    // The report rights of the signed-in user or terminal operator: the report key, and the cost
    // prices when asked for. False without a sign-in service.
    static bool hasReportRight(const QString &key, bool withCostPrices);

private:
    int generation_ = 0;
};
