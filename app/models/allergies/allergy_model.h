#pragma once

#include <QString>
#include <QVariantMap>

// One allergy of the shared list: its id and its stored name, which holds the name in several
// languages.
struct Allergy {
    QString id;
    QString name;
};

struct AllergyModel : Allergy {
    // Throws std::runtime_error for a row whose id or name is not a text, or whose creation or change
    // time is not an ISO-8601 text. The times are checked, not kept.
    static AllergyModel fromMap(const QVariantMap &row);
};
