#pragma once

#include <QString>

#include <optional>

// Whole boxes, pills and strips of a quantity (whole counts held as doubles).
struct BoxSplit {
    double boxes = 0;
    double pills = 0;
    double strips = 0;
    bool operator==(const BoxSplit &) const = default;
};

// Quantity arithmetic of the box, strip and pill units.
class PackagingMath {
public:
    // Thousandths of a box, halves away from zero.
    static double roundToLedgerScale(double quantity);
    // Boxes, strips and pills of a quantity, or none when it does not split exactly (within 0.000501 box).
    // Pills and strips per box of 0 mean the unit is not sold.
    static std::optional<BoxSplit> splitBoxes(double quantity, double pillsPerBox, double stripsPerBox);
};

// Text for an editable number field: "" for 0, integer text when whole, else two decimals ("2.50").
QString formatEditableNumber(double value);

// A decimal number typed by a person ("7.25", "-3", "1e3", ".5"); 0 for empty or anything else, including
// "1,5", "inf", "nan" and values too large for a double.
double parseFlexibleDouble(const QString &text);

// The value of a strictly decimal text, infinity for an overflowing one, none when it is not a number.
std::optional<double> parseDecimalText(const QString &text);
