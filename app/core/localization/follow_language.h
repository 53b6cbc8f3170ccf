#pragma once

#include <functional>

class QObject;

// Runs apply now and again whenever the active language changes, for as long as owner lives: the
// texts of a page that follow the language while the page, and what was typed in it, stay.
void followLanguage(QObject *owner, std::function<void()> apply);
