#pragma once

#include <QString>

#include <optional>

// Display of quantities (boxes, with thousandths of a box). Western digits, "." as decimal mark,
// no grouping, whatever the interface language.

// Rounded to three decimals (halves away from zero); whole values without a decimal point, others
// without trailing zeros. Null and non-finite values give "0".
QString formatQty(double quantity);
QString formatQty(std::optional<double> quantity);

// The pack units' own names in the active language, as counts of them read ("3 strips / Box").
QString boxUnitName();
QString stripUnitName();
QString pillUnitName();

// Boxes, strips and pills as one text, e.g. "2/1ش/3ح"; parts that are 0 are left out.
QString formatPackBreakdown(double boxes, double pills, double strips, const QString &packSuffix = QString(),
                            const QString &stripSuffix = QStringLiteral(u"ش"),
                            const QString &pillSuffix = QStringLiteral(u"ح"),
                            const QString &separator = QStringLiteral("/"));

// The strips and pills of a fractional box quantity, e.g. "1 Box + 1 Strip + 1 Pill"; the empty text for
// whole quantities, quantities that do not split, and splits without strips or pills.
QString formatRetailBreakdown(double quantity, double pillsPerBox, double stripsPerBox, const QString &boxWord,
                              const QString &stripWord, const QString &pillWord);

// A quantity followed by its retail breakdown in the active language, e.g. "1.55 (1 Box + 1 Strip + 1 Pill)".
QString withRetail(double quantity, double pillsPerBox, double stripsPerBox);
