/*
 * Builds the shared pieces of the sales period reports as plain widgets, texts and coroutines, and
 * the base screen that puts them together. Widgets are filled once from the values they are given
 * and do not follow later changes, so a new state needs newly built ones. A tap goes through a
 * callback to the period controller, either directly for a preset or retry, or after the period
 * dialog for a custom range. Callbacks and coroutines hold the screen and controller through
 * guarded pointers and test them again after waiting, because either can be gone by then. An
 * export checks the right, then the kind, cuts the data to the chosen columns and hands it to the
 * engine.
 */
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/export_notice.h"

#include "bindings/registry.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/period_filter_dialog.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_filter_chips.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

// Arabic is the default branch, so a language other than Turkish and English also gets the Arabic
// text.
QString SalesPeriodReportParts::text(AppLanguage language, QStringView ar, QStringView en, QStringView tr)
{
    switch (language) {
    case AppLanguage::Turkish:
        return tr.toString();
    case AppLanguage::English:
        return en.toString();
    default:
        return ar.toString();
    }
}

QString SalesPeriodReportParts::presetLabel(AppLanguage l, const QString &key)
{
    if (key == QLatin1String("today"))
        return text(l, u"اليوم", u"Today", u"Bugün");
    if (key == QLatin1String("thisWeek"))
        return text(l, u"هذا الأسبوع", u"This Week", u"Bu Hafta");
    if (key == QLatin1String("thisMonth"))
        return text(l, u"هذا الشهر", u"This Month", u"Bu Ay");
    if (key == QLatin1String("custom"))
        return text(l, u"مخصص", u"Custom", u"Özel");
    // "allTime" has no test of its own: it lands here together with an empty or unknown key.
    return text(l, u"كل الفترات", u"All time", u"Tüm zamanlar");
}

QString SalesPeriodReportParts::salesReportsLabel(AppLanguage l)
{
    return text(l, u"تقارير المبيعات", u"Sales Reports", u"Satış Raporları");
}

QString SalesPeriodReportParts::dateText(const Dates &date)
{
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

SalesPeriodReportParts::Dates SalesPeriodReportParts::parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The text must be a real calendar day: "31/02/2024" matches the pattern but gives an invalid
    // date, so the result is none. The pattern is the one dateText writes, so a shown date can be
    // read back.
    const QDate date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString SalesPeriodReportParts::rangeText(const Dates &from, const Dates &to)
{
    // A missing side leaves its place empty but keeps the dash: with only a to date of 05/03/2024
    // the result is " - 05/03/2024".
    return dateText(from) + QStringLiteral(" - ") + dateText(to);
}

QString SalesPeriodReportParts::exportTitle(AppLanguage l, const QString &title, const Dates &from, const QString &presetKey,
                                            const Dates &to)
{
    // The dates are tested before the key, so without either date the title says "All time"
    // whatever preset is passed.
    if (!from && !to)
        return title + QStringLiteral(" - ") + presetLabel(l, QStringLiteral("allTime"));
    const QString range = QStringLiteral(" (") + rangeText(from, to) + QLatin1Char(')');
    // For the title "Sales" and 01/03/2024 to 31/03/2024, "thisMonth" gives "Sales - This Month
    // (01/03/2024 - 31/03/2024)". A key outside these three, such as "custom" or "allTime", gives
    // "Sales (01/03/2024 - 31/03/2024)".
    if (presetKey == QLatin1String("today") || presetKey == QLatin1String("thisWeek") || presetKey == QLatin1String("thisMonth"))
        return title + QStringLiteral(" - ") + presetLabel(l, presetKey) + range;
    return title + range;
}

bool SalesPeriodReportParts::canExportReports()
{
    return SessionContext::roleGrants(QStringLiteral("item_reports_export"));
}

QWidget *SalesPeriodReportParts::chip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent,
                                      const QString &objectName, bool calendarIcon)
{
    auto *button = new QPushButton(calendarIcon ? QStringLiteral("📅 ") + label : label, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    // The look is set from the selection at creation, as is the state the click handler restores,
    // so another selection needs a new chip.
    button->setProperty("kind", selected ? QStringLiteral("chipSelected") : QStringLiteral("chip"));
    // A checkable button has already toggled itself when clicked is emitted, which is why the
    // handler first puts the state back and only then runs the action.
    QObject::connect(button, &QPushButton::clicked, button, [button, selected, onTap = std::move(onTap)] {
        button->setChecked(selected); // the chip shows the controller's choice, not the click
        if (onTap)
            onTap();
    });
    return button;
}

QWidget *SalesPeriodReportParts::presetChips(const QString &current, std::function<void(QString)> onPreset,
                                             std::function<void()> openDialog, QWidget *parent, const QString &namePrefix)
{
    const AppLanguage l = activeLanguage();
    // Made without a parent because the scroll area takes ownership of it in setWidget below.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString key : {QStringLiteral("allTime"), QStringLiteral("today"), QStringLiteral("thisWeek"),
                              QStringLiteral("thisMonth"), QStringLiteral("custom")}) {
        const bool custom = key == QLatin1String("custom");
        // An empty openDialog is harmless, since the chip tests its action before calling it. For
        // the other keys the action is a wrapper that is never empty, so onPreset itself must be
        // callable. The key is copied into the wrapper because the loop variable ends with each
        // pass.
        std::function<void()> tap = custom ? openDialog : std::function<void()>([onPreset, key] { onPreset(key); });
        row->addWidget(chip(presetLabel(l, key), current == key, tap, strip, namePrefix + key, custom));
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(strip);
    // The height is measured once, so this must come after the chips are added. It is fixed at 12
    // pixels above the strip's own height, and with the vertical scroll bar off, anything taller
    // would be cut.
    scroll->setFixedHeight(strip->sizeHint().height() + 12);
    return scroll;
}

