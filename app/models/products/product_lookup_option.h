#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

// One entry of a catalogue pick list (category, dosage form, active ingredient, unit): its id and
// name, and the name in other languages where the list carries them.
struct ProductLookupOption {
    QString id;
    QString name;
    QMap<QString, QString> labels; // language code → label

    // Reads `id` and `name` as text (empty when absent); no labels.
    static ProductLookupOption fromMap(const QVariantMap &row);

    bool operator==(const ProductLookupOption &) const = default;
};
