/*
 * Draws the sheet anew from loading_, lines_ and look_ whenever one of its loads ends. start()
 * shows the spinner and sends off reload(), which waits for the subclass's fetchLines(), stores
 * the answer and calls render(). A row's button runs the callback its line brought along;
 * deleted() is the step after a removal and goes through reload() again.
 */
#include "views/financial_department/widgets/finance_movement_sheet.h"

#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

FinanceMovementSheet::FinanceMovementSheet(Look look, std::shared_ptr<bool> changed, QWidget *parent)
    : QWidget(parent), look_(std::move(look)), changed_(std::move(changed))
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

// Kept out of the constructor because reload() calls the pure virtual fetchLines(), which has no
// override in place until the subclass is built.
void FinanceMovementSheet::start()
{
    render();
    startDetached(reload(), this);
}

QString FinanceMovementSheet::failureText(const std::exception &e) const { return QString::fromUtf8(e.what()); }

QCoro::Task<void> FinanceMovementSheet::reload()
{
    QPointer<FinanceMovementSheet> self(this);
    // With two loads under way the first holds 1 and the second 2; generation_ is then 2, so the
    // first gives up at the check below, whichever ends first.
    const quint64 generation = ++generation_;
    std::optional<QString> failure;
    QList<FinanceMovementLine> lines;
    try {
        lines = co_await fetchLines();
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self || generation != generation_)
        co_return;
    loading_ = false;
    // A failure leaves lines_ as it was: the rows of an earlier load stay, and after a failed
    // first load the empty text shows.
    if (failure)
        startDetached(AppSnackBar::danger(QStringLiteral("تعذر التحميل: ") + *failure, std::nullopt, this), this);
    else
        lines_ = lines;
    render();
}

// The flag is raised before the wait, so it is set even when the sheet closes during the reload.
QCoro::Task<void> FinanceMovementSheet::deleted()
{
    QPointer<FinanceMovementSheet> self(this);
    *changed_ = true;
    co_await reload();
    if (self)
        startDetached(AppSnackBar::success(QStringLiteral("تم الحذف"), std::nullopt, this), this);
}

void FinanceMovementSheet::render()
{
    const QString &prefix = look_.prefix;
    clearLayout(column_);
    // Nothing sets loading_ back to true, so later reloads keep the old rows on screen until their
    // answer arrives.
    if (loading_) {
        column_->addWidget(CashboxWidgets::spinner(this, prefix + QStringLiteral("_loading")), 0, Qt::AlignCenter);
        return;
    }
    if (lines_.isEmpty()) {
        auto *empty = new QLabel(look_.emptyText, this);
        empty->setObjectName(prefix + QStringLiteral("_empty"));
        column_->addWidget(empty);
        return;
    }
    for (int i = 0; i < lines_.size(); ++i) {
        const FinanceMovementLine &m = lines_.at(i);
        auto *row = new QFrame(this);
        row->setObjectName(prefix + QStringLiteral("_row_%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->addWidget(FinanceKit::label(m.arrow, 18, QFont::Bold, m.arrowColor, row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(FinanceKit::label(FinanceKit::shekel(m.amount), 14, QFont::Bold, QColor(), row, prefix + QStringLiteral("_amount")));
        texts->addWidget(FinanceKit::label(m.subtitle.join(QStringLiteral(" · ")), look_.subtitlePx, QFont::Normal,
                                           ColorsManager::grayLight500(), row, prefix + QStringLiteral("_subtitle")));
        line->addLayout(texts, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(prefix + QStringLiteral("_delete"));
        remove->setText(QStringLiteral("🗑"));
        if (look_.deleteColor)
            remove->setStyleSheet(QStringLiteral("color:%1;").arg(look_.deleteColor->name()));
        // Copied because m refers into lines_, which the next reload replaces, while the click
        // handler outlives this loop.
        const std::function<void()> onDelete = m.onDelete;
        connect(remove, &QToolButton::clicked, this, [onDelete] {
            if (onDelete)
                onDelete();
        });
        line->addWidget(remove);
        column_->addWidget(row);
    }
}