QWidget *SalesPeriodReportParts::periodControls(SalesPeriodReportController *controller, std::function<void()> openDialog,
                                                QWidget *parent)
{
    // The chips can outlive the controller, so a tap after its end does nothing. The preset and
    // dates below are read once, at this call.
    QPointer<SalesPeriodReportController> c(controller);
    std::function<void(QString)> onPreset = [c](QString key) {
        if (c)
            QCoro::connect(c->applyPreset(key), c.data(), [] {});
    };
    return periodControls(controller->presetKey.get(), controller->fromDate.get(), controller->toDate.get(), onPreset,
                          std::move(openDialog), parent);
}

QWidget *SalesPeriodReportParts::periodControls(const QString &presetKey, const Dates &from, const Dates &to,
                                                std::function<void(QString)> onPreset, std::function<void()> openDialog,
                                                QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("salesPeriodControls"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QWidget *scroll = presetChips(presetKey, std::move(onPreset), std::move(openDialog), box, QStringLiteral("preset_"));
    scroll->setObjectName(QStringLiteral("salesPeriodChips"));
    column->addWidget(scroll);
    // One date is enough for the range line; the missing side then stays blank.
    if (from || to) {
        // The two characters around the range are the Unicode left-to-right isolate and its end.
        // They keep the from date before the to date when the surrounding text runs right to left,
        // as in Arabic.
        auto *range = new QLabel(QStringLiteral("\u2066") + rangeText(from, to) + QStringLiteral("\u2069"), box);
        range->setObjectName(QStringLiteral("salesPeriodRange"));
        column->addWidget(range);
    }
    return box;
}

QCoro::Task<std::optional<SalesPeriodReportParts::PickedPeriod>> SalesPeriodReportParts::pickPeriod(QPointer<QWidget> screen, Dates from,
                                                                                                     Dates to)
{
    if (!screen)
        co_return std::nullopt;
    std::optional<QDateTime> fromAt;
    std::optional<QDateTime> toAt;
    // The dialog works with date and time, so a day goes in as its midnight and only the day is
    // taken from the result.
    if (from)
        fromAt = QDateTime(*from, QTime(0, 0));
    if (to)
        toAt = QDateTime(*to, QTime(0, 0));
    const std::optional<PeriodFilterResult> result = co_await showPeriodFilterDialog(screen, fromAt, toAt, false);
    // The screen can be destroyed while the dialog is open, so it is tested again; its loss counts
    // as a dismissal.
    if (!result || !screen)
        co_return std::nullopt;
    PickedPeriod picked;
    // The reset flag travels beside the dates and does not clear them here, so a caller must look
    // at it first.
    picked.reset = result->reset;
    if (result->from)
        picked.from = result->from->date();
    if (result->to)
        picked.to = result->to->date();
    co_return picked;
}

QCoro::Task<void> SalesPeriodReportParts::openPeriodDialog(QPointer<QWidget> screen, QPointer<SalesPeriodReportController> c)
{
    if (!screen || !c)
        co_return;
    const std::optional<PickedPeriod> picked = co_await pickPeriod(screen, c->fromDate.get(), c->toDate.get());
    // Nothing picked and a controller that ended during the dialog both leave the period as it
    // was.
    if (!picked || !c)
        co_return;
    // Reset is handled first and returns, so dates that come with it are never applied as a custom
    // range.
    if (picked->reset) {
        co_await c->resetPeriod();
        co_return;
    }
    co_await c->applyCustomRange(picked->from, picked->to);
}

QWidget *SalesPeriodReportParts::errorRow(SalesPeriodReportController *controller, QWidget *parent)
{
    // The message is copied into the row now, while the retry looks the controller up at the click
    // and does nothing once it is gone.
    QPointer<SalesPeriodReportController> c(controller);
    return errorRow(controller->errorMessage.get(),
                    [c] {
                        if (c)
                            QCoro::connect(c->load(), c.data(), [] {});
                    },
                    parent);
}

QWidget *SalesPeriodReportParts::errorRow(const QString &text, std::function<void()> onRetry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("salesReportError"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString red = QStringLiteral("color: #E53935;");
    auto *icon = new QLabel(QStringLiteral("⚠"), row);
    icon->setStyleSheet(red);
    line->addWidget(icon);
    auto *message = new QLabel(text, row);
    message->setObjectName(QStringLiteral("salesReportErrorText"));
    message->setWordWrap(true);
    message->setStyleSheet(red);
    line->addWidget(message, 1);
    auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), row);
    retry->setObjectName(QStringLiteral("salesReportRetry"));
    retry->setFlat(true);
    QObject::connect(retry, &QPushButton::clicked, row, [onRetry] {
        if (onRetry)
            onRetry();
    });
    line->addWidget(retry);
    return row;
}

