#pragma once

#include "services/products/products_service.h"

#include <QString>

#include <optional>

class QWidget;

// The texts around linking a scanned GTIN to a product of the shared catalogue: the confirmation
// asked first and the snack bar that tells the outcome.
struct GtinLinkFeedback {
    static QString confirmTitle();
    static QString confirmMessage(const QString &productName);
    // Success for a new link, information for one already there, danger naming the owner ("—"
    // when unnamed) for a conflict, a warning for an invalid GTIN.
    static void showOutcome(QWidget *context, GtinAttachStatus status, const std::optional<QString> &ownerName);
};
