#pragma once

#include "core/utils/payment_method_match.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// Quantity text of a line: a number, or a text read as one; "0" when it does not read.
QString invoiceItemQty(const QVariant &value);

// The read-only detail view of one saved sale or return: its number, customer, employee, dates,
// how it was paid, the bank transfer details, the notes, every line and the stored totals. The
// export menu and the resell chip show only when their actions are given. Reads no database.
class InvoiceDetailSheet : public QWidget {
    Q_OBJECT
public:
    using DateFormatter = std::function<QString(const std::optional<QString> &)>;
    // Takes "pdf", "excel" or "print" and completes when the export is done.
    using ExportAction = std::function<QCoro::Task<void>(QString kind)>;

    // inSheet: the content sits in a draggable bottom sheet (drag handle first, list fills it).
    InvoiceDetailSheet(QVariantMap order, QList<QVariantMap> lines, DateFormatter formatDate,
                       ExportAction onExport = {}, std::function<void()> onResell = {},
                       std::optional<QString> bankTransferData = std::nullopt,
                       std::optional<QString> sourceInvoiceDate = std::nullopt, bool inSheet = false,
                       QWidget *parent = nullptr);

    // Shows the sheet over context: a dialog of at most 700 × 750 on desktop windows, a draggable
    // bottom sheet elsewhere; completes when it is closed.
    static QCoro::Task<void> open(QWidget *context, QVariantMap order, QList<QVariantMap> lines,
                                  DateFormatter formatDate, ExportAction onExport = {},
                                  std::function<void()> onResell = {},
                                  std::optional<QString> bankTransferData = std::nullopt,
                                  std::optional<QString> sourceInvoiceDate = std::nullopt);

    static QString _paymentSplitLabel(const InvoiceMoneySplit &split);
    // The bank transfer data decoded (JSON inside JSON up to three times), or none.
    static std::optional<QVariantMap> _decodeBankTransfer(const std::optional<QString> &text);
    bool _paidWithVisa() const;
    std::optional<QVariantMap> _bankTransferMap() const { return _decodeBankTransfer(bankTransferData_); }
    void _runExport(const QString &kind);

private:
    void _content(bool inSheet);
    QWidget *_detailRow(const QString &key, const QString &label, const QString &value);
    QWidget *_summaryRow(const QString &key, const QString &label, const QString &value, bool bold = false,
                         std::optional<QColor> valueColor = std::nullopt);
    QWidget *_visaMark();
    QList<QWidget *> _buildBankTransferRows();
    QWidget *_buildItemTile(const QVariantMap &line);
    QWidget *_miniInfo(const QString &label, const QString &value, QWidget *parent);

    QVariantMap order_;
    QList<QVariantMap> lines_;
    DateFormatter formatDate_;
    ExportAction onExport_;
    std::function<void()> onResell_;
    std::optional<QString> bankTransferData_;
    std::optional<QString> sourceInvoiceDate_;
};
