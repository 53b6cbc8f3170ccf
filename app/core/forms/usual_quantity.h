#pragma once

#include <QList>

#include <optional>

// The quantity a product usually takes on a line, and whether a quantity entered is so far above it
// that a slipped digit or decimal mark is likelier than the real amount. A purchase line and a sale
// line each read their product's own newest lines and decide here.
namespace UsualQuantity {
// How many of a product's newest lines make its usual quantity.
constexpr int kLines = 5;
// The middle one (the median) of the newest kLines quantities above 0, given newest first; the mean of
// the two middle ones for an even count; none without any.
std::optional<double> of(const QList<double> &newestFirst);
// Whether the entered quantity is recorded only once the user says so: ten times the usual one or
// more. Less than usual is no slip to ask about, and a product without a usual quantity asks nothing.
bool asksFirst(double entered, std::optional<double> usual);
} // namespace UsualQuantity
