/*
 * Builds a report page of cards, an optional chart, optional extra content and a table section
 * from hooks such as makeCards(), titles() and chart(). start() has to be called after
 * construction, as the constructor makes just an empty layout. Resizes and language changes
 * refresh the kept cards and columns and then ask for a redraw, while a new page number or page
 * size only asks for the redraw. Requests made in the same turn end in one build(), which replaces
 * the whole frame. The two filter dialogs write to date fields and a selection held by the screen,
 * so the entries outlast the dialog.
 */
#include "views/reports/screens/supplier_reports/placeholder_report_frame.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/label_tables.h"
#include "core/widgets/custom_tabs_widget.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QVBoxLayout>

// The hooks are left to start(), because a base class constructor cannot reach the overrides of a
// derived class.
PlaceholderReportScreen::PlaceholderReportScreen(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
}

// The titles are looked up in the active language at each call, so columns_ has to be filled again
// after a language switch.
QStringList PlaceholderReportScreen::placeholderColumns()
{
    return {tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"), tx(u"الكمية المباعة", u"Sales Quantity", u"Satış Miktarı"),
            tx(u"المخزون المالي", u"Financial Stock", u"Mali Stok"), tx(u"عدد مرات الدوران", u"Turnover Count", u"Devir Sayısı"),
            tx(u"معدل دوران المخزون", u"Inventory Turnover Rate", u"Envanter Devir Hızı Oranı")};
}

QVariantMap PlaceholderReportScreen::cell(const QString &label, const QString &value)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

Report PlaceholderReportScreen::card(const QString &title, const QString &value)
{
    Report r;
    r.title = title;
    r.value = value;
    return r;
}

void PlaceholderReportScreen::start()
{
    // Until this is set, resize and language events do not touch the hooks or the page.
    started_ = true;
    refreshDependencies();
    build();
}

void PlaceholderReportScreen::refreshDependencies()
{
    cards_ = makeCards();
    columns_ = placeholderColumns();
    // Runs last, so that the hook finds the new cards and columns in place.
    dependenciesChanged();
}

void PlaceholderReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of the window size is a change of what the screen depends on.
    if (started_) {
        refreshDependencies();
        redraw();
    }
}

void PlaceholderReportScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && started_) {
        refreshDependencies();
        redraw();
    }
    QWidget::changeEvent(event);
}

void PlaceholderReportScreen::setPage(int page)
{
    page_ = page;
    redraw();
}

// Surrounding spaces are ignored, so " 25 " sets 25, while "0", "-5" and "abc" leave the size as
// it was. The redraw follows in either case and puts the valid size back on display.
void PlaceholderReportScreen::setPageSize(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n > 0)
        pageSize_ = n;
    redraw();
}

// Three calls in one turn lead to one build(), since the second and third find the flag set.
void PlaceholderReportScreen::redraw()
{
    // One turn later, so that a control is not deleted under its own signal.
    if (redrawQueued_)
        return;
    redrawQueued_ = true;
    // With this as the context object, Qt drops the queued call if the screen is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before build(), so a request made while building queues another pass instead
            // of being lost.
            redrawQueued_ = false;
            build();
        },
        Qt::QueuedConnection);
}

