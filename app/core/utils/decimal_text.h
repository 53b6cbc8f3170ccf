#pragma once

#include <QString>

// A real as the TEXT amount and cost columns store it: the shortest decimal that reads back as the
// same number, whole numbers with ".0" ("12.0", "12.5", "0.1"). Never in exponent form.
QString decimalText(double value);
