#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// What a report load brought: the report, or the text of its failure.
template <typename T>
struct ReportOutcome {
    std::optional<T> value;
    QString error;
};

template <typename T>
QCoro::Task<ReportOutcome<T>> attemptReport(QCoro::Task<T> task)
{
    ReportOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    co_return outcome;
}
