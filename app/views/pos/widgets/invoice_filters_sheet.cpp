/*
 * Shows the invoice filters as one panel and hands its owner the complete selection after each
 * change of choice. The members holding the choice are the single source: a tap changes them,
 * rebuild() replaces the method, bank, returned and employee widgets from them, and _report() then
 * passes out a copy. The search text takes a separate path, narrowing the employee list without
 * touching the selection. The hosts, the headings and the search field last as long as the sheet,
 * so the constructor creates them before its first rebuild().
 */
#include "views/pos/widgets/invoice_filters_sheet.h"

#include "core/localization/app_language.h"
#include "core/styles/theme_manager.h"
#include "core/utils/arabic_search.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/filter_pill_chip.h"
#include "views/reports/widgets/report_filter_chips.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Two methods, hidden returns and a bank account without an employee give 2 + 1 + 1 + 0 = 4.
// rebuild() shows the clear button from 1 upwards.
int InvoiceFiltersSheet::activeCount(const std::optional<QString> &bankAccountId, const std::optional<QString> &employeeKey,
                                     bool hideReturned, const QStringList &methods)
{
    return int(methods.size()) + (hideReturned ? 1 : 0) + (bankAccountId ? 1 : 0) + (employeeKey ? 1 : 0);
}

// The parameter is moved into args_ first, so the starting choice is read from args_ and not from
// the emptied parameter; this relies on args_ being declared before the members that copy from it.
// The starting choice is shown but not reported, as it came from the owner.
InvoiceFiltersSheet::InvoiceFiltersSheet(Args args, bool inSheet, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), _methods(args_.initialMethods), _bankAccountId(args_.initialBankAccountId),
      _hideReturned(args_.initialHideReturned), _employeeKey(args_.initialEmployeeKey)
{
    setObjectName(QStringLiteral("InvoiceFiltersSheet"));
    QVBoxLayout *column = AppSheet::panelColumn(this, inSheet);
    auto *header = AppSheet::headerRow();
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("invoiceFiltersTitle"));
    QFont f = title_->font();
    f.setPixelSize(18);
    f.setBold(true);
    title_->setFont(f);
    header->addWidget(title_, 1);
    clearAll_ = new QPushButton(this);
    clearAll_->setObjectName(QStringLiteral("invoiceFiltersClearAll"));
    clearAll_->setFlat(true);
    connect(clearAll_, &QPushButton::clicked, this, [this] { _clearAll(); });
    header->addWidget(clearAll_);
    column->addLayout(header);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 4, 16, 16);
    bodyColumn->setSpacing(10);
    // Two lasting hosts mark the places of the sections that rebuild() replaces. They keep the
    // pills above the rule and the employee rows below the search field however often both are
    // made anew.
    topHost_ = new QVBoxLayout;
    topHost_->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addLayout(topHost_);
    auto *rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    bodyColumn->addWidget(rule);
    employeeHeading_ = new QLabel(body);
    employeeHeading_->setObjectName(QStringLiteral("invoiceFiltersEmployeeHeading"));
    QFont hf = employeeHeading_->font();
    hf.setBold(true);
    employeeHeading_->setFont(hf);
    bodyColumn->addWidget(employeeHeading_);
    // The search field stands outside the replaced employee section, so it keeps its focus and
    // cursor while the rows below it change.
    employeeSearch_ = new QLineEdit(body);
    employeeSearch_->setObjectName(QStringLiteral("invoiceFiltersEmployeeSearch"));
    employeeSearch_->setClearButtonEnabled(true);
    employeeSearch_->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    connect(employeeSearch_, &QLineEdit::textChanged, this, &InvoiceFiltersSheet::_onEmployeeSearch);
    bodyColumn->addWidget(employeeSearch_);
    employeesHost_ = new QVBoxLayout;
    employeesHost_->setContentsMargins(0, 0, 0, 0);
    employeesHost_->setSpacing(2);
    bodyColumn->addLayout(employeesHost_);
    bodyColumn->addStretch(1);
    auto *scroll = new SheetScrollArea(body, this);
    column->addWidget(scroll, 1);
    retranslate();
    rebuild();
}

InvoiceFilterSelection InvoiceFiltersSheet::selection() const
{
    return InvoiceFilterSelection{_bankAccountId, _employeeKey, _hideReturned, _methods};
}

