/*
 * Shows one party's account statement with a simple and a detailed table, preset or custom
 * periods, and export. User actions go to the binding as detached tasks, and the results come back
 * through its observables, not through return values. Most changes are gathered by a zero-delay
 * timer that calls the refresh methods, while export changes are drawn at once. Each refresh
 * method reads the current state from the binding and can be repeated freely. The constructor must
 * create the binding first, then the widgets, and start loading last.
 */
#include "views/reports/screens/statement/party_statement_screen.h"
#include "core/widgets/popup_placement.h"

#include "bindings/registered.h"
#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_localizations.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/period_filter_dialog.h"
#include "core/session/session_context.h"
#include "views/reports/screens/statement/party_statement_binding.h"
#include "views/reports/screens/statement/statement_texts.h"
#include "views/reports/screens/statement/widgets/statement_detailed_table.h"
#include "views/reports/screens/statement/widgets/statement_header_band.h"
#include "views/reports/screens/statement/widgets/statement_simple_table.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kTextScaleCap = 1.3;
// Each key has several uses: it names the chip, is compared with the range's key, and is passed to
// applyPreset, except "custom", which opens the dialog. A new key also needs a branch in chipText,
// or its chip gets the all-time text.
const char *const kPresetKeys[] = {"allTime", "today", "thisWeek", "thisMonth", "custom"};
// The values are indexes into content_, so they must keep the order in which _body adds the pages.
enum Page { loadingPage, errorPage, emptyPage, tablePage };

// Looked up anew on each call, so that retranslate() gets the language active at that moment.
const StatementTexts &texts()
{
    return StatementTexts::of(AppLocalizations::forActiveLanguage());
}

// The registered report controller of the kind, registered first when there is none (it then
// joins the controllers dropped at sign-out through the registration at start-up).
template <typename Controller>
Controller &reportController()
{
    if (!Registry::hasInstance()) {
        // Outside the running app (no registry installed): one instance of this process.
        static Controller *detached = new Controller;
        return *detached;
    }
    Registry &registry = Registry::instance();
    if (!registry.isRegistered<Controller>())
        registry.lazy<Controller>([](Registry &) { return std::make_unique<Controller>(); });
    return registry.get<Controller>();
}

// The dimming barrier over the whole page while an export runs: it takes every pointer event.
class ExportOverlay : public QWidget {
public:
    explicit ExportOverlay(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("party_statement_export_overlay"));
        // Qt then leaves the background unpainted, and the page stays visible through the
        // translucent fill of paintEvent.
        setAttribute(Qt::WA_NoSystemBackground);
        auto *column = new QVBoxLayout(this);
        column->addStretch();
        column->addWidget(new CustomLoadingWidget(40, QColor(), this), 0, Qt::AlignCenter);
        column->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Alpha 64 of 255 is about a quarter black.
        p.fillRect(rect(), QColor(0, 0, 0, 64));
    }
};

QString chipText(const QString &key)
{
    const StatementTexts &t = texts();
    if (key == QLatin1String("today"))
        return t.today;
    if (key == QLatin1String("thisWeek"))
        return t.thisWeek;
    if (key == QLatin1String("thisMonth"))
        return t.thisMonth;
    if (key == QLatin1String("custom"))
        return t.custom;
    return t.allTime;
}

} // namespace

PartyStatementScreen *PartyStatementScreen::customer(QString customerId, QString name)
{
    return new PartyStatementScreen(PartyStatementKind::customer, std::move(customerId), std::move(name), false);
}

PartyStatementScreen *PartyStatementScreen::supplier(QString supplierId, QString name, bool embedded)
{
    return new PartyStatementScreen(PartyStatementKind::supplier, std::move(supplierId), std::move(name), embedded);
}

