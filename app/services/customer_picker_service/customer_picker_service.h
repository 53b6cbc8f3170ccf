#pragma once

#include "models/shared/party_option.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The customers of a pharmacy with their balances, for the customer pickers; the walk-in customer
// is left out.
class CustomerPickerService {
public:
    // Of the given pharmacy, else the selected one; an empty list without one. Fails when the
    // local database is not open; other database errors reach the caller.
    static QCoro::Task<QList<PartyOption>> load(std::optional<QString> organizationId = std::nullopt);
    // The five customers with the latest activity, newest first; an empty list for an empty id.
    static QCoro::Task<QList<PartyOption>> loadRecent(QString organizationId);
};
