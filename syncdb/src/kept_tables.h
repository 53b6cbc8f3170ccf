// Local tables the database keeps from other tables by triggers.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace syncdb {

struct KeptTable {
    // The CREATE TRIGGER statements, one a line, each trigger named "<table>_…".
    std::string triggers;
    // The statement that fills the (empty) table from the rows already there.
    std::string fill;
    // The tables whose rows it is kept from (kept tables themselves where fromKept).
    std::vector<std::string> sources;
    // Kept from other kept tables: filled again after any of them is.
    bool fromKept = false;
    // The statement that deletes up to ?2 rows of pharmacy ?1 once none of its source rows are left
    // (a pharmacy's rows gone by a dropped bucket leave rows of noughts behind them), "" for none.
    std::string gone;
};

// The tables whose rows, when many go at once, go before the others: a parent whose children's kept
// figures are read through it, so that each child deleted after it has nothing left to take away.
std::vector<std::string> keptParents();

// How the table of that name is kept, or nullptr for a table that is not kept.
const KeptTable *keptTable(std::string_view name);

// The kept tables that a change of every row of the tables named leaves to be filled again: those
// kept from any of them, and those kept from one of these, the latter last.
std::vector<std::string> keptFrom(const std::set<std::string> &tables);

} // namespace syncdb
