/*
 * Binds a progress bar's visibility to an observable flag, read once at construction and again at
 * each change signal.
 */
#include "views/reports/widgets/report_filling_bar.h"

#include <QPointer>

ReportFillingBar::ReportFillingBar(Observable<bool> &isFilling, QWidget *parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("report_filling"));
    // An empty range makes QProgressBar show its running animation.
    setRange(0, 0);
    setTextVisible(false);
    setFixedHeight(3);
    setFocusPolicy(Qt::NoFocus);
    setVisible(isFilling.get());
    QPointer<ReportFillingBar> self(this);
    connect(&isFilling, &ObservableBase::changed, this, [self, &isFilling] {
        if (self)
            self->setVisible(isFilling.get());
    });
}