// The account pills need both the bank method and at least one account to offer. _setMethods()
// tests the same method name when it drops the account, so the two have to stay in step.
bool InvoiceFiltersSheet::_bankSectionVisible() const
{
    return _methods.contains(QStringLiteral("bank")) && !args_.bankAccounts.isEmpty();
}

// Names are folded with the same normalizeTerm() as the query, so both sides compare in one form.
// The search hides rows only: an employee already chosen stays chosen when the name does not
// match.
QList<InvoiceEmployeeOption> InvoiceFiltersSheet::_visibleEmployees() const
{
    if (employeeQuery_.isEmpty())
        return args_.employeeOptions;
    QList<InvoiceEmployeeOption> shown;
    for (const InvoiceEmployeeOption &o : args_.employeeOptions)
        if (ArabicSearch::normalizeTerm(o.name).contains(employeeQuery_))
            shown << o;
    return shown;
}

// Compares the folded text, so an edit that folds to the same term skips the rebuild. Nothing is
// reported, because the query is not part of the selection.
void InvoiceFiltersSheet::_onEmployeeSearch(const QString &text)
{
    const QString folded = ArabicSearch::normalizeTerm(text);
    if (folded == employeeQuery_)
        return;
    employeeQuery_ = folded;
    rebuild();
}

// nullopt stands for all employees, while an empty key is a choice of its own. The sheet is
// redrawn before the owner is told, so it already holds the new choice while onChanged runs.
void InvoiceFiltersSheet::_pickEmployee(std::optional<QString> key)
{
    _employeeKey = std::move(key);
    rebuild();
    _report();
}

void InvoiceFiltersSheet::_setMethods(QStringList methods)
{
    _methods = std::move(methods);
    // The account pills vanish with the bank method; an account left set would stay in the
    // selection and its count with no pill to remove it. Going from bank with an account to cash
    // alone thus counts 1 and not 2.
    if (!_methods.contains(QStringLiteral("bank")))
        _bankAccountId.reset();
    rebuild();
    _report();
}

void InvoiceFiltersSheet::_clearAll()
{
    _methods.clear();
    _bankAccountId.reset();
    _hideReturned = false;
    _employeeKey.reset();
    {
        // clear() would emit textChanged and rebuild through _onEmployeeSearch(). Blocking it
        // leaves one rebuild and one report for the whole reset, but since the slot is skipped,
        // employeeQuery_ has to be cleared separately below.
        const QSignalBlocker quiet(employeeSearch_);
        employeeSearch_->clear();
    }
    employeeQuery_.clear();
    rebuild();
    _report();
}

void InvoiceFiltersSheet::_report()
{
    // The owner may leave onChanged empty; calling an empty std::function would throw.
    if (args_.onChanged)
        args_.onChanged(selection());
}

// Makes one tappable row without a parent; it gets one when rebuild() adds it to the layout of the
// employee section. The selected look is fixed at creation, so a change of choice needs new rows.
QWidget *InvoiceFiltersSheet::_employeeRow(const QString &label, std::function<void()> onTap, bool selected,
                                           const QString &objectName)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 8, 12, 8);
    auto *text = new QLabel(label, content);
    text->setObjectName(QStringLiteral("label"));
    row->addWidget(text, 1);
    if (selected) {
        // The accent is read while the row is made, so a row shows the theme that held at the last
        // rebuild().
        const QColor primary = (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary;
        QFont f = text->font();
        f.setBold(true);
        text->setFont(f);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
        auto *check = new QLabel(QStringLiteral("✓"), content);
        check->setObjectName(QStringLiteral("check"));
        check->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
        row->addWidget(check);
        QColor tint = primary;
        tint.setAlphaF(0.08);
        content->setAttribute(Qt::WA_StyledBackground);
        content->setStyleSheet(QStringLiteral("QWidget#%1 { background: rgba(%2, %3, %4, %5); border-radius: 8px; }")
                                   .arg(objectName)
                                   .arg(tint.red())
                                   .arg(tint.green())
                                   .arg(tint.blue())
                                   .arg(tint.alphaF()));
    }
    content->setObjectName(objectName);
    auto *tap = new AppTappable(content, std::move(onTap));
    tap->setObjectName(objectName);
    content->setObjectName(objectName + QStringLiteral("_content"));
    tap->setProperty("selected", selected);
    return tap;
}

