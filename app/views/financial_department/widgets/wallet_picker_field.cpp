/*
 * Shows the chosen wallet in a field and lets the user change it through a sheet. A release on the
 * field starts pick(), which hands the options and the selected id to pickFrom(); that one awaits
 * the sheet made by buildSheet(). A row closes the sheet with its index, not with the wallet, so
 * pickFrom() turns the index back into an option from its own copy of the list. Only a real choice
 * reaches the selection and the change callback; a dismissed sheet leaves both alone.
 */
#include "views/financial_department/widgets/wallet_picker_field.h"

#include "core/styles/colors_manager.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "services/money/cashbox_service.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

// The cash option is added before the loop, so the list is never empty: two seeds give three
// options, with cash at index 0. An empty bank id is stored as no value, which makes
// ledgerBankId() fall back to the account id instead of passing on an empty string.
QCoro::Task<QList<WalletOption>> loadWalletOptions(QString cashLabel, QString organizationId)
{
    CashboxService cashbox;
    const QList<PerBankSeed> seeds = co_await cashbox.perBankSeeds(organizationId);
    QList<WalletOption> options;
    options << WalletOption{QStringLiteral("cash"), std::nullopt, cashLabel, QString()};
    for (const PerBankSeed &s : seeds)
        options << WalletOption{s.accountId, s.bankId.isEmpty() ? std::nullopt : std::optional<QString>(s.bankId), s.title,
                                s.subtitle};
    co_return options;
}

WalletPickerField::WalletPickerField(QList<WalletOption> options, std::optional<WalletOption> selected, OnChanged onChanged,
                                     QString sheetTitle, QString hint, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), selected_(std::move(selected)), onChanged_(std::move(onChanged)),
      sheetTitle_(std::move(sheetTitle)), hint_(std::move(hint))
{
    setObjectName(QStringLiteral("walletPickerField"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("walletPickerText"));
    row->addWidget(text_, 1);
    auto *arrow = new QLabel(QStringLiteral("▾"), this);
    row->addWidget(arrow);
    refresh();
}

// Replaces the list and the selection together and does not call the change callback, so an opener
// may call it from inside that callback without starting a loop. The selection is not looked up in
// the new list.
void WalletPickerField::setOptions(QList<WalletOption> options, std::optional<WalletOption> selected)
{
    options_ = std::move(options);
    selected_ = std::move(selected);
    refresh();
}

void WalletPickerField::refresh()
{
    if (selected_) {
        text_->setText(selected_->label);
        // Clears the grey set for the hint; otherwise a wallet picked after the hint was shown
        // would stay grey.
        text_->setStyleSheet(QString());
    } else {
        text_->setText(hint_);
        text_->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight500().name()));
    }
}

void WalletPickerField::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the position is checked: dragging off the field before letting go opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QCoro::connect(pick(), this, [] {});
    QWidget::mouseReleaseEvent(event);
}

QWidget *WalletPickerField::buildSheet(const QList<WalletOption> &options, const std::optional<QString> &selectedId,
                                       const QString &sheetTitle, const QWidget *context)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("walletPickerSheet"));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(AppSheet::dragHandle(panel), 0, Qt::AlignHCenter);
    auto *title = new QLabel(sheetTitle, panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    for (int i = 0; i < options.size(); ++i) {
        const WalletOption &option = options.at(i);
        auto *button = new QPushButton(list);
        button->setObjectName(QStringLiteral("walletOption_") + option.id);
        button->setFlat(true);
        // Options are matched by id alone, so a row stays ticked when its label or subtitle has
        // changed since it was selected. Without a selected id no row is ticked.
        const bool checked = selectedId && *selectedId == option.id;
        QString text = option.emoji() + QStringLiteral("  ") + option.label;
        if (!option.subtitle.isEmpty())
            text += QLatin1Char('\n') + option.subtitle;
        if (checked)
            text += QStringLiteral("  ✓");
        button->setText(text);
        button->setProperty("checkedOption", checked);
        // The row's position travels back as the sheet's result, so the rows must keep the order
        // of the list that pickFrom() indexes.
        QObject::connect(button, &QPushButton::clicked, button, [button, i] { ModalLayer::close(button, i); });
        rows->addWidget(button);
    }
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // The height limit follows the screen the opener is on, with the primary screen as the
    // fallback. An available height of 1000 caps the panel at 700, and longer lists scroll inside
    // it.
    const QScreen *screen = context && context->window() ? context->window()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        panel->setMaximumHeight(static_cast<int>(screen->availableGeometry().height() * 0.7));
    return panel;
}

QCoro::Task<std::optional<WalletOption>> WalletPickerField::pickFrom(QWidget *context, QList<WalletOption> options,
                                                                      std::optional<QString> selectedId, QString title)
{
    QPointer<QWidget> guard(context);
    // The builder is a named local: a lambda temporary inside the awaited call is destroyed twice by this compiler.
    AppSheet::Builder builder = [options, selectedId, title, context] { return buildSheet(options, selectedId, title, context); };
    const QVariant result = co_await AppSheet::show(context, std::move(builder));
    // The validity test comes before toInt(), because an invalid result would convert to 0 and
    // pass for the first option, the cash row.
    if (!guard || !result.isValid())
        co_return std::nullopt;
    const int index = result.toInt();
    if (index < 0 || index >= options.size())
        co_return std::nullopt;
    co_return options.at(index);
}

QCoro::Task<void> WalletPickerField::pick()
{
    QPointer<WalletPickerField> self(this);
    const std::optional<QString> selectedId = selected_ ? std::optional<QString>(selected_->id) : std::nullopt;
    const std::optional<WalletOption> chosen = co_await pickFrom(this, options_, selectedId, sheetTitle_);
    // The field can be destroyed while the sheet is open, so self is tested before any member is
    // touched.
    if (!self || !chosen)
        co_return;
    // The field shows the wallet picked at once; an opener that keeps the selection may still hand it back
    // through setOptions.
    selected_ = *chosen;
    refresh();
    // The callback runs last and gets the local copy, so a setOptions() call inside it can replace
    // selected_ without changing the argument it is reading.
    if (onChanged_)
        onChanged_(*chosen);
}
