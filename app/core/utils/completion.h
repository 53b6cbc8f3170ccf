#pragma once

// The one-shot result slot lives with the sync layer, which waits on it too.
#include <syncdb/completion.h>
