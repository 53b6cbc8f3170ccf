/*
 * Holds one bool for the process; setting it notifies nobody.
 */
#include "core/styles/dark_mode.h"

namespace {
bool g_isDarkMode = false;
}

bool isDarkMode() { return g_isDarkMode; }

void setIsDarkMode(bool dark) { g_isDarkMode = dark; }
