#include "views/reports/widgets/report_export_busy.h"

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
    void keyPressEvent(QKeyEvent *) override {}
};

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
    busy = true;
    QPointer<QWidget> overlay = new BusyOverlay(host);
    OverlayStack::place(host, overlay, OverlayZ::modal);
    overlay->show();
    overlay->setFocus();
    auto finish = [&overlay] {
        if (overlay)
            overlay->deleteLater();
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
