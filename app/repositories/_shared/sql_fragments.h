#pragma once

#include "core/error/result.h"
#include "core/session/session_context.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The error policy of live count streams: the returned transformer passes counts unchanged and turns
// an error into 0, printing the label, one blank and the error's text as one console line. The
// stream stays open; a repository routes its live query's values and errors through it.
std::function<int(const Result<int> &event)> emitOnError(QString label);

// The real-order condition for the orders table under the given alias, starting with "AND": it
// leaves out cancelled orders (any mix of capitals) and reversal children, whose `parent_id` names a
// row of `orders` whatever that row's state. The alias "__rp" is the condition's own. Aliases come
// from code, never from input.
QString realOrdersAnd(const QString &alias);

class ReportRowGuards {
public:
    ReportRowGuards() = delete;
    // The same condition with one blank before and one after, for splicing between clauses.
    static QString realOrders(const QString &alias);
};
