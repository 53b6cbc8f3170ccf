#pragma once

#include <syncdb/schema.h>

// The schema of the local database: 58 tables, four of them local-only.
const syncdb::Schema &appSchema();
