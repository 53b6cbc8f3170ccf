/*
 * Lays out a title row whose optional parts appear according to Args. A filter tap goes straight
 * to the screen's callback, while an export goes from the menu to _runExport, through the
 * confirmation if one is set, and on to ReportExportBusy with the column lists. What depends on
 * the window's width or on the layout direction is set again on show and on resize. eye_, filter_
 * and export_ stay null when their part is left out, so the code that uses them later tests for
 * that.
 */
#include "views/reports/widgets/custom_report_header.h"

#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_export_busy.h"
#include "views/reports/widgets/report_styles.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

CustomReportHeader::CustomReportHeader(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CustomReportHeader"));
    const bool desktop = Responsive::isDesktop(parent ? parent : this);
    const double windowWidth = Responsive::windowWidth(parent ? parent : this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    // One percent of the window's width, but at least 4: a 1200 wide window gives 12, a 300 wide
    // one gives 4 instead of 3.
    row->setSpacing(std::max(4, int(windowWidth * 0.01)));

    auto *title = new QLabel(args_.title, this);
    title->setObjectName(QStringLiteral("reportHeaderTitle"));
    reportText(ColorsManager::brandBlue(), desktop ? 20.0 : 16.0, 700).applyTo(title);
    row->addWidget(title, 1);

    if (args_.leading) {
        args_.leading->setParent(this);
        row->addWidget(args_.leading);
    }
    if (args_.showFilter) {
        filter_ = new QPushButton(this);
        filter_->setObjectName(QStringLiteral("reportHeaderFilter"));
        filter_->setCursor(Qt::PointingHandCursor);
        styleFilter();
        connect(filter_, &QPushButton::clicked, this, [this] {
            if (args_.onFilterTap)
                args_.onFilterTap();
        });
        row->addWidget(filter_);
    }
    if (!args_.columns.isEmpty()) {
        eye_ = new ReportActionSquare(QStringLiteral("eye"), desktop ? 44 : 48, this);
        eye_->setObjectName(QStringLiteral("reportHeaderColumns"));
        BoxDecoration tint;
        tint.color = ReportStyles::actionTint();
        tint.borderRadius = BorderRadiusDirectional::all(14);
        eye_->setDecoration(tint);
        connect(eye_, &QToolButton::clicked, this, &CustomReportHeader::openColumnsMenu);
        row->addWidget(eye_);
    }
    if (args_.showExport) {
        // The menu callback holds a QPointer, so a choice that arrives after the header is
        // destroyed does nothing.
        QPointer<CustomReportHeader> self(this);
        CustomBtnSingleSelectDropdown::Args menu = CustomBtnSingleSelectDropdown::exportMenu([self](const QString &kind) {
            if (self)
                ReportExportBusy::startDetachedExport(self->_runExport(kind));
        });
        export_ = new CustomBtnSingleSelectDropdown(std::move(menu), this);
        export_->setObjectName(QStringLiteral("reportHeaderExport"));
        row->addWidget(export_);
    }
}

void CustomReportHeader::openColumnsMenu()
{
    // A menu that was closed has deleted itself through WA_DeleteOnClose and left this QPointer
    // null; one still open is released here before its successor is made.
    if (columnsMenu_)
        columnsMenu_->deleteLater();
    columnsMenu_ = new QMenu(this);
    columnsMenu_->setObjectName(QStringLiteral("reportColumnsMenu"));
    columnsMenu_->setAttribute(Qt::WA_DeleteOnClose);
    columnsMenu_->addActions(
        ReportColumnUtils::buildColumnsPopupItems(args_.columns, args_.onColumnsChanged, args_.selectedColumns, columnsMenu_));
    // Without columns there is no eye button, and the menu then drops from the header's own lower
    // left corner.
    const QWidget *anchor = eye_ ? static_cast<QWidget *>(eye_) : this;
    columnsMenu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QCoro::Task<void> CustomReportHeader::_runExport(QString kind)
{
    if (!args_.onExport)
        co_return;
    // The header may be destroyed while the confirmation is open, so the callbacks are copied into
    // the coroutine's frame and self is tested before args_ or this is used again.
    QPointer<CustomReportHeader> self(this);
    const ExportAction onExport = args_.onExport;
    if (args_.confirmExport) {
        const ConfirmExport confirm = args_.confirmExport;
        const bool yes = co_await confirm(kind);
        if (!yes || !self)
            co_return;
    }
    // The captures live in the lambda object and not in the frame of the coroutine it starts, so
    // the action has to be kept alive until its task has ended.
    ReportExportBusy::Action action = [onExport, kind]() -> QCoro::Task<void> { co_await onExport(kind); };
    co_await ReportExportBusy::runWithColumns(args_.columns, this, std::move(action), args_.onColumnsChanged, args_.selectedColumns);
}

void CustomReportHeader::placeExportMenu()
{
    if (!export_)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right, the menu starts 160 before the window's right edge, so at 840 in a 1000 wide
    // window; below 160 it stops at 0.
    export_->setMenuLeft(rtl ? 16 : std::max(0, window()->width() - 160));
}

void CustomReportHeader::styleFilter()
{
    if (!filter_)
        return;
    const int desktop = Responsive::isDesktop(this) ? 1 : 0;
    // filterDesktop_ starts at -1, which equals neither 0 nor 1, so the first call applies the
    // look; later calls go on only when the window changes between the two looks.
    if (desktop == filterDesktop_)
        return;
    filterDesktop_ = desktop;
    const QColor iconColor = desktop ? ColorsManager::brandBlue() : ColorsManager::white();
    filter_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("filter"), iconColor, 20, 20)));
    filter_->setText(desktop ? tx(u"فلترة", u"Filter", u"Filtre") : QString());
    filter_->setProperty("kind", desktop ? QStringLiteral("tinted") : QStringLiteral("primary"));
    filter_->setMinimumHeight(desktop ? 44 : 48);
    // Qt does not evaluate style sheet selectors again when a dynamic property changes; without
    // this pair the button would keep the look of its former "kind".
    filter_->style()->unpolish(filter_);
    filter_->style()->polish(filter_);
}

void CustomReportHeader::showEvent(QShowEvent *event)
{
    styleFilter();
    placeExportMenu();
    QWidget::showEvent(event);
}

void CustomReportHeader::resizeEvent(QResizeEvent *event)
{
    styleFilter();
    placeExportMenu();
    QWidget::resizeEvent(event);
}
