#pragma once

#include "core/error/failure.h"
#include "models/stocktaking/stocktaking_model.h"

#include <QList>
#include <QString>

#include <optional>

// An approval refused because some counted lines carry an impossible expiry date. Travels inside a
// Failure of the kind InvalidExpiryLines, its lines as the failure's items.
struct InvalidExpiryLinesFailure {
    QString message;
    QList<InvalidExpiryLine> lines; // at least one

    Failure toFailure() const;
    // The lines of a failure of that kind; none for any other failure.
    static std::optional<InvalidExpiryLinesFailure> from(const Failure &failure);
};