QWidget *SalesPeriodReportParts::page(const QString &title, QWidget *content, bool desktop, QWidget *parent, bool underSalesReports)
{
    ReportPageFrame::Args args;
    args.title = title;
    args.section = title;
    // Left unset otherwise, which takes the "Sales Reports" step out of the breadcrumb.
    if (underSalesReports)
        args.sectionTitle = salesReportsLabel(activeLanguage());
    args.desktopLabelGap = false;
    args.desktop = desktop;
    args.spacing = 16;
    auto *frame = new ReportPageFrame(args, parent);
    frame->setObjectName(QStringLiteral("salesReportPage"));
    // The frame may have no app bar, and its back button and title label are touched only when
    // there is one.
    if (frame->appBar()) {
        frame->appBar()->setObjectName(QStringLiteral("salesReportAppBar"));
        frame->backButton()->setObjectName(QStringLiteral("salesReportBack"));
        frame->titleLabel()->setObjectName(QStringLiteral("salesReportAppBarTitle"));
    }
    frame->body()->addWidget(content);
    // The stretch takes the spare height, so short content stays at the top instead of spreading
    // out.
    frame->body()->addStretch(1);
    return frame;
}

std::function<QWidget *()> SalesPeriodReportParts::paymentMethodChips(std::shared_ptr<QStringList> methods,
                                                                    std::shared_ptr<QPointer<CustomFilterDatePickerWidget>> dialog,
                                                                    QString objectName)
{
    // Each call of the returned builder makes new chips from the current content of the shared
    // list, so a choice survives a redraw. The dialog is held through a shared holder that is read
    // at the tap, so it may be filled in after this function has returned.
    return [methods, dialog, objectName]() -> QWidget * {
        auto *chips = new PaymentMethodFilterChips(*methods, [methods, dialog](QStringList chosen) {
            *methods = chosen;
            // The rebuild is queued so that it does not run inside the callback of the very chips
            // it redraws. The dialog is tested once more when the queued call runs, as it may have
            // closed meanwhile.
            if (QPointer<CustomFilterDatePickerWidget> d = *dialog)
                QMetaObject::invokeMethod(d, [d] { if (d) d->rebuild(); }, Qt::QueuedConnection);
        });
        chips->setObjectName(objectName);
        return chips;
    };
}

