/*
 * Shows the organization's stock transfers as cards, newest data coming from a watch on the
 * service. Each result replaces rows_ and rebuilds the cards, so a card keeps nothing itself:
 * whether it is open, loading or has its lines is held in states_ under the transfer's id. A tap
 * goes from the card to _toggleExpand(), which changes that state, queues a render() and, when the
 * lines are needed, starts loadLines(). That task stores its result in the same state and renders
 * again.
 */
#include "views/storages/transfer_history_screen.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "services/storages/storages_service.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/storage_screen_kit.h"
#include "views/sync/first_sync_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace storage_kit;

namespace {

QString invoiceItemsText() { return tx(u"أصناف الفاتورة", u"Invoice Items", u"Fatura Ürünleri"); }

// Makes the centred page used for both the error and the empty list. The label comes back through
// text without any wording, so the caller has to fill it.
QWidget *emptyState(const QString &objectName, QLabel **text)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    auto *icon = new QLabel(QStringLiteral("⇄"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(96, 96);
    // The radius of 48 is half the fixed size of 96, which makes the background a circle.
    icon->setStyleSheet(QStringLiteral("QLabel { font-size: 44px; border-radius: 48px; background: %1; color: %2; }")
                            .arg(rgba(primary(), 0.10), primary().name()));
    column->addWidget(icon, 0, Qt::AlignCenter);
    *text = new QLabel;
    (*text)->setObjectName(objectName + QStringLiteral("-text"));
    (*text)->setAlignment(Qt::AlignCenter);
    (*text)->setWordWrap(true);
    column->addWidget(*text);
    column->addStretch();
    return box;
}

} // namespace

// Formats 5 March 2024, 14:07 as "05/03/2024 · 14:07". The time is written in the zone the value
// carries, with no conversion here; an invalid value leaves just the separator.
QString _TransferCard::_dateText(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" · ") + when.toString(QStringLiteral("HH:mm"));
}

