#pragma once

#include "models/shared/party_option.h"

#include <QCoroTask>
#include <QList>

// The supplier options of the selected pharmacy for the supplier pickers.
class SupplierPickerService {
public:
    // Ordered by the user's name (suppliers without one first); an empty list without a selected
    // pharmacy. Database errors reach the caller.
    static QCoro::Task<QList<PartyOption>> load();
};
