#pragma once

#include "models/manual_invoices/manual_invoice_model.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "services/report_export_service.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

// Hands a built document to the user: printing (with its page images) or the PDF file.
using ManualInvoiceHandOut =
    std::function<QCoro::Task<ExportResult>(bool print, QByteArray pdf, QString name, QList<QByteArray> pages)>;

// ReportExportService.printPdfBytes or deliverPdfBytes.
ManualInvoiceHandOut defaultManualInvoiceHandOut();

// Builds the invoice's document off the UI thread, hands it out, and on failure shows, while the
// context is still shown, "Export failed: " with the error (or "no viewer available").
QCoro::Task<void> deliverManualInvoice(QWidget *context, ManualInvoice invoice, PharmacySeals seals, bool print,
                                       ManualInvoiceHandOut handOut);