// The card is a snapshot: state is a copy, and a later change shows only when render() builds a
// new card.
_TransferCard::_TransferCard(StorageTransferRow row, _TransferCardState state, std::function<void()> onToggle,
                             QWidget *parent)
    : QFrame(parent), row_(std::move(row)), onToggle_(std::move(onToggle))
{
    // row has been moved from by now, so the rest of the constructor reads row_.
    setObjectName(QStringLiteral("transfer-card-") + row_.id);
    setFrameShape(QFrame::StyledPanel);
    if (_isMultiItem())
        setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    const QColor red(0xF7, 0x55, 0x55);
    header->addWidget(tinted(row_.fromStorageName, red, rgba(red, 0.15), QStringLiteral("transfer-from"), this));
    // A right-to-left layout puts the source on the right, so the arrow is turned to keep pointing
    // at the destination.
    header->addWidget(new QLabel(layoutDirection() == Qt::RightToLeft ? QStringLiteral("←") : QStringLiteral("→"), this));
    header->addWidget(tinted(row_.toStorageName, primary(), rgba(primary(), 0.10), QStringLiteral("transfer-to"), this));
    header->addStretch();
    // At most one badge is shown: a row with both flags set counts as a reversal.
    if (row_.isReversal)
        header->addWidget(tinted(tx(u"إلغاء", u"Reversal", u"Reversal"), QColor(0xB0, 0x79, 0x00),
                                 isDarkMode() ? QStringLiteral("#312B16") : QStringLiteral("#FEF3C7"),
                                 QStringLiteral("transfer-pill-reversal"), this));
    else if (row_.hasBeenReversed)
        header->addWidget(tinted(tx(u"تم الإلغاء", u"Reversed", u"Reversed"), ColorsManager::grayLight400(),
                                 rgba(ColorsManager::grayLight300(), 0.40), QStringLiteral("transfer-pill-reversed"), this));
    column->addLayout(header);

    // With three items the title reads "Invoice Items (3) ▼" when closed and ends in ▲ when open.
    // Otherwise it is the product's name, or "-" when there is none.
    const QString title = _isMultiItem()
                              ? invoiceItemsText() + QStringLiteral(" (") + QString::number(row_.itemCount) +
                                    QStringLiteral(") ") + (state.expanded ? QStringLiteral("▲") : QStringLiteral("▼"))
                              : row_.productName.value_or(QStringLiteral("-"));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("transfer-title"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    column->addWidget(titleLabel);

    auto *info = new QHBoxLayout;
    // A single quantity fits only one product; for several, each opened line carries its own.
    if (row_.itemCount <= 1) {
        auto *qty = new QLabel(tx(u"الكمية", u"Quantity", u"Quantity") + QStringLiteral(": ") + formatQty(row_.lineQuantity), this);
        qty->setObjectName(QStringLiteral("transfer-quantity"));
        info->addWidget(qty);
    }
    info->addStretch();
    auto *date = new QLabel(_dateText(row_.executedAt), this);
    date->setObjectName(QStringLiteral("transfer-date"));
    info->addWidget(date);
    column->addLayout(info);

    if (_isMultiItem() && state.expanded) {
        auto *divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("transfer-divider"));
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        // The spinner comes before the lines. With neither, as after a failed load, the open card
        // shows just the divider.
        if (state.loading) {
            auto *spinner = new CustomLoadingWidget(18, QColor(), this);
            spinner->setObjectName(QStringLiteral("transfer-lines-loading"));
            column->addWidget(spinner, 0, Qt::AlignCenter);
        } else if (state.lines) {
            for (const TransferItemRow &line : *state.lines) {
                auto *lineRow = new QWidget(this);
                lineRow->setObjectName(QStringLiteral("transfer-line"));
                auto *h = new QHBoxLayout(lineRow);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(new QLabel(QStringLiteral("💊"), lineRow));
                auto *name = new QLabel(line.productName, lineRow);
                name->setObjectName(QStringLiteral("transfer-line-name"));
                h->addWidget(name, 1);
                auto *qty = new QLabel(lineQty(line.quantity), lineRow);
                qty->setObjectName(QStringLiteral("transfer-line-qty"));
                h->addWidget(qty);
                column->addWidget(lineRow);
            }
        }
    }
    if (row_.notes && !row_.notes->isEmpty()) {
        auto *notes = new QLabel(*row_.notes, this);
        notes->setObjectName(QStringLiteral("transfer-notes"));
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
        notes->setWordWrap(true);
        // Limits the notes to about two lines: a line spacing of 17 gives 17 * 2 + 4 = 38 pixels.
        // It is measured after the italic font is set, so it fits the font in use.
        notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 2 + 4);
        column->addWidget(notes);
    }
}

void _TransferCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler still runs on this card after the callback, so onToggle_ must not delete
    // the card directly.
    if (event->button() == Qt::LeftButton && _isMultiItem() && onToggle_)
        onToggle_();
    QFrame::mouseReleaseEvent(event);
}

TransferHistoryScreen::TransferHistoryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransferHistoryScreen"));
    organizationId_ = currentOrganization();
    // The order of the addWidget calls below sets the page numbers that render() uses.
    body_ = new QStackedWidget;
    // 0: loading, 1: error, 2: empty, 3: list
    auto *spinner = new CustomLoadingWidget;
    spinner->setObjectName(QStringLiteral("transfer-history-loading"));
    body_->addWidget(spinner);
    body_->addWidget(emptyState(QStringLiteral("transfer-history-error"), &errorText_));
    QLabel *emptyText = nullptr;
    QWidget *empty = emptyState(QStringLiteral("transfer-history-empty"), &emptyText);
    emptyText->setText(tx(u"لا توجد تحويلات بعد.", u"No transfers yet.", u"No transfers yet."));
    body_->addWidget(new FirstSyncGate(empty, false, false));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("transfer-history-list"));
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    cards_ = new QVBoxLayout(inner);
    cards_->setContentsMargins(16, 16, 16, 16);
    cards_->setSpacing(12);
    scroll->setWidget(inner);
    body_->addWidget(scroll);
    auto *scaffold = new DesktopPageScaffold(tx(u"سجل التحويلات", u"Transfer history", u"Transfer history"), body_, {},
                                             std::nullopt, nullptr, true, {}, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    StoragesService *service = registered<StoragesService>();
    // Without an organization or a service there is nothing to wait for, so the screen ends on the
    // empty page, not on an error.
    if (!organizationId_ || !service) {
        loading_ = false;
    } else {
        try {
            watch_ = service->watchTransfers(*organizationId_, this);
            connect(watch_, &StorageTransfersWatch::results, this, [this](const QList<StorageTransferRow> &rows) {
                rows_ = rows;
                loading_ = false;
                error_.reset();
                // Carries over the state of transfers still listed and forgets the rest. If A and
                // B have states and the new rows are B and C, only B is kept; C starts closed.
                // Open cards thus stay open across updates.
                QHash<QString, _TransferCardState> kept;
                for (const StorageTransferRow &row : rows_) {
                    if (states_.contains(row.id))
                        kept.insert(row.id, states_.value(row.id));
                }
                states_ = kept;
                render();
            });
            // The rows are kept, but render() puts the error page first until the next result
            // clears error_.
            connect(watch_, &StorageTransfersWatch::error, this, [this](const QString &message) {
                loading_ = false;
                error_ = message;
                render();
            });
        } catch (const std::exception &e) {
            loading_ = false;
            error_ = QString::fromUtf8(e.what());
        }
    }
    // Needed for the paths that bring no signal: no organization, no service, or a watch that
    // threw.
    render();
}