void PlaceholderReportScreen::build()
{
    // Screens that answer true get new cards and columns at each build. For the others the values
    // from the last refreshDependencies() are used again.
    if (remakesCardsOnRedraw()) {
        cards_ = makeCards();
        columns_ = placeholderColumns();
    }
    const Titles t = titles();
    const bool desktop = ReportPageFrame::desktopWindow();
    ReportPageFrame::Args f;
    f.title = desktop ? t.page : t.appBar;
    f.section = t.page;
    f.sectionTitle = t.section;
    f.desktopLabel = t.sectionLabel;
    f.desktop = desktop;
    f.spacing = 16;
    auto *frame = new ReportPageFrame(f, this);
    QVBoxLayout *body = frame->body();
    auto *grid = new CustomExplinationGrid(cards_, false, frame);
    grid->setObjectName(QStringLiteral("placeholderCards"));
    body->addWidget(grid);
    // The chart is made without a parent and the layout gives it one. A null chart or null extra
    // content takes no space.
    if (QWidget *c = chart())
        body->addWidget(c);
    if (QWidget *extra = extraContent(frame))
        body->addWidget(extra);

    QPointer<PlaceholderReportScreen> self(this);
    CustomReportMovementLowerSection::Args l;
    l.title = t.lowerTitle;
    l.columns = columns_;
    l.onColumnsChanged = [](const QStringList &) {};
    l.onFilterTap = [self] {
        if (self)
            self->openFilterDialog();
    };
    l.fallbackRow = sampleRow();
    l.pageSize = pageSize_;
    l.currentPage = page_;
    l.onPageChanged = [self](int p) {
        if (self)
            self->setPage(p);
    };
    l.onPageSizeChanged = [self](const QString &text) {
        if (self)
            self->setPageSize(text);
    };
    l.showExport = false;
    if (t.searchHint) {
        // Typing only changes the field's text: nothing on the screen reads it.
        l.searchHint = t.searchHint;
        // The text comes back from the screen's own store, so what was typed survives the
        // replacement of the field.
        l.searchText = searchController.get();
        l.onSearchChanged = [self](const QString &text) {
            if (self)
                self->searchController.set(text);
        };
    }
    auto *lower = new CustomReportMovementLowerSection(l, frame);
    lower->setObjectName(QStringLiteral("placeholderLowerSection"));
    body->addWidget(lower);
    body->addStretch(1);
    // The old frame is deleted on return to the event loop, after the new one is in place. At the
    // first build there is none.
    if (body_)
        body_->deleteLater();
    body_ = frame;
    root_->addWidget(frame);
}

// Opens a date filter with a drop-down of options, and with a third date field when the filter
// asks for one.
void PlaceholderReportScreen::openOptionFilter(Filter filter)
{
    QPointer<PlaceholderReportScreen> self(this);
    // The drop-down's callback needs the dialog, which can be made only after the arguments
    // holding that callback. This shared holder is filled once the dialog exists, and its guarded
    // pointer turns null when the dialog is deleted.
    auto made = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    CustomFilterDatePickerWidget::Args a;
    a.fromDateController = &fromDateController;
    a.toDateController = &toDateController;
    if (filter.thirdDate) {
        a.dateController = &dateController;
        a.dateLabel = filter.dateLabel;
        a.dateHint = filter.dateHint;
    }
    a.title = tx(u"فلترة", u"Filter", u"Filtre");
    a.leading = [self, made, filter]() -> QWidget * {
        if (!self)
            return nullptr;
        // As long as nothing has been chosen, the filter's own empty text is shown. A choice made
        // earlier reappears when the dialog is opened again.
        const QString shown = self->selectedOption_.isEmpty() ? filter.emptyText : self->selectedOption_;
        return new CustomLabeledOneSelectDropItem(filter.options, filter.dropLabel, shown,
                                                  [self, made](const QString &chosen) {
                                                      if (!self)
                                                          return;
                                                      self->selectedOption_ = chosen;
                                                      // The dialog redraws one turn later, so that the
                                                      // drop-down is not deleted under its own choice.
                                                      if (*made)
                                                          QMetaObject::invokeMethod(
                                                              *made, [made] { if (*made) (*made)->rebuild(); },
                                                              Qt::QueuedConnection);
                                                  },
                                                  12);
    };
    // No apply or reset action: both buttons leave everything as it is.
    auto *picker = new CustomFilterDatePickerWidget(a);
    picker->setObjectName(QStringLiteral("placeholderFilterDialog"));
    *made = picker;
    dialog_ = picker;
    ItemReportScreenKit::showDialog(this, picker);
}

// The tabs take their titles from the payment list in its order. The dialog works on the same two
// date fields as openOptionFilter(), so dates entered in one appear in the other.
void PlaceholderReportScreen::openSupplierFilter(const QStringList &supplierOptions)
{
    QStringList tabs;
    for (const MovementEntity &entry : paymentList(AppLocalizations::of(this)))
        tabs << entry.title;
    // No apply or reset action: both buttons leave everything as it is.
    auto *dialog = new CustomFilterDialog(&fromDateController, &toDateController, tabs, supplierOptions);
    dialog->setObjectName(QStringLiteral("placeholderSupplierFilter"));
    supplierDialog_ = dialog;
    ItemReportScreenKit::showDialog(this, dialog);
}
