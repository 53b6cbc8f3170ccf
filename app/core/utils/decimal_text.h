#pragma once

#include <QString>

// Numbers stored as text: the shortest decimal form that reads back as the same number.
class DecimalText {
public:
    DecimalText() = delete;
    // A whole number without a decimal part ("3"), any other value as it is ("2.5").
    static QString shortest(double value);
    // The same, always with a decimal point ("3.0", "12.5").
    static QString withPoint(double value);
};
