/*
 * Puts an optional column choice and one export action in sequence, with a single file-wide busy
 * flag shared by the callers. runWithColumns asks for the columns, reports them and hands the
 * action to run, which sets the flag, covers the host with a BusyOverlay and awaits the action.
 * The flag is set only in run, so it is still clear while the chooser is open. Failures leave run
 * as exceptions; startDetachedExport wraps the task in guarded, which reports them.
 */
#include "views/reports/widgets/report_export_busy.h"

#include "views/reports/widgets/report_column_utils.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/overlay_stack.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

bool busy = false;

// The barrier: black at 40 %, over the whole host, following its size.
class BusyOverlay : public QWidget {
public:
    explicit BusyOverlay(QWidget *host) : QWidget(host)
    {
        setObjectName(QStringLiteral("reportExportBusyOverlay"));
        // Without this attribute, mouse events the overlay leaves unhandled would go on to the
        // host underneath.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        auto *grid = new QGridLayout(this);
        auto *spinner = new CustomLoadingWidget(36, QColor(), this);
        grid->addWidget(spinner, 0, 0, Qt::AlignCenter);
        host->installEventFilter(this);
        setGeometry(host->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor::fromRgba(0x66000000)); }
    // The empty override leaves the key event accepted; QWidget's own version would ignore it and
    // pass it to the host.
    void keyPressEvent(QKeyEvent *) override {}
};

QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ReportExportBusy"));
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown failure"), QStringLiteral("ReportExportBusy"));
    }
}

} // namespace

bool ReportExportBusy::isBusy()
{
    return busy;
}

QCoro::Task<void> ReportExportBusy::run(QWidget *context, Action action)
{
    if (busy)
        co_return;
    QWidget *host = context ? OverlayStack::hostFor(context) : nullptr;
    if (!host) {
        co_await action();
        co_return;
    }
    // Set before the action starts, so a call made while it is suspended returns at the check
    // above.
    busy = true;
    // A QPointer, because the host can be destroyed during the action and takes its child overlay
    // with it; finish then only clears the flag.
    QPointer<QWidget> overlay = new BusyOverlay(host);
    OverlayStack::place(host, overlay, OverlayZ::modal);
    overlay->show();
    overlay->setFocus();
    auto finish = [&overlay] {
        if (overlay) {
            overlay->hide();
            overlay->deleteLater();
        }
        busy = false;
    };
    try {
        co_await action();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

QCoro::Task<std::optional<QStringList>> ReportExportBusy::showColumnChooser(QStringList columns, QWidget *context, QStringList selectedColumns)
{
    const QString confirm = tx(u"تصدير", u"Export", u"Dışa aktar");
    co_return co_await ReportColumnUtils::showColumnsDialog(context, std::move(columns), confirm, std::move(selectedColumns));
}

QCoro::Task<void> ReportExportBusy::runWithColumns(QStringList columns, QWidget *context, Action action, ColumnsChanged onColumnsChanged,
                                                   QStringList selectedColumns)
{
    // This spares the user a pointless chooser; run tests the flag again, since another export may
    // start while the chooser is open.
    if (busy)
        co_return;
    QPointer<QWidget> alive(context);
    if (!columns.isEmpty()) {
        const std::optional<QStringList> chosen = co_await showColumnChooser(std::move(columns), context, std::move(selectedColumns));
        if (!chosen)
            co_return;
        // Reported before the check on context, so the choice is kept even when the widget went
        // and no export follows.
        if (onColumnsChanged)
            onColumnsChanged(*chosen);
        if (!alive)
            co_return;
    }
    QWidget *host = alive.data();
    co_await run(host, std::move(action));
}

void ReportExportBusy::startDetachedExport(QCoro::Task<void> task)
{
    // Not tied to the starting widget's life: the busy flag and the overlay must be cleared even
    // when the widget that started the export goes first.
    startDetached(guarded(std::move(task)));
}