PartyStatementScreen::PartyStatementScreen(PartyStatementKind kind, QString partyId, QString name, bool embedded,
                                           QWidget *parent)
    : QWidget(parent), kind_(kind), partyId_(std::move(partyId)), name_(std::move(name)), embedded_(embedded)
{
    setObjectName(QStringLiteral("party_statement_screen"));
    // Has to come first: the refresh methods called further down dereference _binding. The redraws
    // it schedules wait for the event loop, by which time the widgets exist.
    bindController();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Standalone, the screen has both a desktop header and a narrow app bar, and refreshFrame
    // shows one of them. Embedded, neither is created, so desktopHeader_, appBar_ and appBarTitle_
    // stay null and later code must check them.
    if (!embedded_) {
        desktopHeader_ = new Header(true, texts().accountStatement, name_, false, std::nullopt, false, true, this);
        desktopHeader_->setObjectName(QStringLiteral("party_statement_header"));
        column->addWidget(desktopHeader_);
        appBar_ = new QWidget(this);
        appBar_->setObjectName(QStringLiteral("party_statement_app_bar"));
        auto *bar = new QHBoxLayout(appBar_);
        auto *back = new QToolButton(appBar_);
        back->setObjectName(QStringLiteral("party_statement_back"));
        back->setText(QStringLiteral("‹"));
        connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
        appBarTitle_ = new QLabel(appBar_);
        appBarTitle_->setAlignment(Qt::AlignCenter);
        bar->addWidget(back);
        bar->addWidget(appBarTitle_, 1);
        column->addWidget(appBar_);
        column->addWidget(new DesktopLayout(_body(), this), 1);
    } else {
        column->addWidget(_body(), 1);
    }
    // The overlay belongs to no layout, so refreshOverlay and resizeEvent set its geometry by
    // hand. As a child of the screen and not of the body, it covers the header too and stays
    // enabled when the body is disabled.
    overlay_ = new ExportOverlay(this);
    overlay_->hide();

    startOperatorScopedGates(this);
    // The widgets were built without texts, so this pass gives them their first wording and state.
    // It precedes the load because a QCoro task runs at once up to its first suspension and may
    // already change the observables.
    retranslate();
    refreshFrame();
    refreshHeaderBand();
    refreshRange();
    refreshToggle();
    refreshContent();
    refreshOverlay();
    // The controller switches detailed mode off, takes the report's period and loads.
    startDetached(_binding->openStatementById(partyId_, name_), this);
}

PartyStatementScreen::~PartyStatementScreen()
{
    // Ends what the constructor began with startOperatorScopedGates, before the members that
    // readRoleGates uses are destroyed.
    stopOperatorScopedGates();
}

void PartyStatementScreen::bindController()
{
    // One call per screen: a second would connect another timer and draw every change twice.
    Q_ASSERT(!_binding);
    if (kind_ == PartyStatementKind::supplier)
        _binding = std::make_unique<SupplierStatementBinding>(reportController<GeneralSupplierReportController>());
    else
        _binding = std::make_unique<CustomerStatementBinding>(reportController<GeneralCustomerReportController>());

    // Changes of one event-loop turn are drawn once.
    auto *pending = new QTimer(this);
    // Single shot with interval 0: start() on a pending timer only restarts it. If a load changes
    // the loading flag, the data and the range in one go, three signals lead to one timeout and
    // one redraw.
    pending->setSingleShot(true);
    pending->setInterval(0);
    connect(pending, &QTimer::timeout, this, [this] {
        refreshHeaderBand();
        refreshToggle();
        refreshRange();
        refreshContent();
    });
    auto schedule = [pending] { pending->start(); };
    // The casts give the list a single element type, and a null observable stays null through
    // them, which is why each entry is checked before connecting.
    for (ObservableBase *o : {static_cast<ObservableBase *>(_binding->isLoading()),
                              static_cast<ObservableBase *>(_binding->error()), _binding->statementChanged(),
                              static_cast<ObservableBase *>(_binding->detailed()),
                              static_cast<ObservableBase *>(_binding->rangeObservable())})
        if (o)
            connect(o, &ObservableBase::changed, this, schedule);
    // Not routed through the timer, so the barrier is up as soon as the flag changes and a second
    // click finds the page already blocked.
    if (Observable<bool> *exporting = _binding->isExporting())
        connect(exporting, &ObservableBase::changed, this, [this] {
            refreshExport();
            refreshOverlay();
        });
}

void PartyStatementScreen::readRoleGates()
{
    // Only the stored permission changes here; refreshExport combines it with the busy state, so
    // the two can change in either order.
    canExport_ = SessionContext::roleGrants(QStringLiteral("item_reports_export"));
    refreshExport();
}