void SalesPeriodReportParts::calendarsAtPickedDates(CustomFilterDatePickerWidget::Args &args, QObject *owner, QDateTime *from,
                                                    QDateTime *to)
{
    // The guard watches only the owner, while from and to are raw pointers. Both must therefore
    // live at least as long as the owner, for example as its fields.
    QPointer<QObject> alive(owner);
    args.pickedDateFormat = QStringLiteral("dd/MM/yyyy");
    args.calendarDate = [alive, from, to](int field) {
        if (!alive)
            return QDate::currentDate();
        // Field 2 is the to date; every other number is treated as the from date.
        return (field == 2 ? to : from)->date();
    };
    args.onPicked = [alive, from, to](int field, QDate date) {
        if (!alive)
            return;
        // Only the day is replaced: a stored 05/03/2024 14:30 with 09/03/2024 picked becomes
        // 09/03/2024 14:30.
        QDateTime *picked = field == 2 ? to : from;
        *picked = QDateTime(date, picked->time());
    };
}

QWidget *SalesPeriodReportParts::progressBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("salesReportProgress"));
    // An equal minimum and maximum of 0 puts the bar in Qt's busy mode, which shows activity
    // without a percentage.
    bar->setRange(0, 0);
    bar->setFixedHeight(4);
    bar->setTextVisible(false);
    return bar;
}

