#pragma once

// The headless client of a soak run: the application library opened in this process on the run's
// home (no window), signed in as the demo manager, and a day's work at the counter done through
// the services and controllers the screens use. Every operation is noted in the run's journal
// before and after its save, so that the driver knows what was attempted and what was saved.

#include <nlohmann/json.hpp>

#include <syncdb/database.h>

#include <QString>

#include <functional>
#include <vector>

// The rows of a statement with the pharmacy bound to each of its numbered parameters, as JSON objects.
using SoakQuery = std::function<std::vector<nlohmann::ordered_json>(const QString &sql, const QString &organizationId)>;

// What a pharmacy's side of a run must agree on, read from the client's file or from the server's own
// store: the ids of the records a day at the counter writes, stock per batch, customer and supplier
// balances, the cash box, how often each operation of the run stands (its marks) and how many lines
// each of its sales and returns has.
nlohmann::ordered_json soakSnapshot(const SoakQuery &query, const QString &organizationId);
// The ids of the records a day at the counter writes, per table, of one pharmacy.
nlohmann::ordered_json soakIds(const SoakQuery &query, const QString &organizationId);
// The query of a client's database.
SoakQuery soakQueryOf(syncdb::Database &db);
// The rows of another pharmacy in a client's database, per table that holds pharmacy rows.
nlohmann::ordered_json soakForeignRows(syncdb::Database &db, const QString &otherPharmacy);

// The journal of a run: one line per event, "attempt|saved|failed <kind> <operation id> <pharmacy>
// [detail]".
QString soakJournalPath();
// The second account of a run: the demo chain's manager, working for its north branch.
inline constexpr const char *kSoakChainManager = "chain.manager@demo.kavelo.test";
