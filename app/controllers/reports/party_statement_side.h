#pragma once

#include "core/error/app_errors.h"
#include "core/utils/observable.h"
#include "models/reports/party_date_range.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The account statement half of the general customer and supplier report controllers: which party,
// which period, simple or detailed, the statement in hand and its loading, error and exporting flags.
// The statement screen binds to it. Each published statement is a new object, so that the screen
// converts and measures a statement once per load and not at every rebuild.
template <typename Data>
class PartyStatementSide {
public:
    using DataPtr = std::shared_ptr<const Data>;
    using Fetch = std::function<QCoro::Task<Data>(QString partyId, QString partyName, std::optional<QDate> start,
                                                  std::optional<QDate> end, bool detailed)>;

    virtual ~PartyStatementSide() = default;

    Observable<bool> statementLoading{false};
    Observable<QString> statementError;
    // Set by the statement export while it runs; shared by every statement screen of this kind.
    Observable<bool> statementExporting{false};
    Observable<DataPtr> statementData{emptyStatement()};
    Observable<bool> statementDetailed{false};
    Observable<PartyDateRange> statementRange{PartyDateRange::allTime()};
    std::optional<QString> statementPartyId;
    QString statementPartyName;
    bool statementItemsLoaded = false;

    // The statement query; replaced in tests.
    Fetch fetchStatement;

    static DataPtr emptyStatement()
    {
        static const DataPtr empty = std::make_shared<const Data>();
        return empty;
    }

    QCoro::Task<void> openStatementById(QString partyId, QString partyName)
    {
        statementPartyId = std::move(partyId);
        statementPartyName = std::move(partyName);
        statementDetailed.set(false);
        statementRange.set(reportRange());
        co_await _loadStatement();
    }

    QCoro::Task<void> retryStatement() { co_await _loadStatement(); }

    QCoro::Task<void> toggleStatementDetailed()
    {
        statementDetailed.set(!statementDetailed.get());
        if (statementDetailed.get() && !statementItemsLoaded)
            co_await _loadStatement();
    }

    QCoro::Task<void> applyStatementRange(QDateTime first, QDateTime second)
    {
        if (first > second)
            std::swap(first, second);
        statementRange.set(PartyDateRange{first, second, QStringLiteral("custom")});
        co_await _loadStatement();
    }

    QCoro::Task<void> applyStatementPreset(QString key)
    {
        statementRange.set(PartyDateRange::preset(key));
        co_await _loadStatement();
    }

    // Only the newest load shows: an older answer that arrives later is dropped.
    QCoro::Task<void> _loadStatement()
    {
        if (!statementPartyId)
            co_return;
        const int generation = ++statementGeneration_;
        const bool detailed = statementDetailed.get();
        statementLoading.set(true);
        statementError.set(QString());
        statementData.set(emptyStatement());
        const PartyDateRange range = statementRange.get();
        std::optional<QDate> start, end;
        if (!range.isAllTime()) {
            start = range.start.date();
            end = range.end.date();
        }
        const std::weak_ptr<int> alive = alive_;
        QString error;
        std::optional<Data> result;
        try {
            result = co_await fetchStatement(*statementPartyId, statementPartyName, start, end, detailed);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            if (!alive.expired())
                AppErrors::report(e, statementContext());
        }
        // The controller may have been dropped (sign-out) while the query ran.
        if (alive.expired() || generation != statementGeneration_)
            co_return;
        if (result) {
            statementData.set(std::make_shared<const Data>(std::move(*result)));
            statementItemsLoaded = detailed;
        } else {
            statementError.set(error);
        }
        statementLoading.set(false);
    }

protected:
    // The report's own period, which an opened statement starts from.
    virtual PartyDateRange reportRange() const = 0;
    // The reporter's context of a failed load ("…Controller._loadStatement").
    virtual QString statementContext() const = 0;

private:
    int statementGeneration_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
