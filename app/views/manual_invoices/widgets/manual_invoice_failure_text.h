#pragma once

#include "services/manual_invoices/manual_invoices_service.h"

#include <QString>

// The user text of a manual-invoice failure in the active language.
QString manualInvoiceFailureText(const ManualInvoiceFailure &failure);
