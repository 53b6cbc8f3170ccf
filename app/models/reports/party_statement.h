#pragma once

#include "models/reports/party_statement_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;

// The statement of one customer or supplier as the statement screen, its tables and the export show
// it: descriptions in the reader's language, invoice lines with their unit and quantity texts.

enum class PartyStatementKind { customer, supplier };

// "PartyStatementKind." followed by the member name.
QString partyStatementKindName(PartyStatementKind kind);

struct PartyStatementItem {
    QString name; // "-" when the line has no name
    QString unit;
    QString quantity;
    double price = 0;
    double total = 0;
    double discount = 0;

    bool operator==(const PartyStatementItem &) const = default;
};

struct PartyStatementRow {
    std::optional<QDateTime> date;
    QString description; // never empty
    double debit = 0;
    double credit = 0;
    double running = 0;
    bool isVisa = false;
    QString note;
    QList<PartyStatementItem> items;

    bool hasItems() const { return !items.isEmpty(); }
    double itemsTotal() const;
    double itemsDiscount() const;
    double itemsNet() const { return itemsTotal() - itemsDiscount(); }
    bool operator==(const PartyStatementRow &) const = default;
};

struct PartyStatement {
    PartyStatementKind kind = PartyStatementKind::customer;
    QString accountName;
    QString accountNumber; // empty when the party has none
    double openingBalance = 0;
    QList<PartyStatementRow> rows;
    double totalDebit = 0;
    double totalCredit = 0;
    double closingBalance = 0;
    bool hasNotes = false; // some row has a note

    static PartyStatement fromCustomer(const CustomerStatementData &data, const AppLocalizations &l10n);
    static PartyStatement fromSupplier(const SupplierStatementData &data, const AppLocalizations &l10n);
    // The statement a binding holds before its first build.
    static PartyStatement empty(PartyStatementKind kind);

    // No rows and both balances 0 (a NaN balance is not 0).
    bool isEmpty() const;
    bool operator==(const PartyStatement &) const = default;
};