QWidget *SalesPeriodReportParts::errorText(const QString &message, QWidget *parent)
{
    auto *error = new QLabel(message, parent);
    error->setObjectName(QStringLiteral("salesReportErrorText"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #E53935;"));
    return error;
}

SalesPeriodReportParts::Exporter &SalesPeriodReportParts::exporterForTests()
{
    // One exporter for the whole process, empty until set. It stays in place until replaced, so a
    // test that sets it must empty it again or later exports will use it too.
    static Exporter exporter;
    return exporter;
}

QCoro::Task<void> SalesPeriodReportParts::runExport(QPointer<QWidget> screen, QString kind, QString fileBase, QStringList headers,
                                                    QList<QStringList> rows, QStringList selectedColumns, QString title)
{
    // The right is read again here: the operator of a shared terminal may have changed.
    if (!canExportReports())
        co_return;
    // Unknown kinds must stop here, because the last return of the engine call below prints
    // without testing the kind.
    if (kind != QLatin1String("pdf") && kind != QLatin1String("excel") && kind != QLatin1String("print"))
        co_return;
    const QString prefix = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
    // Headers and rows are cut together, so the columns of both still match when they reach the
    // engine.
    const QPair<QStringList, QList<QStringList>> cut = ReportColumnUtils::filterExportData(headers, rows, selectedColumns);
    // The lambda captures by reference, which holds because this coroutine keeps its locals alive
    // while it awaits runAndTell. Started without being awaited, it would read locals that no
    // longer exist.
    const ExportNotice::Exporting exporting = [&]() -> QCoro::Task<ExportResult> {
        // The test exporter comes before the engine but after the right, the kind and the column
        // cut, so tests go through those steps as well.
        const Exporter tester = exporterForTests();
        if (tester)
            co_return co_await tester(kind, fileBase, cut.first, cut.second, title);
        if (kind == QLatin1String("pdf"))
            co_return co_await ReportExportService::exportPdf(fileBase, cut.first, cut.second, title);
        // The spreadsheet is the one kind that gets no title.
        if (kind == QLatin1String("excel"))
            co_return co_await ReportExportService::exportExcel(fileBase, cut.first, cut.second);
        co_return co_await ReportExportService::printTable(cut.first, cut.second, title);
    };
    co_await ExportNotice::runAndTell(exporting, screen, prefix);
}

SalesPeriodReportScreen::SalesPeriodReportScreen(QWidget *parent) : SalesReportScreenFrame(parent)
{
}

QCoro::Task<void> SalesPeriodReportScreen::_openPeriodDialog()
{
    co_await SalesPeriodReportParts::openPeriodDialog(QPointer<QWidget>(this), period_);
}

// The controller must be attached before this is called, since period_ is read without a test. The
// bar and the error row are independent and can both appear, above the period controls. The caller
// adds its own content to the returned column.
QVBoxLayout *SalesPeriodReportScreen::beginBody(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (period_->isLoading.get())
        column->addWidget(SalesPeriodReportParts::progressBar(content));
    if (!period_->errorMessage.get().isEmpty())
        column->addWidget(SalesPeriodReportParts::errorRow(period_, content));
    column->addWidget(SalesPeriodReportParts::periodControls(period_, periodDialogAction(), content));
    return column;
}

std::function<void()> SalesPeriodReportScreen::periodDialogAction()
{
    // The action is kept by widgets and may run late, so it holds the screen weakly and does
    // nothing after its end.
    QPointer<SalesPeriodReportScreen> self(this);
    return [self] {
        if (self)
            QCoro::connect(self->_openPeriodDialog(), self.data(), [] {});
    };
}

CustomReportMovementLowerSection::Args SalesPeriodReportScreen::listHead(const QString &title, const QStringList &columns,
                                                                        CustomReportHeader::ExportAction onExport)
{
    // The filter gets the same action as the "Custom" chip, so both open one dialog and change the
    // same period.
    return ReportListHead::make(title, columns, selectedColumns_, columnsAction(), periodDialogAction(), std::move(onExport), canExport_);
}

TableRow SalesPeriodReportParts::tableRow(const QStringList &columns, const QStringList &cells)
{
    TableRow row;
    row.reserve(columns.size());
    // The columns decide the length: a missing cell becomes an empty value and surplus cells are
    // dropped. Three columns with the cells "A" and "B" give "A", "B" and an empty third.
    for (int i = 0; i < columns.size(); ++i)
        row.append(QVariantMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), cells.value(i)}});
    return row;
}

SalesPeriodReportParts::ItemSearchRow SalesPeriodReportParts::itemSearchRow(QWidget *owner, const QString &rowName,
                                                                            const QString &fieldName)
{
    // The row belongs to the owner but is hidden and in no layout, so the caller has to place and
    // show it. The line is handed back so that more widgets can be put beside the field.
    ItemSearchRow r;
    r.row = new QWidget(owner);
    r.row->setObjectName(rowName);
    r.row->hide();
    r.line = new QHBoxLayout(r.row);
    r.line->setContentsMargins(0, 0, 0, 0);
    r.line->setSpacing(12);
    MyTextField::Args f;
    // The hint is a function, not a fixed string, so its text is chosen each time it is called.
    f.hint = [] { return tx(u"ابحث باسم الصنف أو الباركود", u"Search by item name or barcode", u"Ürün adı veya barkoda göre ara"); };
    f.keyboardType = TextKeyboard::search;
    f.prefixIcon = QStringLiteral("search-normal");
    r.field = new MyTextField(f, r.row);
    r.field->setObjectName(fieldName);
    r.line->addWidget(r.field, 1);
    return r;
}
