#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

// The detail view of one sale or return: its header, its lines and the bank data of its bank
// payment as plain rows; the return and resale actions only when given.
class InvoiceDetailSheet : public QWidget {
    Q_OBJECT
public:
    using DateFormatter = std::function<QString(const std::optional<QString> &)>;
    InvoiceDetailSheet(QVariantMap header, QList<QVariantMap> lines, DateFormatter formatDate,
                       std::function<void()> onReturn, std::function<void()> onResell, std::optional<QString> bankData,
                       std::optional<QString> sourceCreatedAt, QWidget *parent = nullptr);

signals:
    void closeRequested();
};
