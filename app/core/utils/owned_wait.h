#pragma once

// The waits that end with their owner live with the sync layer, which waits that way too.
#include <syncdb/owned_wait.h>
