#pragma once

#include <QString>

#include <string>
#include <vector>

// Runs the host from step 3 on: builds the engine project from the data folder next to the
// program, creates the main window and runs the event loop. Returns the exit code: 0 after a normal
// end, 1 when the window or its view cannot be created. Needs a QApplication.
int runHost(const QString &programDir, std::vector<std::string> arguments);