TransferHistoryScreen::~TransferHistoryScreen()
{
    // The test covers a screen that never got a watch.
    if (watch_)
        watch_->cancel();
}

void TransferHistoryScreen::render()
{
    // The checks run by rank: loading, then error, then empty, then the list. The early returns
    // leave the old cards in place on their hidden page.
    if (loading_) {
        body_->setCurrentIndex(0);
        return;
    }
    if (error_) {
        errorText_->setText(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti") + QStringLiteral("\n") +
                            *error_);
        body_->setCurrentIndex(1);
        return;
    }
    if (rows_.isEmpty()) {
        body_->setCurrentIndex(2);
        return;
    }
    body_->setCurrentIndex(3);
    // Removes the earlier cards and the closing stretch, which would otherwise pile up with each
    // render.
    clearLayout(cards_);
    for (const StorageTransferRow &row : rows_) {
        // The callback needs its own copy of the id, because row refers into rows_, which the next
        // result replaces. states_.value() gives a closed default for an unknown id without
        // storing it.
        const QString id = row.id;
        cards_->addWidget(new _TransferCard(row, states_.value(id), [this, id] { _toggleExpand(id); }));
    }
    cards_->addStretch();
}

void TransferHistoryScreen::_toggleExpand(const QString &transferId)
{
    // The first tap on a transfer creates its state here, closed, and the next line opens it.
    _TransferCardState &state = states_[transferId];
    state.expanded = !state.expanded;
    // Loads only on opening, with no lines yet and no load running. Closing and reopening during a
    // load therefore starts no second one, and loaded lines are reused. After a failure lines is
    // still empty, so the next opening tries again.
    const bool load = state.expanded && !state.lines && !state.loading;
    if (load)
        state.loading = true;
    // The card that was tapped is rebuilt on the next turn, not while its own event runs.
    QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
    if (load)
        startDetached(loadLines(transferId), this);
}

// The id is taken by value because the coroutine still needs it after the co_await, when a
// caller's reference could be dead.
QCoro::Task<void> TransferHistoryScreen::loadLines(QString transferId)
{
    QPointer<TransferHistoryScreen> self(this);
    StoragesService *service = registered<StoragesService>();
    // Stays empty when there is no service or the load throws; the exception ends here and no
    // message is shown.
    std::optional<QList<TransferItemRow>> lines;
    try {
        if (service)
            lines = co_await service->loadTransferItems(transferId);
    } catch (...) {
    }
    // During the wait the screen may have been destroyed or a new result may have dropped this
    // transfer. self is tested first, since states_ belongs to the screen; without the second
    // test, the lookup below would bring back a state for a transfer no longer listed.
    if (!self || !states_.contains(transferId))
        co_return;
    // Looked up only after the wait, because changes to states_ in the meantime could have broken
    // an earlier reference.
    _TransferCardState &state = states_[transferId];
    state.loading = false;
    state.lines = lines;
    render();
}
