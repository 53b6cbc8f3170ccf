#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

// True when the text of a cost field does not hold a positive number.
bool isBlankCostText(const QString &text);

// The first present cost above 0, in the callers' order of priority.
std::optional<double> firstPositiveCost(const std::vector<std::optional<double>> &costs);
