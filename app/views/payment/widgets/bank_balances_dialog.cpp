/*
 * Shows bank balances with a coloured total and opens an account's movements when its row is
 * tapped. The constructor builds the fixed header once and starts _load(), which fetches the
 * balances and calls _buildBody() to replace everything below the header. loading_, error_ and
 * balances_ decide, in that order, what the body shows. generation_ lets only the newest load
 * deliver its result. showBankBalancesDialog() wraps the view in a sheet or dialog.
 */
#include "views/payment/widgets/bank_balances_dialog.h"

#include "views/payment/widgets/payment_view_helpers.h"
#include "core/helper/bank_account_label.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/decoration.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/money/banks_service.h"
#include "views/payment/screens/bank_transactions_screen.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The height is a whole number of pixels, so any thickness above 1 becomes 2: the 1.4 used above
// the total gives a 2-pixel line, the default a 1-pixel one.
QFrame *rule(QWidget *parent, double thickness = 1)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(thickness > 1 ? 2 : 1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ColorsManager::grayLight300().name()));
    return line;
}

QString bankBalancesText()
{
    return tx(u"أرصدة البنوك", u"Bank balances", u"Banka Bakiyeleri");
}

// The "Other" row is recognised by its reserved bank id. It gets its own title and icon, has no
// subtitle, and opens the movements without a bank filter.
bool isOtherRow(const BankBalance &row)
{
    return row.bank.id == BankModel::kOthersId;
}

QString rowTitle(const BankBalance &row)
{
    if (isOtherRow(row))
        return tx(u"أخرى", u"Other", u"Diğer");
    return BankAccountLabel::displayName(row.bank.accountHolder, row.bank.title, row.bank.label);
}

} // namespace

