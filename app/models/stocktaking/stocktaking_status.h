#pragma once

#include <QString>

// The state of a stocktaking as every screen reads it from its stored status: "approved", one of
// "rejected", "canceled" or "cancelled" (the words the server and older rows use for a count that
// was turned down), and anything else still pending. Compared trimmed and without regard to case.
enum class StocktakingStatusKind { pending, approved, rejected };

StocktakingStatusKind stocktakingStatusKind(const QString &status);

// The status as every screen shows it, in the active language.
QString stocktakingStatusLabel(const QString &status);
