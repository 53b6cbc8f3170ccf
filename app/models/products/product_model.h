#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A shared catalogue product as its readers use it.
struct Product {
    std::optional<QString> id; // absent only for a row without id
    QString name;
};

// A `products` row read with its kinds checked; only the id and the name are kept.
struct ProductModel : Product {
    // Throws std::invalid_argument for a value of the wrong kind or without a parsable created_at or
    // updated_at.
    static ProductModel fromMap(const QVariantMap &row);
};

// The codec of `alternative_barcodes` (a JSON list of texts, or null). Decoding never throws: a list,
// or JSON text of a list, gives the text form of each element; anything else gives absent.
std::optional<QStringList> decodeAlternativeBarcodes(const QVariant &value);
// Absent for an absent or empty list (the column is written as null), else the list's JSON text.
std::optional<QString> encodeAlternativeBarcodes(const std::optional<QStringList> &list);
