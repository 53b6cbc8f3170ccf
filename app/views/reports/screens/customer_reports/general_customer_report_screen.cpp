#include "views/reports/screens/customer_reports/general_customer_report_screen.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/clock.h"
#include "core/widgets/my_text_field.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Parts = SalesPeriodReportParts;

QString reportTitle()
{
    return tx(u"تقرير الزبائن", u"Customer Report", u"Müşteri Raporu");
}

QString noItemsText()
{
    return tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı");
}

QLabel *label(const QString &text, QWidget *parent, const QString &objectName, const QString &style = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QLabel *heading(const QString &text, QWidget *parent, const QString &objectName)
{
    return label(text, parent, objectName, QStringLiteral("font-weight: bold; font-size: 16px;"));
}

// A pill chip: a check mark while selected, an empty circle otherwise.
QPushButton *toggleChip(const QString &text, bool selected, std::function<void()> onTap, QWidget *parent, const QString &objectName)
{
    auto *chip = new QPushButton((selected ? QStringLiteral("✓ ") : QStringLiteral("○ ")) + text, parent);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 1px solid #0277BF; color: #0277BF; border-radius: 14px; padding: 4px 12px; }")
                                 : QStringLiteral("QPushButton { border: 1px solid #D0D5DD; border-radius: 14px; padding: 4px 12px; }"));
    QObject::connect(chip, &QPushButton::clicked, chip, [onTap] { onTap(); });
    return chip;
}

