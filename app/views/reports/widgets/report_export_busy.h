#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

// Runs one export at a time under a busy overlay that covers the whole window: a dimmed barrier
// that takes every input and a loading indicator. An export asked for while another runs is
// ignored; without a window to cover, the action runs directly.
class ReportExportBusy {
public:
    ReportExportBusy() = delete;
    using Action = std::function<QCoro::Task<void>()>;

    // Completes when the action does; the overlay goes away and the busy flag clears also when the
    // action fails, and the failure is passed on.
    static QCoro::Task<void> run(QWidget *context, Action action);
    static bool isBusy();
};
