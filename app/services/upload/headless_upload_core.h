#pragma once

#include "models/upload/sidelined_batch.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CancelToken;
class HttpClient;

// One queued row turned into an upload operation, kept beside its wire form.
struct PreparedOp {
    QString table;
    QString op;
    QString rowId;
    nlohmann::ordered_json data;
    std::optional<QString> actorUserId;
    std::optional<QString> actorGrantId;
};

// The outcome of one drain: whether a failed upload stopped it, and the entries still queued (-1
// when the queue could not be read).
struct DrainResult {
    bool failed = false;
    int pending = 0;
};

// An upload that must not start.
class UploadPreconditionException : public std::exception {
public:
    explicit UploadPreconditionException(QString message)
        : message(std::move(message)), what_(("UploadPreconditionException: " + this->message).toStdString())
    {
    }
    const char *what() const noexcept override { return what_.c_str(); }
    QString message;

private:
    std::string what_;
};

// A transaction failed and was not parked.
using UploadFailureCallback = std::function<void(int opCount, std::optional<int> statusCode,
                                                 std::optional<nlohmann::ordered_json> errorBody, std::exception_ptr error)>;
// A transaction was parked with a permanent reason.
using PermanentParkCallback = std::function<void(QString reason, std::optional<QString> detail, QStringList tables)>;
using SidelineCallback = std::function<QCoro::Task<void>(SidelinedBatch batch)>;

struct DrainOptions {
    bool allowSideline = true;
    std::shared_ptr<CancelToken> cancelToken;
    SidelineCallback onSideline;
    // Asked before each transaction goes up: once it answers false (the session the drain started in has
    // ended), nothing more is sent with that session's token.
    std::function<bool()> sessionStillCurrent;
};

// Sends the queued transactions one by one, oldest first, until the queue is empty or a failure
// stops it.
QCoro::Task<DrainResult> drainCrudQueue(syncdb::Database *db, HttpClient *client, QString uploadUrl,
                                        UploadFailureCallback onFailure, PermanentParkCallback onPermanentPark,
                                        QString organizationId, bool rethrow, QString token, DrainOptions options = {});

// How many drains are under way; each holds the database it was given until it ends.
int drainsInFlight();

// Throws "no authentication token", then "no organization selected".
void assertUploadPreconditions(const std::optional<QString> &organizationId, const std::optional<QString> &token);

// The first "organization_id" written in the operations, trimmed.
std::optional<QString> batchOrganizationId(const std::vector<PreparedOp> &ops);
// The organisation of the first local row of the operations that has one.
QCoro::Task<std::optional<QString>> _organizationOfLocalRow(syncdb::Database *db, std::vector<PreparedOp> ops);
// Fills "daily_amount" of an expense row when absent and "total" is above 0. Throws
// std::invalid_argument when "total" is not a number or "type" is not a text.
void normalizeExpenseUpload(nlohmann::ordered_json &data);
QCoro::Task<int> _pendingCount(syncdb::Database *db);

// A table name that may be put into SQL text.
bool isPlainTableName(const QString &table);
