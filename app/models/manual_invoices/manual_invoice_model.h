#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One line of a manual invoice. A line picked from the pharmacy's products carries its product id;
// a line typed by hand has none.
struct ManualInvoiceLine {
    using Json = nlohmann::ordered_json;

    std::optional<QString> productId;
    QString name;
    double quantity = 0;
    double price = 0;

    static ManualInvoiceLine fromJson(const Json &json);
    // "product_id" (text or null), "name" (unchanged), "quantity", "price".
    Json toJson() const;
    // Quantity times price, to cents (halves away from zero).
    double amount() const;
};

// A print-only sales invoice kept on the server. An empty id means it was never saved.
struct ManualInvoice {
    using Json = nlohmann::ordered_json;

    QString id;
    QString organizationId;
    QString invoiceNumber;
    std::optional<QDate> invoiceDate;
    QString title;
    QString headerText;
    QString customerName;
    QList<ManualInvoiceLine> lines;
    double discount = 0;
    QString notes;
    QString footerText;
    bool showStamp = false;
    bool showSignature = false;

    // `organizationId` stands in for a missing "organization_id".
    static ManualInvoice fromJson(const Json &json, const QString &organizationId);
    // The lines of an "items" value: a list, or JSON text of one; anything else gives no lines.
    static QList<ManualInvoiceLine> parseLines(const Json &value);
    // The request body of a save, keys in the server's order.
    Json toPayload() const;
    // The date as yyyy-MM-dd; none without a date.
    std::optional<QString> invoiceDateText() const;
    // The lines whose trimmed name is not empty: the only ones sent, printed and counted.
    QList<ManualInvoiceLine> printableLines() const;
    // The printable lines' amounts summed, to cents.
    double subTotal() const;
    // Sub-total minus discount, to cents; never below 0.
    double total() const;

    // The lenient readers of the server's values.
    static QString _text(const Json &object, const char *key, const QString &fallback = QString());
    static double _number(const Json &object, const char *key);
    static bool _truth(const Json &object, const char *key);
    static std::optional<QDate> _parseDate(const Json &value);
};

// Multiplies by 100, rounds halves away from zero, divides by 100.
double manualInvoiceCents(double value);
