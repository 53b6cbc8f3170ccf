/*
 * Keeps one page in the layout and makes it afresh whenever the right is read or the language
 * switches. readRoleGates settles canView_ and then calls build, which lays out either the
 * no-permission panel or the titled grid. A language switch calls build alone, with the last
 * canView_.
 */
#include "views/reports/widgets/report_menu_screen.h"

#include "controllers/reports/report_controller_base.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QLayoutItem>
#include <QVBoxLayout>

ReportMenuScreen::ReportMenuScreen(Menu menu, QWidget *parent) : QWidget(parent), menu_(std::move(menu))
{
    setObjectName(menu_.objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    startOperatorScopedGates(this);
}

ReportMenuScreen::~ReportMenuScreen()
{
    stopOperatorScopedGates();
}

void ReportMenuScreen::readRoleGates()
{
    // The override counts only when both the pointer and the function behind it are set.
    const bool tested = menu_.permissionForTests && *menu_.permissionForTests;
    canView_ = tested ? (*menu_.permissionForTests)() : ReportControllerBase::hasReportPermission(menu_.permission);
    build();
}

void ReportMenuScreen::changeEvent(QEvent *event)
{
    // With an empty layout there is no page to translate yet; build reads the title and entries
    // when it runs.
    if (event->type() == QEvent::LanguageChange && layout() && layout()->count() > 0)
        build();
    QWidget::changeEvent(event);
}

void ReportMenuScreen::build()
{
    // Deleting a layout item leaves its widget alive, so the widget is released separately.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!canView_) {
        layout()->addWidget(reportNoPermissionState(this));
        return;
    }
    ReportPageFrame::Args args;
    args.title = menu_.title();
    args.section = args.title;
    auto *frame = new ReportPageFrame(args, this);
    auto *grid = new CustomGirdView(menu_.entries(), frame->body()->parentWidget());
    grid->setObjectName(menu_.gridName);
    frame->body()->addWidget(grid);
    layout()->addWidget(frame);
}
