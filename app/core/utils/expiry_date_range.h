#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

enum class ExpiryDateProblem { unparsable, outOfRange };

// 1 January 2000, local midnight: the earliest accepted expiry.
const QDateTime &kExpiryFloor();

// Today twenty years ahead, at local midnight (29 February becomes 1 March when needed).
QDateTime expiryCeiling();

// None for a blank text or a date within floor … ceiling (both inclusive).
std::optional<ExpiryDateProblem> expiryDateProblem(const QString &text);

// The field error for a problem, in the active language.
QString expiryDateProblemMessage(ExpiryDateProblem problem);
