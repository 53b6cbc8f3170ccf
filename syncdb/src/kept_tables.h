// Local tables the database keeps from other tables by triggers.
#pragma once

#include <string>
#include <string_view>

namespace syncdb {

struct KeptTable {
    // The CREATE TRIGGER statements, one a line, each trigger named "<table>_…".
    std::string triggers;
    // The statement that fills the (empty) table from the rows already there.
    std::string fill;
    // Kept from other kept tables: filled again whenever one made before it was.
    bool fromKept = false;
};

// How the table of that name is kept, or nullptr for a table that is not kept.
const KeptTable *keptTable(std::string_view name);

} // namespace syncdb