QWidget *PartyStatementScreen::_body()
{
    auto *body = new QWidget(this);
    body_ = body;
    body->setObjectName(QStringLiteral("party_statement_body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    // Created blank; refreshHeaderBand fills in the account number, name and currency.
    band_ = new StatementHeaderBand(QString(), QString(), QString(), QString(), QString(), QString(), body);
    column->addWidget(band_);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(_segmentedToggle(), 1);
    row->addWidget(_exportButton());
    column->addLayout(row);
    column->addWidget(_rangeBar());

    content_ = new QStackedWidget(body);
    content_->setObjectName(QStringLiteral("party_statement_content"));
    auto *loading = new QWidget(content_);
    auto *lc = new QVBoxLayout(loading);
    lc->addWidget(new CustomLoadingWidget(40, QColor(), loading), 0, Qt::AlignCenter);
    loading->setObjectName(QStringLiteral("party_statement_loading"));
    content_->addWidget(loading);
    content_->addWidget(_errorState());
    empty_ = new QLabel(content_);
    empty_->setObjectName(QStringLiteral("party_statement_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    TextStyle grey;
    grey.color = ColorsManager::grayLight500();
    grey.fontSize = 14;
    grey.applyTo(empty_);
    content_->addWidget(empty_);
    tablePage_ = new QWidget(content_);
    tablePage_->setObjectName(QStringLiteral("party_statement_table_page"));
    // No system text scaler in Qt Widgets: the ambient scale (1) held under the cap of 1.3.
    tablePage_->setProperty("kaveloTextScale", std::min(statementTextScale(this), kTextScaleCap));
    tableColumn_ = new QVBoxLayout(tablePage_);
    tableColumn_->setContentsMargins(0, 0, 0, 0);
    tableColumn_->setSpacing(0);
    // The closing line exists from the start with an empty statement, while the table above it is
    // made by refreshContent once there is something to show.
    closing_ = new StatementClosingLine(PartyStatement{}, tablePage_);
    tableColumn_->addWidget(closing_);
    content_->addWidget(tablePage_);
    column->addWidget(content_, 1);
    return body;
}

QWidget *PartyStatementScreen::_segmentedToggle()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("party_statement_toggle"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    simple_ = new QPushButton(box);
    simple_->setObjectName(QStringLiteral("party_statement_simple"));
    detailed_ = new QPushButton(box);
    detailed_->setObjectName(QStringLiteral("party_statement_detailed"));
    // The two buttons are checkable but in no exclusive group, so Qt does not keep them opposite;
    // refreshToggle does, from the controller's flag.
    for (QPushButton *b : {simple_, detailed_}) {
        b->setCheckable(true);
        b->setMinimumHeight(36);
        row->addWidget(b, 1);
    }
    connect(simple_, &QPushButton::clicked, this, [this] { tapToggle(false); });
    connect(detailed_, &QPushButton::clicked, this, [this] { tapToggle(true); });
    return box;
}

void PartyStatementScreen::tapToggle(bool detailed)
{
    Observable<bool> *flag = _binding->detailed();
    // Qt has already flipped the tapped button by now. Tapping "simple" while simple mode is on
    // would leave both buttons unchecked, and no observable changes to correct it, so the state is
    // put back here. Calling toggleDetailed in that case would switch to the wrong table.
    if (!flag || flag->get() == detailed) {
        refreshToggle();
        return;
    }
    startDetached(_binding->toggleDetailed(), this);
}

QWidget *PartyStatementScreen::_exportButton()
{
    exportSlot_ = new QWidget(this);
    exportSlot_->setObjectName(QStringLiteral("party_statement_export"));
    auto *row = new QHBoxLayout(exportSlot_);
    row->setContentsMargins(0, 0, 0, 0);
    exportButton_ = new QToolButton(exportSlot_);
    exportButton_->setObjectName(QStringLiteral("party_statement_export_button"));
    exportButton_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("assets/icons/share.svg"),
                                                           ColorsManager::brandBlue(), 22, 22)));
    exportButton_->setIconSize(QSize(22, 22));
    exportButton_->setFixedSize(40, 40);
    menu_ = new QMenu(exportButton_);
    menu_->setObjectName(QStringLiteral("party_statement_export_menu"));
    // The order must match the labels array in retranslate, which assigns the texts by position.
    // The strings themselves are the format names handed to exportStatement.
    for (const char *value : {"print", "pdf", "excel"}) {
        QAction *a = menu_->addAction(QString());
        a->setData(QString::fromLatin1(value));
        connect(a, &QAction::triggered, this, [this, v = QString::fromLatin1(value)] { chooseExport(v); });
    }
    connect(exportButton_, &QToolButton::clicked, this, [this] {
        // popup() expects screen coordinates. The button is fixed at 40 by 40, so the local point
        // (0, 40) is its lower left corner.
        menu_->popup(exportButton_->mapToGlobal(QPoint(0, exportButton_->height())));
        PopupPlacement::keepInsideWindow(menu_, exportButton_);
    });
    exportBusy_ = new CustomLoadingWidget(18, QColor(), exportSlot_);
    // Same size as the button it replaces, so the toggle beside it keeps its width when an export
    // starts or ends.
    exportBusy_->setFixedSize(40, 40);
    row->addWidget(exportButton_);
    row->addWidget(exportBusy_);
    return exportSlot_;
}

void PartyStatementScreen::chooseExport(const QString &format)
{
    // A menu that was already open can still deliver a choice after an export has begun; that
    // choice is dropped. A null flag does not block.
    Observable<bool> *exporting = _binding->isExporting();
    if (exporting && exporting->get())
        return;
    startDetached(_binding->exportStatement(format, AppLocalizations::forActiveLanguage(), this), this);
}

QWidget *PartyStatementScreen::_errorState()
{
    errorPage_ = new QWidget(this);
    errorPage_->setObjectName(QStringLiteral("party_statement_error"));
    auto *column = new QVBoxLayout(errorPage_);
    column->addStretch();
    auto *icon = new QLabel(QStringLiteral("⚠"), errorPage_);
    icon->setAlignment(Qt::AlignCenter);
    TextStyle red;
    red.color = ColorsManager::errorRed();
    red.fontSize = 40;
    red.applyTo(icon);
    errorTitle_ = new QLabel(errorPage_);
    errorTitle_->setAlignment(Qt::AlignCenter);
    TextStyle bold;
    bold.fontSize = 16;
    bold.fontWeight = 700;
    bold.applyTo(errorTitle_);
    errorText_ = new QLabel(errorPage_);
    errorText_->setObjectName(QStringLiteral("party_statement_error_text"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    // Room for three lines of wrapped text plus 4 pixels: a line spacing of 16 gives 3 * 16 + 4 =
    // 52. A long error message therefore cannot push the retry button out of the page.
    errorText_->setMaximumHeight(3 * errorText_->fontMetrics().lineSpacing() + 4);
    TextStyle small;
    small.fontSize = 12;
    small.color = ColorsManager::grayLight500();
    small.applyTo(errorText_);
    retry_ = new QPushButton(errorPage_);
    retry_->setObjectName(QStringLiteral("party_statement_retry"));
    connect(retry_, &QPushButton::clicked, this, [this] { startDetached(_binding->retry(), this); });
    column->addWidget(icon);
    column->addWidget(errorTitle_);
    column->addWidget(errorText_);
    column->addWidget(retry_, 0, Qt::AlignCenter);
    column->addStretch();
    return errorPage_;
}

QWidget *PartyStatementScreen::_rangeBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("party_statement_range_bar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *scroll = new QScrollArea(bar);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the chip row fill the width when there is room, with the stretch at its end taking up
    // the rest; a narrower window scrolls it sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(44);
    auto *chips = new QWidget(scroll);
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const char *key : kPresetKeys)
        row->addWidget(_rangeChip(QString::fromLatin1(key)));
    row->addStretch();
    scroll->setWidget(chips);
    column->addWidget(scroll);
    periodLine_ = new QLabel(bar);
    periodLine_->setObjectName(QStringLiteral("party_statement_period_line"));
    column->addWidget(periodLine_);
    return bar;
}

QPushButton *PartyStatementScreen::_rangeChip(const QString &key)
{
    auto *chip = new QPushButton(this);
    chip->setObjectName(QStringLiteral("party_statement_chip_") + key);
    chip->setCheckable(true);
    // refreshRange and retranslate find out from this property which preset the chip stands for;
    // its text is set later by retranslate.
    chip->setProperty("presetKey", key);
    connect(chip, &QPushButton::clicked, this, [this, key] { tapPreset(key); });
    chips_ << chip;
    return chip;
}

void PartyStatementScreen::tapPreset(const QString &key)
{
    // A tap toggles the chip by itself: the chips always show the range's key.
    if (key == QLatin1String("custom"))
        startDetached(_pickRange(), this);
    else
        startDetached(_binding->applyPreset(key), this);
    // Needed even when the range stays the same, because then no signal triggers a redraw. With
    // "today" active, tapping "custom" checks that chip, and this call moves the mark back to
    // "today". If the dialog later applies a range, its change signal refreshes the chips again.
    refreshRange();
}

QCoro::Task<void> PartyStatementScreen::_pickRange()
{
    // The screen can be deleted while the dialog is open, so this pointer is tested after the
    // await, before any member is used.
    QPointer<PartyStatementScreen> self(this);
    const PartyDateRange range = _binding->watchRange();
    // Left empty for an all-time range, so the dialog is not handed that range's outer limits as
    // if they had been chosen.
    std::optional<QDateTime> from, to;
    if (!range.isAllTime()) {
        from = range.start;
        to = range.end;
    }
    const std::optional<PeriodFilterResult> picked = co_await showPeriodFilterDialog(this, from, to, false);
    if (!self || !picked)
        co_return;
    // A reset and a confirmation without any date both mean all time. A cancelled dialog returned
    // above and leaves the range untouched.
    if (picked->reset || (!picked->from && !picked->to)) {
        co_await _binding->applyPreset(QStringLiteral("allTime"));
        co_return;
    }
    // An open end is filled in: with only an end date the range starts on 1 January 2000 at 00:00,
    // and with only a start date it runs up to the present moment.
    const QDateTime start = picked->from ? *picked->from : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime end = picked->to ? *picked->to : Clock::now();
    co_await _binding->applyRange(start, end);
}

void PartyStatementScreen::refreshFrame()
{
    // Stands for the embedded case; the app bar is created together with the header, so one check
    // covers both.
    if (!desktopHeader_)
        return;
    const bool desktop = Responsive::isDesktop(this);
    desktopHeader_->setVisible(desktop);
    appBar_->setVisible(!desktop);
}

void PartyStatementScreen::refreshHeaderBand()
{
    const StatementTexts &t = texts();
    const auto statement = _binding->statement(AppLocalizations::forActiveLanguage());
    // Until a statement with an account name has arrived, the name given to the constructor is
    // shown.
    const QString name = statement->accountName.isEmpty() ? name_ : statement->accountName;
    band_->setTexts(t.accountNo, statement->accountNumber, _binding->accountNameLabel(AppLocalizations::forActiveLanguage()), name,
                    t.currency, CurrencyHelper::symbol());
}

void PartyStatementScreen::refreshToggle()
{
    // Without a controller the flag is null and simple mode is shown as active.
    const bool on = _binding->detailed() && _binding->detailed()->get();
    simple_->setChecked(!on);
    detailed_->setChecked(on);
}

void PartyStatementScreen::refreshRange()
{
    const QString key = _binding->rangeLabelKey();
    // Sets every chip, not just the matching one, which also undoes the check mark Qt gives a
    // tapped chip. A key that belongs to no chip leaves them all unchecked.
    for (QPushButton *chip : chips_)
        chip->setChecked(chip->property("presetKey").toString() == key);
    periodLine_->setText(texts().timePeriod + QStringLiteral(": ") +
                         _binding->rangeLabel(AppLocalizations::forActiveLanguage()));
}

void PartyStatementScreen::refreshExport()
{
    // The role gates may be read before _body has built the slot, and for the same reason _binding
    // is checked below.
    if (!exportSlot_)
        return;
    // Permission hides the whole slot; the busy state only swaps the button and the spinner inside
    // it.
    exportSlot_->setVisible(canExport_);
    const bool busy = _binding && _binding->isExporting() && _binding->isExporting()->get();
    exportButton_->setVisible(!busy);
    exportBusy_->setVisible(busy);
}

void PartyStatementScreen::refreshOverlay()
{
    const bool busy = _binding->isExporting() && _binding->isExporting()->get();
    overlay_->setGeometry(rect());
    overlay_->setVisible(busy);
    // Raised each time it is shown, so that it lies above any sibling widget created or raised
    // since.
    if (busy)
        overlay_->raise();
    // The barrier takes the pointer; the page takes no keys either while an export runs.
    if (body_)
        body_->setEnabled(!busy);
}

void PartyStatementScreen::refreshContent()
{
    const AppLocalizations &l10n = AppLocalizations::forActiveLanguage();
    // The order of the checks decides what is seen: loading hides an old error, and an error hides
    // a statement left from an earlier load. The early returns leave an existing table untouched
    // behind the other page.
    if (_binding->isLoading() && _binding->isLoading()->get()) {
        content_->setCurrentIndex(loadingPage);
        return;
    }
    if (_binding->error() && !_binding->error()->get().isEmpty()) {
        errorText_->setText(_binding->error()->get());
        content_->setCurrentIndex(errorPage);
        return;
    }
    const auto statement = _binding->statement(l10n);
    if (statement->isEmpty()) {
        content_->setCurrentIndex(emptyPage);
        return;
    }
    const bool detailed = _binding->detailed() && _binding->detailed()->get();
    const QString opening = _binding->openingLabel(l10n);
    // Deleting the widget also removes it from tableColumn_, so the new table can again go in at
    // index 0. This method is called by the constructor, the timer and changeEvent, not by a
    // signal of the table itself.
    if (table_ && tableDetailed_ != detailed) {
        // A switch between the tables starts the other one afresh.
        delete table_;
        table_ = nullptr;
    }
    if (!table_) {
        // The two tables are unrelated types to the conditional operator, so one side is cast to
        // their common base.
        table_ = detailed ? static_cast<StatementTableFrame *>(new StatementDetailedTable(statement, opening, tablePage_))
                          : new StatementSimpleTable(statement, opening, tablePage_);
        tableDetailed_ = detailed;
        // Index 0 puts the table above the closing line, and the stretch of 1 gives it all the
        // spare height.
        tableColumn_->insertWidget(0, table_, 1);
    } else {
        // In the same mode the table widget is kept and only receives the new statement, for
        // instance after a change of period.
        table_->setStatement(statement, opening);
    }
    // Updated on both paths, so that the closing line belongs to the same statement as the rows
    // above it.
    closing_->setStatement(*statement);
    content_->setCurrentIndex(tablePage);
}

void PartyStatementScreen::retranslate()
{
    const StatementTexts &t = texts();
    if (appBarTitle_)
        appBarTitle_->setText(t.accountStatement);
    simple_->setText(t.simple);
    detailed_->setText(t.detailed);
    // Same order as the formats in _exportButton: print, pdf, excel.
    const QString labels[] = {t.print, t.pdfFile, t.excelFile};
    const auto actions = menu_->actions();
    for (int i = 0; i < actions.size() && i < 3; ++i)
        actions[i]->setText(labels[i]);
    for (QPushButton *chip : chips_)
        chip->setText(chipText(chip->property("presetKey").toString()));
    errorTitle_->setText(t.somethingWentWrong);
    retry_->setText(QStringLiteral("↻ ") + t.retry);
    empty_->setText(t.noItemsFound);
}

void PartyStatementScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Such an event may arrive before _body has run, hence the test of content_. The toggle,
    // export and overlay states do not depend on the language and are not refreshed.
    if (event->type() == QEvent::LanguageChange && content_) {
        retranslate();
        refreshHeaderBand();
        refreshRange();
        refreshContent();
    }
}

void PartyStatementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is still null if a resize comes during construction. Otherwise it has to follow
    // the new size here, even when hidden or in the middle of an export.
    if (overlay_)
        overlay_->setGeometry(rect());
    refreshFrame();
}
