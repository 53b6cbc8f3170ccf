#pragma once

// The process-wide dark-theme flag: true exactly while the dark theme is active, false at start.
// Only the theme controller writes it; every palette getter and theme-dependent element reads it
// when it builds or paints.
bool isDarkMode();
void setIsDarkMode(bool dark);
