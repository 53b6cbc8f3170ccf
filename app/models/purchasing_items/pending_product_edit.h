#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The proposed values of a product's pending catalogue change request, field key to value, in the
// order the request stored them; empty when it recorded none.
using PendingEditFields = QList<QPair<QString, QVariant>>;

struct PendingProductEdit {
    PendingEditFields values;

    bool operator==(const PendingProductEdit &) const = default;
};
