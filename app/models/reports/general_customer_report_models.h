#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// The records of the general customer report: the list order, one customer row, one bar of the
// sales chart and one sale line in the detailed customer statement.

enum class CustomerListSort { balanceDesc, balanceAsc, nameAsc };

// "CustomerListSort." followed by the member name.
QString customerListSortName(CustomerListSort sort);

struct GeneralCustomerReportModel {
    QString customerId;
    QString customerName;
    QString nickname;
    QString mobile1;
    QString mobile2;
    double balance = 0;         // positive when the customer owes the pharmacy
    double maxBalanceLimit = 0; // 0 is no limit
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> lastMovementTime;
    std::optional<QDateTime> lastPaymentTime;

    static GeneralCustomerReportModel fromMap(const QVariantMap &row);
    // The trimmed name, else the trimmed nickname, else the id.
    QString displayName() const;
    QString avatarLetter() const;
    bool operator==(const GeneralCustomerReportModel &) const = default;
};

struct CustomerSalesPointModel {
    QString customerId;
    QString customerName;
    double netSales = 0;

    static CustomerSalesPointModel fromMap(const QVariantMap &row);
    bool operator==(const CustomerSalesPointModel &) const = default;
};

struct GeneralCustomerInvoiceItemModel {
    QString itemName;
    double packsQuantity = 0; // boxes
    double stripsQuantity = 0;
    double pillsQuantity = 0;
    double unitPrice = 0;
    double lineAmount = 0; // the line's stored total
    double discount = 0;

    static GeneralCustomerInvoiceItemModel fromMap(const QVariantMap &row);
    bool operator==(const GeneralCustomerInvoiceItemModel &) const = default;
};