// The order matters: _buildBody() uses refresh_ and body_, so both must exist before its first
// call. inSheet only affects the look, adding the drag handle and cutting the top margin from 16
// to 8.
_BankBalancesView::_BankBalancesView(bool inSheet, bool todayOnly, QWidget *parent)
    : QWidget(parent), inSheet_(inSheet), todayOnly_(todayOnly)
{
    setObjectName(QStringLiteral("bank_balances_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, inSheet ? 8 : 16, 16, 16);
    if (inSheet) {
        auto *handle = new QFrame(this);
        handle->setObjectName(QStringLiteral("dragHandle"));
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(ColorsManager::grayLight300().name()));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto *header = new QHBoxLayout;
    header->addWidget(paymentStyledLabel(QStringLiteral("🏦"), TextStyle{QColor::fromRgba(0xFF0277BF), 18, 400}, this));
    header->addWidget(paymentStyledLabel(title(), TextStyle{ColorsManager::blackText(), 18, 700}, this, QStringLiteral("bankBalancesTitle")), 1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(QStringLiteral("bankBalancesRefresh"));
    refresh_->setText(QStringLiteral("⟳"));
    refresh_->setToolTip(bankBalancesText());
    refresh_->setAutoRaise(true);
    connect(refresh_, &QToolButton::clicked, this, [this] { startDetached(_load(), this); });
    header->addWidget(refresh_);
    column->addLayout(header);
    column->addWidget(rule(this));
    // This inner layout holds just the replaceable content, so a rebuild leaves the header and its
    // refresh button untouched.
    body_ = new QVBoxLayout;
    column->addLayout(body_);
    column->addStretch(0);
    _buildBody();
    startDetached(_load(), this);
}

QString _BankBalancesView::title() const
{
    return todayOnly_ ? bankBalancesText() + QStringLiteral(" - ") + tx(u"اليوم", u"Today", u"Bugün") : bankBalancesText();
}

// Rounding first keeps leftovers of floating-point sums from colouring a balance: 0.004 rounds to
// 0 and shows grey, while 0.01 is green and -0.01 red.
QColor _BankBalancesView::balanceColor(double amount)
{
    const double cents = Money::roundCents(amount);
    if (cents > 0)
        return QColor::fromRgba(0xFF07BD74);
    if (cents < 0)
        return QColor::fromRgba(0xFFF75555);
    return ColorsManager::grayLight500();
}

// Shows the loading state at once, then fetches and rebuilds. A failed load sets error_ and leaves
// the previous balances_ as they were; the body tests error_ first, so they aren't displayed
// beside it.
QCoro::Task<void> _BankBalancesView::_load()
{
    QPointer<_BankBalancesView> self(this);
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, generation_
    // is 2 by the time load 1 returns, so its late result is dropped and cannot overwrite the
    // newer one.
    const int generation = ++generation_;
    loading_ = true;
    error_.reset();
    _buildBody();
    const std::optional<QString> org = currentOrganizationIdFromCache();
    std::optional<Result<QList<BankBalance>>> result;
    // Without a selected pharmacy nothing is totalled: the balances of every pharmacy in the file
    // would be summed.
    if (org && !org->isEmpty()) {
        BanksService banks;
        result = co_await banks.getBankBalances(org, todayOnly_);
    }
    // self has to be tested first, because reading generation_ on a destroyed view would be
    // invalid.
    if (!self || generation != generation_)
        co_return;
    // Without an organization, result stays empty: that counts as no error and an empty list, so
    // the body takes its "No banks found" branch.
    if (result && result->isLeft())
        error_ = result->failure().message();
    else
        balances_ = result ? result->value() : QList<BankBalance>{};
    loading_ = false;
    _buildBody();
}

// The screen is created before the dialog closes because it takes its values from row and this
// view. After the close no member is used.
void _BankBalancesView::openMovements(const BankBalance &row)
{
    const bool other = isOtherRow(row);
    auto *screen = new BankTransactionsScreen(other ? std::nullopt : std::optional<QString>(row.bank.id),
                                              other ? std::nullopt : row.bank.organizationBankId, rowTitle(row), todayOnly_);
    // The dialog lies above the page stack: it closes so that the movements are seen.
    ModalLayer::close(this);
    // The application object is the context of the connection, not this view, which may already be
    // gone when the navigation finishes.
    QCoro::connect(NavigationRoutes::jump(screen), QCoreApplication::instance(), [](const QVariant &) {});
}

// Builds one tappable row: icon, title with an optional subtitle, amount and a history icon. Only
// the text column stretches, which pushes the amount to the edge.
QWidget *_BankBalancesView::_balanceRow(const BankBalance &row)
{
    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(4, 8, 4, 8);
    const bool other = isOtherRow(row);
    h->addWidget(paymentStyledLabel(other ? QStringLiteral("⋯") : QStringLiteral("🏦"), TextStyle{ColorsManager::grayLight500(), 16, 400}, line));
    auto *texts = new QVBoxLayout;
    auto *title = paymentStyledLabel(rowTitle(row), TextStyle{ColorsManager::blackText(), 14, 600}, line, QStringLiteral("balanceRowTitle"));
    title->setMinimumWidth(0);
    // With the Ignored policy a long name cannot widen the row or the dialog; the label takes the
    // width that is left.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    if (!other) {
        const QString subtitle = BankAccountLabel::subtitle(row.bank.accountHolder, row.bank.accountNumber, row.bank.label);
        if (!subtitle.isEmpty()) {
            auto *sub = paymentStyledLabel(subtitle, TextStyle{ColorsManager::grayLight500(), 11, 400}, line, QStringLiteral("balanceRowSubtitle"));
            sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(sub);
        }
    }
    h->addLayout(texts, 1);
    h->addWidget(paymentStyledLabel(CurrencyHelper::formatAmount(row.balance), TextStyle{balanceColor(row.balance), 15, 700}, line,
                        QStringLiteral("balanceRowAmount")));
    h->addWidget(paymentStyledLabel(QStringLiteral("🕘"), TextStyle{ColorsManager::grayLight400(), 13, 400}, line));
    // The tap handler keeps its own copy, because balances_ is replaced by a later load and a
    // reference into it would dangle.
    const BankBalance copy = row;
    auto *tap = new AppTappable(line, [this, copy] { openMovements(copy); });
    // Joins both ids, since the bank id alone might not tell two rows apart. Bank "b1" with
    // organization bank "o7" gives bank_balance_row_b1_o7; without the second id the name ends in
    // the underscore.
    tap->setObjectName(QStringLiteral("bank_balance_row_") + row.bank.id + QLatin1Char('_') +
                       row.bank.organizationBankId.value_or(QString()));
    tap->setProperty("bankId", row.bank.id);
    return tap;
}

// Replaces the whole body according to the current state. Each of the loading, error and empty
// cases returns early, so the rows and the total are built only for a loaded, non-empty list.
void _BankBalancesView::_buildBody()
{
    if (content_) {
        // deleteLater() removes the old content only once control is back in the event loop.
        // Hiding it now keeps it from showing together with its replacement.
        content_->hide();
        content_->deleteLater();
    }
    // Refreshing is blocked while a load runs and allowed again after an error, so the user can
    // retry.
    refresh_->setEnabled(!loading_);
    content_ = new QWidget(this);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 8, 0, 0);
    body_->addWidget(content_);
    if (loading_) {
        auto *wait = new CustomLoadingWidget(40, QColor(), content_);
        wait->setObjectName(QStringLiteral("bankBalancesLoading"));
        column->addWidget(wait, 0, Qt::AlignCenter);
        return;
    }
    if (error_) {
        auto *err = paymentStyledLabel(*error_, TextStyle{QColor::fromRgba(0xFFF75555), 14, 500}, content_, QStringLiteral("bankBalancesError"));
        err->setWordWrap(true);
        err->setAlignment(Qt::AlignCenter);
        column->addWidget(err);
        return;
    }
    if (balances_.isEmpty()) {
        auto *empty = new QWidget;
        auto *e = new QVBoxLayout(empty);
        e->addWidget(paymentStyledLabel(QStringLiteral("🏦"), TextStyle{ColorsManager::grayLight400(), 64, 400}, empty), 0, Qt::AlignHCenter);
        e->addWidget(paymentStyledLabel(tx(u"لا توجد بنوك", u"No banks found", u"Banka bulunamadı"),
                            TextStyle{ColorsManager::grayLight500(), 14, 500}, empty, QStringLiteral("bankBalancesEmpty")),
                     0, Qt::AlignHCenter);
        auto *gate = new FirstSyncGate(empty, true, false, content_);
        gate->setObjectName(QStringLiteral("bankBalancesGate"));
        column->addWidget(gate);
        return;
    }
    // The total adds the balances as they came, unrounded. Balances of 120.5, -20 and 4.5 give
    // 105, shown in green.
    double total = 0;
    for (int i = 0; i < balances_.size(); ++i) {
        if (i > 0)
            column->addWidget(rule(content_));
        column->addWidget(_balanceRow(balances_[i]));
        total += balances_[i].balance;
    }
    column->addWidget(rule(content_, 1.4));
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(paymentStyledLabel(tx(u"المجموع", u"Total", u"Toplam"), TextStyle{ColorsManager::blackText(), 16, 700}, content_), 1);
    totalRow->addWidget(paymentStyledLabel(CurrencyHelper::formatAmount(total), TextStyle{balanceColor(total), 16, 700}, content_,
                               QStringLiteral("bankBalancesTotal")));
    column->addLayout(totalRow);
}

// The coroutine stays suspended until the sheet closes. The builder captures todayOnly by value,
// so it doesn't depend on this call's parameters.
QCoro::Task<void> showBankBalancesDialog(QWidget *context, bool todayOnly)
{
    AppSheet::Options options;
    options.maxWidth = 480;
    options.maxHeight = 620;
    options.cornerRadius = 20;
    options.backgroundColor = isDarkMode() ? QColor::fromRgba(0xFF181D25) : QColor(Qt::white);
    AppSheet::SheetBuilder builder = [todayOnly](bool inSheet) -> QWidget * {
        // The view is created without a parent and handed to the sheet, and its first load starts
        // right in the constructor.
        return new _BankBalancesView(inSheet, todayOnly);
    };
    co_await AppSheet::show(context, std::move(builder), std::move(options));
}
