#pragma once

#include "services/money/cashbox_counts_service.h"

#include <QCoroTask>
#include <QString>

// What a pharmacy still has to set up: whether its opening cash-box count is done, and which
// optional steps the user postponed ("setup_skipped_<pharmacy>_<step>" in the settings store).
class SetupProgressService {
public:
    QCoro::Task<bool> isPrimaryCashboxDone(QString organizationId);
    QCoro::Task<void> skipStep(QString organizationId, QString stepId);
    QCoro::Task<bool> isStepSkipped(QString organizationId, QString stepId);

    static QString skipKey(const QString &organizationId, const QString &stepId);

private:
    CashboxCountsService counts_;
};
