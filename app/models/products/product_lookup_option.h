#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One id-and-name option of the catalogue's lookup lists (categories, dosage forms, active
// ingredients, units). A name may be a small map of names per language written as text, such as
// {'en': 'Tablet', 'ar': 'قرص'}; the display label reads it.
class ProductLookupOption {
public:
    ProductLookupOption() = default;
    ProductLookupOption(QString id, QString name) : id(std::move(id)), name(std::move(name)) {}

    // The row's "id" and "name" values as text, empty when absent.
    static ProductLookupOption fromMap(const QVariantMap &row);

    QString id;
    QString name;

    // Computed from the name on first use, then kept.
    const QString &displayLabel() const;

    static QString _computeDisplayLabel(const QString &name);
    // The value of key in the name map, first in single quotes, then in double quotes; none when
    // neither gives a non-empty value.
    static std::optional<QString> _matchFor(const QString &text, const QString &key);

    bool operator==(const ProductLookupOption &other) const { return id == other.id && name == other.name; }

private:
    mutable std::optional<QString> displayLabel_;
};
