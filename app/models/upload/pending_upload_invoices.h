#pragma once

#include "models/upload/sidelined_batch.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

// Invoice rows of sales still waiting in parked upload batches of the pharmacy, for the orders not
// already listed; marked with "__pending_upload__".
QList<QVariantMap> pendingUploadInvoiceRows(const QList<SidelinedBatch> &batches, const QSet<QString> &listedOrderIds,
                                            const QString &organizationId);
// The listed rows and the pending rows in one list, newest "created_at" first.
QList<QVariantMap> mergePendingUploadRows(const QList<QVariantMap> &listed, const QList<QVariantMap> &pending);
bool isPendingUploadRow(const QVariantMap &row);
