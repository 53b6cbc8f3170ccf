/*
 * Shows today's money movements as a grid of bank, cash and credit rows against sales,
 * collections, supplier payments and expenses. The constructor builds the fixed frame, draws it
 * once, starts a load and subscribes to a watch whose results start further loads. _loadMatrix
 * stores the figures in members, and render rebuilds the grid from them, so a language change can
 * redraw without a query. Loads may overlap; generation_ decides which one may write. The scope is
 * resolved once and shared by the query and the note about restricted figures.
 */
#include "views/pos/widgets/daily_financial_matrix.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/modal_layer.h"
#include "views/financial_department/widgets/bank_balances_dialog.h"

#include <syncdb/database.h>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kDash = QStringLiteral("—");

QString head(int column)
{
    switch (column) {
    case 1: return tx(u"مبيعات اليوم", u"Today's sales", u"Bugünün satışları");
    case 2: return tx(u"تحصيل ديون", u"Debt collections", u"Borç tahsilatları");
    case 3: return tx(u"دفعات موردين", u"Supplier payments", u"Tedarikçi ödemeleri");
    case 4: return tx(u"مصاريف", u"Expenses", u"Giderler");
    default: return {};
    }
}

QLabel *cell(const QString &text, bool bold, double size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(bold);
    // Rounds to the nearest whole pixel: 11.5 becomes 12, the same as a size of 12.
    f.setPixelSize(int(size + 0.5));
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

DailyFinancialMatrix::DailyFinancialMatrix(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DailyFinancialMatrix"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setMaximumWidth(560);
    setStyleSheet(QStringLiteral("#DailyFinancialMatrix { background: %1; border-radius: 16px; }")
                      .arg(isDarkMode() ? QStringLiteral("#181D25") : QStringLiteral("white")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("matrix_title"));
    QFont f = title_->font();
    f.setBold(true);
    f.setPixelSize(16);
    title_->setFont(f);
    titles->addWidget(title_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("matrix_restricted_note"));
    QFont nf = note_->font();
    nf.setPixelSize(12);
    note_->setFont(nf);
    note_->setStyleSheet(QStringLiteral("color: %1;").arg(isDarkMode() ? QStringLiteral("#7C838F") : QStringLiteral("#8E8E93")));
    titles->addWidget(note_);
    top->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("matrix_close"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { ModalLayer::close(this); });
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    spinner_ = new QLabel(QStringLiteral("…"), this);
    spinner_->setObjectName(QStringLiteral("matrix_loading"));
    spinner_->setAlignment(Qt::AlignCenter);
    column->addWidget(spinner_);
    table_ = new QWidget(this);
    table_->setObjectName(QStringLiteral("matrix_table"));
    grid_ = new QGridLayout(table_);
    grid_->setContentsMargins(0, 0, 0, 0);
    // The label column gets 13 parts of 53, about a quarter of the width, and the four figure
    // columns 10 parts apiece.
    for (int c = 0; c < 5; ++c)
        grid_->setColumnStretch(c, c == 0 ? 13 : 10);
    column->addWidget(table_);
    // Needs title_, note_, spinner_ and grid_ to exist, so it follows their creation. It also
    // precedes the load, which can itself call render before returning here when there is no
    // organization.
    render();
    startDetached(_loadMatrix(), this);
    try {
        watch_ = PosFinancialSummaryService::watchMoneyRows(this);
        connect(watch_, &syncdb::Watch::results, this, [this] { startDetached(_loadMatrix(), this); });
    } catch (const std::exception &) {
        // Without the live query the dialog shows its first load only.
    }
}

// Resolved on first use and then kept for the life of the dialog. render and _loadMatrix both ask
// here, so the note and the figures rest on the same scope even if the session's role changes
// meanwhile.
const OwnFiguresScope &DailyFinancialMatrix::_scope()
{
    if (!scope_)
        scope_ = OwnFiguresScope::current(SessionContext::roleGrants(OwnFiguresScope::kPermission), SessionContext::actingUserId());
    return *scope_;
}

QCoro::Task<void> DailyFinancialMatrix::_loadMatrix()
{
    QPointer<DailyFinancialMatrix> self(this);
    const QString organizationId = currentOrganizationIdFromCache().value_or(QString());
    // Without an organization there is nothing to query. Loading still ends, and wallet rows that
    // were never filled show dashes.
    if (organizationId.isEmpty()) {
        loading_ = false;
        render();
        co_return;
    }
    // Taken before the await so that requests are numbered in starting order. If load 1 is still
    // running when load 2 starts, generation_ is 2; load 1 then compares 1 with 2 and returns
    // without writing.
    const int generation = ++generation_;
    PosFinancialSummaryService service;
    std::optional<PosFinancialSummaryService::Matrix> matrix;
    try {
        matrix = co_await service.loadMatrix(organizationId, _scope(), PosFinancialSummaryService::todayWindow(Clock::now()));
    } catch (const std::exception &) {
        // Loading ends without a message; earlier figures stay.
    }
    // Has to come before the generation check, because generation_ is a member and the dialog may
    // have been closed during the await.
    if (!self)
        co_return;
    // The latest request wins: a reload that started earlier and ends later is dropped.
    if (generation != generation_)
        co_return;
    if (matrix) {
        bank_ = _WalletRow{tx(u"بنكي", u"Bank", u"Banka"), matrix->bank};
        cash_ = _WalletRow{tx(u"نقداً", u"Cash", u"Nakit"), matrix->cash};
        creditSale_ = matrix->creditSale;
        creditReturn_ = matrix->creditReturn;
    }
    loading_ = false;
    render();
}

// Reads the text from the widgets as drawn, so the tappable bank label includes its arrow. While
// loading the grid is empty and the result is an empty string.
QString DailyFinancialMatrix::cellText(int row, int column) const
{
    QLayoutItem *item = grid_->itemAtPosition(row, column);
    if (!item || !item->widget())
        return {};
    if (auto *label = qobject_cast<QLabel *>(item->widget()))
        return label->text();
    if (auto *button = qobject_cast<QPushButton *>(item->widget()))
        return button->text();
    return {};
}

void DailyFinancialMatrix::render()
{
    title_->setText(tx(u"تقرير اليوم", u"Today's report", u"Bugünün raporu"));
    const bool restricted = _scope().isRestricted();
    note_->setVisible(restricted);
    note_->setText(tx(u"تُعرض فقط الحركات التي سجّلتها أنت", u"Showing only the movements you recorded",
                      u"Yalnızca sizin kaydettiğiniz hareketler gösteriliyor"));
    spinner_->setVisible(loading_);
    table_->setVisible(!loading_);
    // Rebuilding from scratch avoids stacking new cells on old ones. Taking an item out does not
    // delete its widget, so the widget is deleted explicitly.
    while (QLayoutItem *item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (loading_)
        return;
    const QString line = QStringLiteral("border-bottom: 1px solid %1;")
                             .arg(QStringLiteral("rgba(%1,0.5)").arg(isDarkMode() ? QStringLiteral("46,54,64") : QStringLiteral("224,224,224")));
    grid_->addWidget(cell(QString(), true, 11.5, table_), 0, 0);
    for (int c = 1; c <= 4; ++c)
        grid_->addWidget(cell(head(c), true, 11.5, table_), 0, c);
    const auto amount = [](double v) { return CurrencyHelper::formatAmount(v); };
    // Draws one wallet row. Without data the label is blank and the four figures are dashes, which
    // keeps "not loaded" distinct from a real 0. The lambda is used only during this call, so
    // capturing by reference is fine here; the click handler outlives it and captures just this.
    const auto wallet = [&](int row, const std::optional<_WalletRow> &data, bool tappable) {
        QWidget *labelCell = nullptr;
        if (data && tappable) {
            auto *button = new QPushButton(data->label + QStringLiteral(" ›"), table_);
            button->setObjectName(QStringLiteral("matrix_bank_label"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            QFont f = button->font();
            f.setBold(true);
            f.setUnderline(true);
            f.setPixelSize(12);
            button->setFont(f);
            button->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(ColorsManager::brandBlue().name()));
            connect(button, &QPushButton::clicked, this, [this] { startDetached(showBankBalancesDialog(this, true), this); });
            labelCell = button;
        } else {
            labelCell = cell(data ? data->label : QString(), true, 12, table_);
        }
        grid_->addWidget(labelCell, row, 0);
        const double values[4] = {data ? data->figures.sales : 0, data ? data->figures.collections : 0,
                                  data ? data->figures.supplierPayments : 0, data ? data->figures.expenses : 0};
        for (int c = 0; c < 4; ++c)
            grid_->addWidget(cell(data ? amount(values[c]) : kDash, false, 12, table_), row, c + 1);
    };
    // The bank label opens the balances dialog only for an unrestricted user; with a restricted
    // scope it is plain text. The cash label is never tappable.
    wallet(1, bank_, !restricted);
    wallet(2, cash_, false);
    grid_->addWidget(cell(tx(u"بيع بالدين", u"New credit sale", u"Yeni veresiye satış"), true, 12, table_), 3, 0);
    grid_->addWidget(cell(amount(creditSale_), false, 12, table_), 3, 1);
    grid_->addWidget(cell(tx(u"مردود دين", u"Credit return", u"Veresiye iade"), true, 12, table_), 4, 0);
    // The sign is put in front of the formatted amount, and zero is left without one, so an empty
    // day does not read as minus zero.
    grid_->addWidget(cell(creditReturn_ != 0 ? QStringLiteral("−") + amount(creditReturn_) : amount(creditReturn_), false, 12, table_),
                     4, 1);
    // Credit sales and returns have a figure in the first column only; the other three are filled
    // with dashes.
    for (int r = 3; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c)
            grid_->addWidget(cell(kDash, false, 12, table_), r, c);
    // Rows 0 to 3 get a line below them and the last row does not. The rule is appended to the
    // existing style, so the bank button keeps its colour, and coming after "border: none" it
    // still takes effect there.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            if (QLayoutItem *item = grid_->itemAtPosition(r, c); item && item->widget())
                item->widget()->setStyleSheet(item->widget()->styleSheet() + line);
}

void DailyFinancialMatrix::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // These two labels were stored as translated text when the figures loaded, so they must be
        // renewed before render. The remaining texts are looked up inside render itself.
        if (bank_)
            bank_->label = tx(u"بنكي", u"Bank", u"Banka");
        if (cash_)
            cash_->label = tx(u"نقداً", u"Cash", u"Nakit");
        render();
    }
    QWidget::changeEvent(event);
}

// Completes when the modal layer does. The width limit equals the widget's own maximum of 560, so
// the two should be changed together.
QCoro::Task<void> showDailyFinancialMatrix(QWidget *context)
{
    ModalLayer::Options options;
    options.maxWidth = 560;
    options.margins = QMargins(16, 24, 16, 24);
    co_await ModalLayer::open(context, new DailyFinancialMatrix, options);
}
