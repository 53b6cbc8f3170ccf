#pragma once

// The surroundings of a benchmark program: its home, the dev environment and the open local database.
#include "bench_database.h"