// One customer: avatar, name with the over-limit badge, the mobile and last payment line, the
// balance pill; a click opens the customer's statement.
class CustomerCard : public QWidget {
public:
    CustomerCard(const GeneralCustomerReportModel &c, QWidget *parent) : QWidget(parent), id_(c.customerId), name_(c.displayName())
    {
        setObjectName(QStringLiteral("customerCard"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#customerCard { border: 1px solid #E4E7EC; border-radius: 12px; background: white; }"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto *avatar = label(c.avatarLetter(), this, QStringLiteral("customerAvatar"),
                             QStringLiteral("background: #E0F2FE; color: #0277BF; border-radius: 20px; font-weight: bold;"));
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        auto *name = label(name_, this, QStringLiteral("customerName"), QStringLiteral("font-weight: bold;"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        top->addWidget(name, 1);
        if (customerOverLimit(c))
            top->addWidget(label(tx(u"تجاوز الحد", u"Over Limit", u"Limit Aşıldı"), this, QStringLiteral("customerOverLimit"),
                                 QStringLiteral("color: white; background: #EF4444; border-radius: 8px; padding: 2px 8px;")));
        texts->addLayout(top);
        texts->addWidget(label(customerCardSubline(c), this, QStringLiteral("customerSubline"), QStringLiteral("color: #667085;")));
        row->addLayout(texts, 1);
        const QString colour = c.balance > 0 ? QStringLiteral("239,68,68") : c.balance < 0 ? QStringLiteral("18,183,106")
                                                                                          : QStringLiteral("102,112,133");
        row->addWidget(label(CurrencyHelper::formatAmount(c.balance), this, QStringLiteral("customerBalance"),
                             QStringLiteral("color: rgb(%1); background: rgba(%1,0.1); border-radius: 10px; padding: 4px 10px;").arg(colour)));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            AppNavigator::push(QStringLiteral("PartyStatementScreen"), PartyStatementScreen::customer(id_, name_));
    }

private:
    QString id_;
    QString name_;
};

QCoro::Task<void> pickFrom(QPointer<GeneralCustomerReportScreen> screen)
{
    if (screen)
        co_await screen->_pickCustomRange();
}

} // namespace

CustomBarChart::Args customerSalesChartArgs(const QList<CustomerSalesPointModel> &points)
{
    QList<std::pair<QString, double>> bars;
    for (const CustomerSalesPointModel &p : points.mid(0, 10))
        bars.append({p.customerName, p.netSales});
    return partyBarChartArgs(bars);
}

bool customerOverLimit(const GeneralCustomerReportModel &c)
{
    return c.maxBalanceLimit > 0 && c.balance > c.maxBalanceLimit;
}

QString customerCardSubline(const GeneralCustomerReportModel &c)
{
    QStringList parts;
    if (!c.mobile1.trimmed().isEmpty())
        parts << c.mobile1.trimmed();
    if (c.lastPaymentTime)
        parts << tx(u"آخر دفعة", u"Last Payment", u"Son Ödeme") + QStringLiteral(": ") + GeneralCustomerReportScreen::_date(c.lastPaymentTime);
    return parts.join(QStringLiteral("  •  "));
}

DateRange customerPickerInitialRange(const CustomerDateRange &range)
{
    const QDateTime now = Clock::now();
    return {range.start.date(), (range.end > now ? now : range.end).date()};
}

QString GeneralCustomerReportScreen::_date(const std::optional<QDateTime> &date)
{
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

GeneralCustomerReportScreen::GeneralCustomerReportScreen(QWidget *parent)
    : SearchableReportScreen(QStringLiteral("GeneralCustomerReportScreen"), tx(u"بحث", u"Search", u"Ara"),
                             QStringLiteral("customerSearch"), parent)
{
    Registry &registry = Registry::instance();
    if (!registry.isControllerRegistered<GeneralCustomerReportController>())
        registry.putRecreatable<GeneralCustomerReportController>();
    controller_ = &registry.controller<GeneralCustomerReportController>();
    // The search field opens empty: a search kept from an earlier visit would narrow the list unseen.
    controller_->setListSearch(QString());
    connect(controller_, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
    connect(searchField(), &QLineEdit::textChanged, this, [this](const QString &t) {
        if (controller_)
            controller_->setListSearch(t);
    });
    startGates();
}

GeneralCustomerReportScreen::~GeneralCustomerReportScreen() = default;

QString GeneralCustomerReportScreen::pageTitle() const
{
    return reportTitle();
}

bool GeneralCustomerReportScreen::permitted() const
{
    return controller_ && controller_->canView && controller_->canView();
}

void GeneralCustomerReportScreen::rightsRead(bool couldView)
{
    // An operator who may see the report after one who may not: the emptied report loads again.
    if (canView() && !couldView && controller_ && !controller_->isLoading.get() && controller_->customers.get().isEmpty())
        QCoro::connect(controller_->loadAll(), controller_.data(), [] {});
}

QWidget *GeneralCustomerReportScreen::body(bool desktop)
{
    // The controller may have been dropped (at sign-out, or by a later opening): the page stays empty.
    if (!controller_)
        return new QWidget;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(_receivableHeader(content));
    column->addWidget(heading(tx(u"المبيعات حسب الزبون", u"Sales by Customer", u"Müşteriye Göre Satışlar"), content,
                                   QStringLiteral("customerSalesTitle")));
    QPointer<GeneralCustomerReportScreen> self(this);
    std::function<void(QString)> onPreset = [self](QString key) {
        if (self && self->controller_)
            QCoro::connect(self->controller_->applyPreset(key), self->controller_.data(), [] {});
    };
    std::function<void()> onCustom = [self] {
        if (self)
            QCoro::connect(pickFrom(self), self.data(), [] {});
    };
    column->addWidget(Parts::presetChips(controller_->range.get().key, onPreset, onCustom, content, QStringLiteral("customerChip_")));
    column->addWidget(_chartSection(content));
    column->addWidget(heading(tx(u"قائمة الزبائن", u"Customers", u"Müşteriler"), content, QStringLiteral("customerListTitle")));
    column->addWidget(_listControls(content));
    column->addWidget(_customerList(content, desktop));
    return content;
}

QWidget *GeneralCustomerReportScreen::_receivableHeader(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("customerReceivable"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(label(tx(u"إجمالي الذمم", u"Total Receivable", u"Toplam Alacak") + QStringLiteral(": "), box,
                         QStringLiteral("customerReceivableLabel")));
    top->addStretch(1);
    top->addWidget(label(CurrencyHelper::formatAmount(controller_->totalReceivable()), box, QStringLiteral("customerReceivableTotal"),
                         QStringLiteral("color: #EF4444; font-weight: bold;")));
    column->addLayout(top);
    column->addWidget(label(tx(u"تقادم الذمم", u"Receivables Aging", u"Alacak Yaşlandırma"), box, QStringLiteral("customerAgingTitle")));
    const CustomerAgingBuckets a = controller_->aging();
    const QList<std::tuple<QString, double, QString, QString>> tiles{
        {QStringLiteral("0-30"), a.upTo30Days, QStringLiteral("#12B76A"), QStringLiteral("0_30")},
        {QStringLiteral("31-60"), a.days31To60, QStringLiteral("#0277BF"), QStringLiteral("31_60")},
        {QStringLiteral("61-90"), a.days61To90, QStringLiteral("#F79009"), QStringLiteral("61_90")},
        {QStringLiteral("+90"), a.over90Days, QStringLiteral("#EF4444"), QStringLiteral("90")}};
    auto *row = new QHBoxLayout;
    for (const auto &[caption, value, colour, key] : tiles) {
        auto *tile = new QWidget(box);
        tile->setObjectName(QStringLiteral("customerAging_") + key);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E4E7EC; border-radius: 10px; }").arg(tile->objectName()));
        auto *t = new QVBoxLayout(tile);
        t->addWidget(label(caption, tile, QStringLiteral("customerAgingLabel")));
        auto *amount = label(CurrencyHelper::formatAmount(value), tile, QStringLiteral("customerAgingAmount"),
                             QStringLiteral("color: %1; font-weight: bold;").arg(colour));
        amount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        t->addWidget(amount);
        row->addWidget(tile, 1);
    }
    column->addLayout(row);
    return box;
}

QWidget *GeneralCustomerReportScreen::_chartSection(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("customerChartSection"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<CustomerSalesPointModel> &points = controller_->salesPoints.get();
    if (points.isEmpty()) {
        auto *empty = label(noItemsText(), box, QStringLiteral("customerChartEmpty"),
                            QStringLiteral("border: 1px solid #E4E7EC; border-radius: 12px; padding: 24px;"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    } else {
        auto *chart = new CustomBarChart(customerSalesChartArgs(points), box);
        chart->setObjectName(QStringLiteral("customerChart"));
        column->addWidget(chart);
    }
    auto *total = new QHBoxLayout;
    total->addWidget(label(tx(u"إجمالي مبيعات الفترة", u"Period Sales Total", u"Dönem Satış Toplamı"), box,
                           QStringLiteral("customerSalesTotalLabel")));
    total->addStretch(1);
    total->addWidget(label(CurrencyHelper::formatAmount(controller_->salesTotal.get()), box, QStringLiteral("customerSalesTotal"),
                           QStringLiteral("color: #0277BF; font-weight: bold;")));
    column->addLayout(total);
    return box;
}

QWidget *GeneralCustomerReportScreen::_listControls(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(placeSearchField(box));
    auto *row = new QHBoxLayout;
    QPointer<GeneralCustomerReportController> c = controller_;
    row->addWidget(toggleChip(tx(u"المدينون فقط", u"Debtors Only", u"Sadece Borçlular"), c->onlyDebtors.get(),
                              [c] {
                                  if (c)
                                      c->toggleOnlyDebtors();
                              },
                              box, QStringLiteral("customerDebtorsOnly")));
    row->addWidget(toggleChip(tx(u"إظهار الزبون الطيار", u"Show Guest", u"Misafiri Göster"), !c->hideGuest.get(),
                              [c] {
                                  if (c)
                                      c->toggleHideGuest();
                              },
                              box, QStringLiteral("customerShowGuest")));
    row->addStretch(1);
    const QString byBalance = tx(u"ترتيب حسب الرصيد", u"Sort by Balance", u"Bakiyeye Göre Sırala");
    auto *sort = new QToolButton(box);
    sort->setObjectName(QStringLiteral("customerSort"));
    sort->setText(QStringLiteral("⇅"));
    sort->setToolTip(byBalance);
    sort->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(sort);
    const QList<std::pair<QString, CustomerListSort>> orders{{byBalance + QStringLiteral(" ↓"), CustomerListSort::balanceDesc},
                                                             {byBalance + QStringLiteral(" ↑"), CustomerListSort::balanceAsc},
                                                             {tx(u"اسم الزبون", u"Customer Name", u"Müşteri Adı"), CustomerListSort::nameAsc}};
    for (const auto &[text, order] : orders) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(c->sort.get() == order);
        QObject::connect(action, &QAction::triggered, box, [c, order] {
            if (c)
                c->setSort(order);
        });
    }
    sort->setMenu(menu);
    row->addWidget(sort);
    column->addLayout(row);
    return box;
}

QWidget *GeneralCustomerReportScreen::_customerList(QWidget *parent, bool desktop)
{
    GeneralCustomerReportController &c = *controller_;
    if (c.isLoading.get() && c.customers.get().isEmpty()) {
        auto *bar = new QProgressBar(parent);
        bar->setObjectName(QStringLiteral("customerListLoading"));
        bar->setRange(0, 0);
        return bar;
    }
    if (!c.error.get().isEmpty() && c.customers.get().isEmpty()) {
        auto *error = label(c.error.get(), parent, QStringLiteral("customerListError"), QStringLiteral("color: #EF4444;"));
        error->setWordWrap(true);
        return error;
    }
    const QList<GeneralCustomerReportModel> shown = c.filteredCustomers();
    if (shown.isEmpty()) {
        auto *empty = label(noItemsText(), parent, QStringLiteral("customerListEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("customerList"));
    auto *grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const int perRow = desktop ? 2 : 1;
    for (int i = 0; i < shown.size(); ++i)
        grid->addWidget(new CustomerCard(shown.at(i), list), i / perRow, i % perRow);
    return list;
}

QCoro::Task<void> GeneralCustomerReportScreen::_pickCustomRange()
{
    if (!controller_)
        co_return;
    QPointer<GeneralCustomerReportScreen> self(this);
    const QDate today = Clock::now().date();
    const std::optional<DateRange> picked =
        co_await showDateRangePicker(this, QDate(2000, 1, 1), QDate(today.year() + 1, 12, 31),
                                     customerPickerInitialRange(controller_->range.get()), isRightToLeft());
    if (!self || !controller_ || !picked)
        co_return;
    co_await controller_->applyRange(QDateTime(picked->start, QTime(0, 0)), QDateTime(picked->end, QTime(0, 0)));
}
