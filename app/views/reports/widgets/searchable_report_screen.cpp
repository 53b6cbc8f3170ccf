/*
 * Builds a report page around one long-lived search field and replaces the whole page when
 * something it depends on changes. Rights, language and width class all lead to scheduleRebuild,
 * and rebuild then asks the subclass for title and body. The body puts the search field into the
 * new page through placeSearchField. The field has to be back under the screen before the old page
 * is deleted, which rebuild sees to.
 */
#include "views/reports/widgets/searchable_report_screen.h"

#include "core/widgets/my_text_field.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

SearchableReportScreen::SearchableReportScreen(const QString &objectName, std::function<QString()> searchHint,
                                               const QString &searchName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    MyTextField::Args f;
    f.hint = std::move(searchHint);
    f.keyboardType = TextKeyboard::search;
    f.prefixIcon = QStringLiteral("search-normal");
    searchField_ = new MyTextField(f, this);
    searchField_->setObjectName(searchName);
    searchField_->hide();
}

SearchableReportScreen::~SearchableReportScreen()
{
    // The field is a child and dies later, in the QWidget destructor; cut off here, its signals
    // can no longer reach a screen whose own members are gone.
    searchField_->disconnect(this);
    stopOperatorScopedGates();
}

void SearchableReportScreen::startGates()
{
    startOperatorScopedGates(this);
}

void SearchableReportScreen::readRoleGates()
{
    // Kept from before the read, so that rightsRead can tell a right gained or lost from one
    // unchanged.
    const bool could = canView_;
    canExport_ = SalesPeriodReportParts::canExportReports();
    canView_ = permitted();
    rightsRead(could);
    scheduleRebuild();
}

void SearchableReportScreen::scheduleRebuild() { rebuildLater_.schedule(); }

MyTextField *SearchableReportScreen::placeSearchField(QWidget *parent)
{
    searchField_->setParent(parent);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    searchField_->show();
    return searchField_;
}

QToolButton *SearchableReportScreen::clearSearchButton(QWidget *parent, const QString &name, std::function<void()> afterClear)
{
    auto *clear = new QToolButton(parent);
    clear->setObjectName(name);
    clear->setText(QStringLiteral("✕"));
    QPointer<SearchableReportScreen> self(this);
    connect(clear, &QToolButton::clicked, this, [self, afterClear] {
        if (!self)
            return;
        self->searchField()->clear();
        if (afterClear)
            afterClear();
    });
    return clear;
}

void SearchableReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Empty until the first rebuild, so earlier resizes ask for nothing; afterwards a resize
    // counts when it crosses the desktop width, not within one class.
    if (builtDesktop_ && *builtDesktop_ != ReportPageFrame::desktopFor(this))
        scheduleRebuild();
}

void SearchableReportScreen::changeEvent(QEvent *event)
{
    // The page is made again in the new language; the search field keeps what was typed.
    if (event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

void SearchableReportScreen::rebuild()
{
    // Read before the field is moved and hidden below, since both take the focus away.
    const bool focused = searchField_->hasFocus();
    // The window's width class, also before the page is shown: the frame it stands in (with or without
    // the shell's header) is chosen when it is pushed.
    const bool desktop = ReportPageFrame::desktopFor(this);
    builtDesktop_ = desktop;
    // Taken out of the old page first: replacePage has that page deleted later, and the field
    // would go with it.
    searchField_->setParent(this);
    searchField_->hide();
    QWidget *next = nullptr;
    if (!canView_) {
        next = reportNoPermissionState(this);
    } else {
        ReportPageFrame::Args args;
        args.title = pageTitle();
        args.section = args.title;
        args.sectionTitle = sectionTitle();
        args.desktopLabelGap = false;
        args.desktop = desktop;
        args.spacing = 16;
        auto *frame = new ReportPageFrame(args, this);
        frame->setObjectName(QStringLiteral("partyReportPage"));
        frame->body()->addWidget(body(desktop));
        frame->body()->addStretch(1);
        next = frame;
    }
    ReportPageFrame::replacePage(this, page_, next);
    // The field is visible to the screen if body() placed it again; on the no-permission page it
    // stays hidden and gets no focus.
    if (focused && searchField_->isVisibleTo(this))
        searchField_->setFocus();
}
