#pragma once

#include <QString>

// Plain number texts of the forms that fill amount fields.
namespace NumberText {
// The shortest decimal form with at least one decimal: 1500 → "1500.0", 150.5 → "150.5".
QString plain(double value);
// Whole amounts without decimals (150), others as plain (150.5).
QString wholeOrPlain(double value);
} // namespace NumberText
