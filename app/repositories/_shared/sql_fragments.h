#pragma once

#include "core/error/result.h"
#include "core/session/session_context.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The error policy of live count streams: the returned transformer passes counts unchanged and turns
// an error into 0, printing the label, one blank and the error's text as one console line. The
// stream stays open; a repository routes its live query's values and errors through it.
std::function<int(const Result<int> &event)> emitOnError(QString label);
