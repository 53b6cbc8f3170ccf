/*
 * Runs the shared life of a report page: it checks the rights, builds the frame for the window's
 * width, keeps the body's widgets across redraws and carries out exports. start() leads to
 * readRoleGates(), which attaches the subclass once and then either rebuilds the frame or only
 * asks for a redraw. A rebuild drops the old widgets and renders at once, while watched values and
 * column choices go through refresh(), which merges several requests into one. An export gets its
 * job from the subclass, in a worker if a maker is offered, and ends in runReportExport(), which
 * also reports failures. The remaining functions build small widgets and texts that report screens
 * share.
 */
#include "views/reports/screens/categories/item_report_screen.h"
#include "views/reports/widgets/export_notice.h"

#include "core/widgets/layout_clear.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/shell/desktop_layout.h"
#include "views/reports/widgets/report_page_frame.h"
#include "views/shell/header.h"

#include "bindings/registry.h"
#include "controllers/reports/report_controller_base.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_snack_bar.h"
#include "services/auth/auth_service.h"
#include "views/shell/page_drawer.h"

#include <QCoroFuture>
#include <QEvent>
#include <QFuture>
#include <QtConcurrent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool desktopWidth(const QWidget *w)
{
    // A widget not yet placed in a window is its own window, and its width says nothing about the
    // application's. The navigator's window is asked then, and without one a desktop is assumed.
    if (w && w->window() && w->window() != w)
        return Responsive::isDesktop(w->window()->width());
    if (QWidget *stack = AppNavigator::stack())
        return Responsive::isDesktop(stack->window()->width());
    return true;
}

} // namespace

ItemReportScreen::ItemReportScreen(QString permissionKey, QVariantMap arguments, QWidget *parent)
    : QWidget(parent), permissionKey_(std::move(permissionKey)),
      routeArgument_(arguments.value(QStringLiteral("argument")).toString())
{
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
}

ItemReportScreen::~ItemReportScreen()
{
    stopOperatorScopedGates();
}

void ItemReportScreen::start()
{
    // Set before the gates start, because readRoleGates() returns at once while it is false and
    // the page would stay unbuilt.
    started_ = true;
    startOperatorScopedGates(this);
}

QString ItemReportScreen::itemsReportsSection()
{
    return tx(u"تقارير الأصناف", u"Items Reports", u"Ürün Raporları");
}

// Ends in a colon and a blank, since the error text is appended directly.
QString ItemReportScreen::exportFailedPrefix()
{
    return tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
}

bool ItemReportScreen::canViewCostPrices()
{
    // Without a registry or a sign-in service the answer is no, so cost figures stay hidden.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    return Registry::instance().get<AuthService>().canViewCostPrices();
}

// The first call always builds the frame. After that only a change of the report right does; a
// change of the export right alone needs just a redraw, since keptHeader() has that right in its
// key.
void ItemReportScreen::readRoleGates()
{
    if (!started_)
        return;
    const bool allowed = ReportControllerBase::hasReportPermission(permissionKey_);
    canExport_ = SessionContext::roleGrants(QStringLiteral("item_reports_export"));
    const bool frameChanges = !framed_ || allowed != allowed_;
    allowed_ = allowed;
    // Attaching comes before any rendering, as renderBody() needs the controller. It happens once:
    // a right lost and regained finds the same controller still attached.
    if (allowed_ && !attached_) {
        attached_ = true;
        attach();
    }
    // The body is drawn again in place, so that a search text or a scroll position stays.
    if (frameChanges)
        rebuildFrame();
    else
        refresh();
}

void ItemReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the desktop threshold rebuilds the page; other resizes leave it to the
    // layouts. Before the first frame there is nothing to rebuild.
    if (framed_ && desktopWidth(this) != desktop_)
        rebuildFrame();
}

void ItemReportScreen::changeEvent(QEvent *event)
{
    // Every text of the page is in the new language, the frame's and the body's.
    if (event->type() == QEvent::LanguageChange && framed_)
        rebuildFrame();
    QWidget::changeEvent(event);
}

