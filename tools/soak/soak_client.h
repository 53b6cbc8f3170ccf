#pragma once

// The headless client of a soak run: the application library opened in this process on the run's
// home (no window), signed in as the demo manager, and a day's work at the counter done through
// the services and controllers the screens use. Every operation is noted in the run's journal
// before and after its save, so that the driver knows what was attempted and what was saved.

#include <nlohmann/json.hpp>

#include <syncdb/database.h>

#include <QString>

// What both sides must agree on, read with the same queries from a database: the ids of the
// records a day at the counter writes, stock per batch, customer and supplier balances, the cash
// box and the soak operations' marks.
nlohmann::ordered_json soakSnapshot(syncdb::Database &db, const QString &organizationId);

// The journal of a run: one line per event, "attempt|saved|failed <kind> <operation id>".
QString soakJournalPath();
