#pragma once

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Runs one export at a time under a busy overlay that covers the whole window: a dimmed barrier
// that takes every input and a loading indicator. An export asked for while another runs is
// ignored; without a window to cover, the action runs directly.
class ReportExportBusy {
public:
    ReportExportBusy() = delete;
    using Action = std::function<QCoro::Task<void>()>;
    using ColumnsChanged = std::function<void(const QStringList &)>;

    // Completes when the action does; the overlay goes away and the busy flag clears also when the
    // action fails, and the failure is passed on.
    static QCoro::Task<void> run(QWidget *context, Action action);
    // Asks for the export columns first (when there are any), reports the choice, and runs the
    // action through run while context is still there. Nothing while an export runs; a cancelled
    // chooser ends it quietly.
    static QCoro::Task<void> runWithColumns(QStringList columns, QWidget *context, Action action, ColumnsChanged onColumnsChanged,
                                            QStringList selectedColumns);
    // The column chooser of an export, confirmed with "Export".
    static QCoro::Task<std::optional<QStringList>> showColumnChooser(QStringList columns, QWidget *context, QStringList selectedColumns);
    // Starts an export from a menu entry without waiting for it: a failure that reaches here is
    // reported and goes no further.
    static void startDetachedExport(QCoro::Task<void> task);
    static bool isBusy();
};