void ItemReportScreen::rebuildFrame()
{
    clearLayout(outer_);
    // A plain pointer that does not turn null with its layout. If the right is missing it stays
    // null, and renderNow() then does nothing.
    body_ = nullptr;
    framed_ = true;
    list_ = nullptr;
    status_ = nullptr;
    frameRebuilt();
    // Kept for resizeEvent(), which compares the new width against the layout built here.
    desktop_ = desktopWidth(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int inset = desktop_ ? desktopInset() : 16;
    column->setContentsMargins(inset, 0, inset, 0);
    column->setSpacing(0);
    if (desktop_) {
        outer_->addWidget(ReportPageFrame::header(sectionTitle(), breadcrumbPage(), this));
        if (showsDesktopLabel())
            column->addWidget(new CustomDesktopLabel(pageTitle(), true, content));
    } else {
        outer_->addWidget(reportAppBar(pageTitle(), this));
        column->addSpacing(22);
    }
    // Returns before a body is made, so the subclass's renderBody() is not reached without the
    // right.
    if (!allowed_) {
        column->addWidget(reportNoPermissionState(content), 1);
        outer_->addWidget(content, 1);
        return;
    }
    page_ = new QWidget(content);
    page_->setObjectName(QStringLiteral("report_body"));
    body_ = new QVBoxLayout(page_);
    body_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page_);
    outer_->addWidget(new DesktopLayout(new ReportScrollView(content)), 1);
    // Rendered directly and not through refresh(), so the new frame does not stand empty until the
    // scheduled call.
    renderNow();
}

QWidget *ItemReportScreen::keptHeader(const QString &key, const std::function<QWidget *()> &build)
{
    const QString full = key + QLatin1Char('|') + QString::number(int(activeLanguage())) + QLatin1Char('|') +
                         QString::number(canExport_);
    // The header is also built anew when the old one was deleted with its frame, even if the key
    // is the same. For a key K, language number 2 and the export right held, the full key is
    // "K|2|1".
    if (!header_ || full != headerKey_) {
        header_ = build();
        headerKey_ = full;
    }
    return header_;
}

void ItemReportScreen::renderNow()
{
    // A scheduled redraw can arrive after the frame was rebuilt without the right, when there is
    // no body to draw into.
    if (!body_ || !allowed_)
        return;
    renderBody(body_);
}

ItemReportScreen::Exporter &ItemReportScreen::exporterForTests()
{
    // One for the whole process and empty until set; runReportExport() uses the real engine while
    // it is empty.
    static Exporter exporter;
    return exporter;
}

void ItemReportScreen::watch(const QList<ObservableBase *> &values)
{
    for (ObservableBase *o : values)
        connect(o, &ObservableBase::changed, this, [this] { refresh(); });
}

void ItemReportScreen::setSelectedColumns(QStringList columns)
{
    selectedColumns_ = std::move(columns);
    refresh();
}

ReportCardList *ItemReportScreen::ensureCardList(QVBoxLayout *body, const QString &name)
{
    // The name counts only when the list is made; later calls get the same list until the frame is
    // rebuilt.
    if (!list_) {
        list_ = new ReportCardList({}, 350, page());
        list_->setObjectName(name);
        body->addWidget(list_);
    }
    return list_;
}

void ItemReportScreen::showStatus(QVBoxLayout *body, QWidget *status)
{
    // Comes before the hiding, because clearStatus() shows the list again. The list is hidden and
    // not deleted, so it can return as it was, and the old status goes, so at most one is up.
    clearStatus();
    if (list_)
        list_->hide();
    status_ = status;
    body->insertWidget(0, status);
}

void ItemReportScreen::clearStatus()
{
    // Deleted at once, after which the QPointer is null and a second call does no harm. A retry
    // click gets here only through a scheduled redraw, when the button's own handler has returned.
    delete status_.data();
    if (list_)
        list_->show();
}

