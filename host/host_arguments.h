#pragma once

#include <string>
#include <vector>

// The command-line arguments as the application entry receives them: UTF-8 text, in order,
// without the program name. An argument that is not valid text becomes an empty string.
std::vector<std::string> entryArgumentsFromUtf16(const std::vector<std::u16string> &argv);
std::vector<std::string> entryArgumentsFromBytes(int argc, const char *const *argv);