void InvoiceFiltersSheet::rebuild()
{
    clearAll_->setVisible(activeCount(selection()) > 0);

    // The tapped pill sits in the section being replaced: the old one goes once its event is over.
    if (top_) {
        // Hiding at once keeps the old section from standing beside the new one until the deferred
        // deletion runs.
        top_->hide();
        top_->deleteLater();
    }
    top_ = new QWidget;
    auto *top = new QVBoxLayout(top_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    // The callbacks are held by other widgets; the guarded pointer turns a call that arrives after
    // the sheet is gone into nothing.
    QPointer<InvoiceFiltersSheet> self(this);
    top->addWidget(new PaymentMethodFilterChips(_methods, [self](QStringList m) {
        if (self)
            self->_setMethods(std::move(m));
    }));
    if (_bankSectionVisible()) {
        auto *banks = new BankFilterChips(args_.bankAccounts, _bankAccountId, [self](std::optional<QString> id) {
            if (!self)
                return;
            self->_bankAccountId = std::move(id);
            self->rebuild();
            self->_report();
        });
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(16, 0, 0, 0);
        indent->addWidget(banks);
        top->addLayout(indent);
    }
    auto *hide = new FilterPillChip(tx(u"إخفاء الفواتير المردودة", u"Hide returned invoices", u"İade edilen faturaları gizle"),
                                    _hideReturned, false, [self] {
                                        if (!self)
                                            return;
                                        // The member is flipped first and the new pill is then
                                        // drawn from it, so the pill and the reported selection
                                        // agree.
                                        self->_hideReturned = !self->_hideReturned;
                                        self->rebuild();
                                        self->_report();
                                    });
    hide->setObjectName(QStringLiteral("invoiceFiltersHideReturned"));
    auto *hideRow = new QHBoxLayout;
    hideRow->addWidget(hide);
    hideRow->addStretch(1);
    top->addLayout(hideRow);
    topHost_->addWidget(top_);

    // A tapped employee row sits inside this section, so it too has to outlive its own callback
    // and is deleted later.
    if (employees_) {
        employees_->hide();
        employees_->deleteLater();
    }
    employees_ = new QWidget;
    auto *list = new QVBoxLayout(employees_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    list->addWidget(_employeeRow(tx(u"كل الموظفين", u"All employees", u"Tüm çalışanlar"),
                                 [self] {
                                     if (self)
                                         self->_pickEmployee(std::nullopt);
                                 },
                                 !_employeeKey, QStringLiteral("employeeRow_all")));
    for (const InvoiceEmployeeOption &o : _visibleEmployees()) {
        // An unset optional differs from an empty string: with no employee chosen, the row of an
        // empty key stays unmarked and the all-employees row carries the mark.
        const bool selected = _employeeKey == o.key;
        // The key is copied because the callback outlives the list returned by
        // _visibleEmployees(). Tapping the selected row passes nullopt and so returns to all
        // employees.
        const QString key = o.key;
        list->addWidget(_employeeRow(o.name,
                                     [self, key, selected] {
                                         if (self)
                                             self->_pickEmployee(selected ? std::nullopt : std::optional<QString>(key));
                                     },
                                     selected, QStringLiteral("employeeRow_") + (key.isEmpty() ? QStringLiteral("none") : key)));
    }
    employeesHost_->addWidget(employees_);
}

// Sets the texts of the lasting widgets. The pills and the all-employees row take their language
// when rebuild() makes them, so a language change needs both calls.
void InvoiceFiltersSheet::retranslate()
{
    title_->setText(tx(u"الفلاتر", u"Filters", u"Filtreler"));
    clearAll_->setText(tx(u"مسح الكل", u"Clear All", u"Tümünü temizle"));
    employeeHeading_->setText(tx(u"الموظف", u"Employee", u"Çalışan"));
    employeeSearch_->setPlaceholderText(tx(u"ابحث عن اسم موظف", u"Search for employee name", u"Çalışan adı ara"));
}

void InvoiceFiltersSheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuild();
    }
    QWidget::changeEvent(event);
}