CustomReportHeader::Args ItemReportScreen::reportHeaderArgs(const QString &title, const QStringList &columns)
{
    QPointer<ItemReportScreen> self(this);
    CustomReportHeader::Args h;
    h.title = title;
    h.columns = columns;
    h.selectedColumns = selectedColumns_;
    h.onColumnsChanged = [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
    // Nothing captured is read after the wait, so the header holding this callback may be replaced
    // while the export runs.
    h.onExport = [self](QString kind) -> QCoro::Task<void> {
        if (self)
            co_await self->_handleExport(kind);
    };
    h.showExport = canExport_;
    return h;
}

QCoro::Task<void> ItemReportScreen::_handleExport(QString kind)
{
    QPointer<ItemReportScreen> self(this);
    // The maker itself runs here on the UI thread, where it may read the screen; only the function
    // it returns goes to the worker.
    const std::function<ReportExportJob()> make = exportJobMaker();
    ReportExportJob job;
    if (make) {
        QFuture<ReportExportJob> making = QtConcurrent::run(make);
        job = co_await making;
        // The screen may have been closed while the rows were laid out; no member may be touched
        // before this check.
        if (!self)
            co_return;
    } else {
        job = exportJob();
    }
    co_await runExport(kind, job);
}

QCoro::Task<void> ItemReportScreen::runExport(QString kind, ReportExportJob job)
{
    co_await runReportExport(this, kind, job);
}

QCoro::Task<void> runReportExport(QWidget *screen, QString kind, ReportExportJob job)
{
    QPointer<QWidget> self(screen);
    // Taken before the first wait, so the message is in the language in which the export began.
    const QString prefix = ItemReportScreen::exportFailedPrefix();
    try {
        const ItemReportScreen::Exporter tester = ItemReportScreen::exporterForTests();
        ExportResult result;
        if (tester)
            result = co_await tester(kind, job);
        else if (kind == QLatin1String("pdf"))
            result = co_await ReportExportService::exportPdf(job.fileBase, job.headers, job.rows, job.title);
        else if (kind == QLatin1String("excel"))
            result = co_await ReportExportService::exportExcel(job.fileBase, job.headers, job.rows);
        else
            result = co_await ReportExportService::printTable(job.headers, job.rows, job.title);
        if (self)
            ExportNotice::showSaved(result, self);
        // A closed screen ends the export silently, whether it failed or not.
        if (!self || result.ok)
            co_return;
        // A failure without a text of its own reads, in English, "Export failed: no viewer
        // available".
        const QString text = prefix + result.error.value_or(QStringLiteral("no viewer available"));
        startDetached(AppSnackBar::danger(text, std::nullopt, self), self);
    } catch (const std::exception &e) {
        // C++ allows no co_await inside a handler, so the message is started detached.
        if (self)
            startDetached(AppSnackBar::danger(prefix + QString::fromUtf8(e.what()), std::nullopt, self), self);
    }
}

QWidget *reportButtonRow(const QList<QWidget *> &buttons)
{
    // Has no parent yet: the caller places it. Adding the buttons to the layout makes them
    // children of the row.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget *b : buttons)
        line->addWidget(b);
    return row;
}

QWidget *reportAppBar(const QString &title, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("report_app_bar"));
    auto *row = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("report_app_bar_back"));
    back->setAutoRaise(true);
    back->setMinimumSize(44, 44);
    // The arrow is chosen once, when the bar is built; a language change rebuilds the frame and
    // with it this bar.
    back->setText(bar->layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    QObject::connect(back, &QToolButton::clicked, bar, [] { AppNavigator::pop(); });
    row->addWidget(back);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("report_app_bar_title"));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(18);
    f.setBold(true);
    label->setFont(f);
    // The stretch gives the title all the room between the two buttons.
    row->addWidget(label, 1);
    row->addWidget(pageDrawerButton(bar));
    return bar;
}

QWidget *reportErrorView(const QString &message, std::function<void()> retry, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("report_error_view"));
    auto *column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    auto *icon = new QLabel(QStringLiteral("⚠"), view);
    icon->setAlignment(Qt::AlignCenter);
    QFont big = icon->font();
    big.setPixelSize(48);
    icon->setFont(big);
    icon->setStyleSheet(QStringLiteral("color: #EF4444;"));
    column->addWidget(icon);
    auto *text = new QLabel(message, view);
    text->setObjectName(QStringLiteral("report_error_text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #EF4444;"));
    column->addWidget(text);
    auto *button = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), view);
    button->setObjectName(QStringLiteral("report_retry"));
    button->setFlat(true);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, ThemeManager::currentPrimary());
    button->setPalette(p);
    // The callback is copied into the connection and goes with the view. An empty one leaves a
    // button that does nothing.
    QObject::connect(button, &QPushButton::clicked, view, [retry] {
        if (retry)
            retry();
    });
    column->addWidget(button, 0, Qt::AlignCenter);
    return view;
}

QWidget *reportLoadingBand(int height, QWidget *parent)
{
    auto *band = new QWidget(parent);
    band->setObjectName(QStringLiteral("report_loading"));
    band->setMinimumHeight(height);
    auto *column = new QVBoxLayout(band);
    auto *bar = new QProgressBar(band);
    // A range from 0 to 0 makes Qt show a moving busy bar instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    column->addWidget(bar, 0, Qt::AlignCenter);
    return band;
}

// The index is a position in the list of levels in stockLevelOptions(), so the two orders must
// change together. Index 3, like any other outside 0 to 2, gives "Available".
QString stockLevelLabel(int filterIndex)
{
    switch (filterIndex) {
    case 0:
        return tx(u"كمية سالبة", u"Negative", u"Negatif");
    case 1:
        return tx(u"كمية صفر", u"Zero", u"Sıfır");
    case 2:
        return tx(u"عند حد الطلب", u"At reorder limit", u"Sipariş sınırında");
    default:
        return tx(u"متوفرة", u"Available", u"Mevcut");
    }
}

QString noMatchingItemsText()
{
    return tx(u"لا توجد أصناف مطابقة", u"No matching items", u"Eşleşen ürün yok");
}
