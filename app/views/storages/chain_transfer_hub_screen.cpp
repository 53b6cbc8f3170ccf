/*
 * Shows an organization's goods transfers to and from its sibling branches in an active and a log
 * tab, and lets the user act on them. The hub finds the organization id once and hands it to two
 * lists, which watch the same service, keep either pending or finished rows and rebuild their
 * cards whenever rows arrive. An active card chooses its buttons by the organization's part in the
 * transfer; a log card offers to order again. Actions go through a sheet or a confirmation to the
 * service and do not alter the card, since new rows reach it through the watch. Showing the hub
 * for the first time also starts a quiet reconciliation.
 */
#include "views/storages/chain_transfer_hub_screen.h"

#include "core/widgets/calendar_arrow.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/error/state_errors.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/chain_transfer_sheets.h"
#include "views/storages/chain_goods_transfer_send_screen.h"
#include "views/storages/storages_screen.h"
#include "core/routers/app_navigator.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both for a button pressed without permission and for a permission error from the service,
// so the two refusals read alike.
QString deniedText()
{
    return tx(u"لا تملك صلاحية لهذا الإجراء. اطلب من مدير الصيدلية منحها لك.",
              u"You do not have permission for this action. Ask the pharmacy manager to grant it.",
              u"Bu işlem için yetkiniz yok. Eczane müdüründen yetki isteyin.");
}

// The cards' marks: goods coming in, going out, and a delivery on its way.
const QString kIncomingMark = QString::fromUtf8("↙");
const QString kOutgoingMark = QString::fromUtf8("↗");
const QString kDeliveryMark = QString::fromUtf8("🚚");

// A function, not a constant, so tx() is asked for the wording at each call.
QString requestTitle() { return tx(u"طلب ترحيل بضاعة", u"Goods transfer request", u"Mal transfer isteği"); }
QString transferTitle() { return tx(u"ترحيل بضاعة", u"Goods Transfer", u"Mal Transferi"); }

// Without an auth service the answer is no, so a permission is not assumed when it cannot be
// checked.
bool hasPermission(const QString &key)
{
    AuthService *auth = registered<AuthService>();
    return auth && auth->hasPermission(key);
}

// Alpha is written as a fraction, not as 0 to 255: red 247, green 85, blue 85 with 0.12 gives
// "rgba(247, 85, 85, 0.12)".
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// A card header that reports a click.
class ClickableHeader : public QWidget {
public:
    // An empty callback is allowed and makes a plain header, with the normal cursor and no
    // reaction to clicks.
    explicit ClickableHeader(std::function<void()> onClick, QWidget *parent = nullptr)
        : QWidget(parent), onClick_(std::move(onClick))
    {
        if (onClick_)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (onClick_ && event->button() == Qt::LeftButton)
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

namespace chain_transfer_inbox {

// Rethrows the stored exception so that the handlers can sort it by type. They are tried from top
// to bottom, so the specific ones must stay above std::exception. The pointer must hold an
// exception, because rethrowing a null one is undefined.
QString _failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChainTransferPermissionError &) {
        return deniedText();
    } catch (const StateError &) {
        // The transfer is no longer in the state the action needs, so the user is told to refresh
        // and not that the transfer failed.
        return tx(u"تغيّرت حالة الحركة — حدّث القائمة", u"This transfer changed status — refresh the list",
                  u"Transferin durumu değişti — listeyi yenileyin");
    } catch (const ArgumentError &e) {
        return tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed.") + QStringLiteral(" (") + e.toString() +
               QStringLiteral(")");
    } catch (const std::exception &e) {
        return tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed.") + QStringLiteral(" (Exception: ") +
               QString::fromUtf8(e.what()) + QStringLiteral(")");
    } catch (...) {
        return tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed.");
    }
}

// Row and id are captured by value, so the sheet does not depend on the card that opened it; a
// list refresh may delete that card while the sheet is open.
void _showTransferDetails(QWidget *context, const ChainTransferRow &row, const QString &organizationId)
{
    AppSheet::Options options;
    AppSheet::open(context, [row, organizationId](bool inSheet) -> QWidget * {
        return new _TransferDetailsSheet(row, organizationId, inSheet);
    }, options);
}

// A status without a translation is returned as it came, so a new value shows up as raw text and
// not as an empty pill.
QString statusLabel(const QString &status)
{
    if (status == QLatin1String("requested"))
        return tx(u"قيد الانتظار", u"Pending", u"Bekliyor");
    if (status == QLatin1String("sent"))
        return tx(u"في الطريق", u"In transit", u"Yolda");
    if (status == QLatin1String("received"))
        return tx(u"تم الاستلام", u"Goods received", u"Mal alındı");
    if (status == QLatin1String("partially_received"))
        return tx(u"مُستلَم جزئياً", u"Partially received", u"Kısmen alındı");
    if (status == QLatin1String("rejected"))
        return tx(u"تم الرفض", u"Transfer rejected", u"Transfer reddedildi");
    if (status == QLatin1String("cancelled"))
        return tx(u"ملغي", u"Cancelled", u"İptal edildi");
    if (status == QLatin1String("reversed"))
        return tx(u"معكوس", u"Reversed", u"Geri alındı");
    return status;
}

// Requested and partially received share a colour because both still have something open.
// Cancelled, reversed and unknown statuses fall through to the grey at the end.
QColor statusColor(const QString &status)
{
    if (status == QLatin1String("requested") || status == QLatin1String("partially_received"))
        return QColor(0xF9, 0x73, 0x16);
    if (status == QLatin1String("sent"))
        return QColor(0x02, 0x77, 0xBF);
    if (status == QLatin1String("received"))
        return QColor(0x07, 0xBD, 0x74);
    if (status == QLatin1String("rejected"))
        return QColor(0xF7, 0x55, 0x55);
    return ColorsManager::grayLight400();
}

} // namespace chain_transfer_inbox

// One status colour drives the whole pill: full strength for the text, 0.12 for the background and
// 0.40 for the border. The size policy keeps it as wide as its text and not as wide as the row.
_StatusPill::_StatusPill(const QString &status, QWidget *parent)
    : QLabel(chain_transfer_inbox::statusLabel(status), parent), status(status)
{
    setObjectName(QStringLiteral("chain-status-pill"));
    const QColor c = chain_transfer_inbox::statusColor(status);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 11px; "
                                 "padding: 3px 10px; font-size: 11pt; font-weight: 900; }")
                      .arg(c.name(), rgba(c, 0.12), rgba(c, 0.40)));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The danger flag changes only the outlined look; a filled button is brand blue either way.
// Callers use filled to show that the user may perform the action, yet the button is enabled in
// both looks.
_ActionBtn::_ActionBtn(const QString &label, bool filled, bool danger, std::function<void()> action, QWidget *parent)
    : QPushButton(label, parent), filled(filled), danger(danger)
{
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    const QString primary = ColorsManager::brandBlue().name();
    if (filled)
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                     "font-size: 14pt; font-weight: bold; padding: 0 14px; }")
                          .arg(primary));
    else
        setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; "
                                     "border-radius: 10px; font-size: 14pt; font-weight: bold; padding: 0 14px; }")
                          .arg(danger ? QStringLiteral("#F75555") : ColorsManager::blackText().name(),
                               danger ? QStringLiteral("#F75555") : QStringLiteral("#E0E0E0")));
    // The action is moved into the connection, so it lives as long as the button does. An empty
    // one is accepted and the click then does nothing.
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// The frame shared by active and log cards: a header that can open the details, optional notes and
// a footer supplied by the caller. It becomes the footer's parent, so the caller must not delete
// or reuse that widget.
_TransferCardShell::_TransferCardShell(const ChainTransferRow &row, const QString &icon, const QString &title,
                                       QWidget *footer, const QString &organizationId, QWidget *parent)
    : QFrame(parent), row(row)
{
    setObjectName(QStringLiteral("chain-transfer-card"));
    setProperty("transferId", row.id);
    // The rule is tied to the object name because labels are frames too; a bare QFrame rule would
    // draw the border around them as well.
    setStyleSheet(QStringLiteral("QFrame#chain-transfer-card { border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    std::function<void()> open;
    // A transfer without items has no details to show, so the callback stays empty and the header
    // is not clickable. The row is captured by value for the later click.
    if (row.item_count > 0)
        open = [this, row, organizationId] { chain_transfer_inbox::_showTransferDetails(this, row, organizationId); };
    auto *header = new ClickableHeader(open, this);
    header->setObjectName(QStringLiteral("chain-card-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *iconBox = new QLabel(icon, header);
    iconBox->setFixedSize(38, 38);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; font-size: 16pt;")
                               .arg(ColorsManager::bluePrimaryDegree100Color().name()));
    headerRow->addWidget(iconBox);
    auto *texts = new QVBoxLayout;
    auto *titleLabel = new QLabel(title + QStringLiteral(" — ") + row.counterparty_name, header);
    titleLabel->setObjectName(QStringLiteral("chain-card-title"));
    titleLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(titleLabel);
    // First product and number of items, for example "Name · 3"; the count covers all items,
    // including the one named.
    if (row.first_product && !row.first_product->isEmpty()) {
        auto *product = new QLabel(*row.first_product + QStringLiteral(" · ") + QString::number(row.item_count), header);
        product->setObjectName(QStringLiteral("chain-card-product"));
        product->setStyleSheet(QStringLiteral("color: grey; font-size: 11pt;"));
        texts->addWidget(product);
    }
    headerRow->addLayout(texts, 1);
    // Same condition as the click handler, so the arrow appears exactly on headers that open
    // something. Its direction follows the reading direction of the language.
    if (row.item_count > 0) {
        auto *chevron = new QLabel(forwardChevron(isArabic() ? Qt::RightToLeft : Qt::LeftToRight), header);
        chevron->setObjectName(QStringLiteral("chain-card-chevron"));
        headerRow->addWidget(chevron);
    }
    column->addWidget(header);
    // Notes made up of blanks are treated as none; other notes are shown untrimmed.
    if (row.notes && !row.notes->trimmed().isEmpty()) {
        auto *notes = new QLabel(*row.notes, this);
        notes->setObjectName(QStringLiteral("chain-card-notes"));
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("font-style: italic; background: %1; border-radius: 8px; padding: 8px;")
                                 .arg(ColorsManager::grayLight100().name()));
        column->addWidget(notes);
    }
    // Null is allowed and gives a card without a footer.
    if (footer) {
        footer->setParent(this);
        column->addWidget(footer);
    }
}

namespace {

// Status pill on the left and an optional widget at the far end. Null for the end widget leaves
// the pill alone, as for a transfer that cannot be cancelled.
QWidget *pillFooter(const QString &status, QWidget *end)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new _StatusPill(status, footer));
    row->addStretch(1);
    if (end) {
        end->setParent(footer);
        row->addWidget(end);
    }
    return footer;
}

// Equal stretch gives both buttons the same width whatever the length of their translated labels.
// Neither may be null.
QWidget *twoButtons(_ActionBtn *first, _ActionBtn *second)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    for (_ActionBtn *b : {first, second}) {
        b->setParent(footer);
        row->addWidget(b, 1);
    }
    return footer;
}

void openSheet(QWidget *context, std::function<QWidget *(bool)> build)
{
    AppSheet::Options options;
    AppSheet::open(context, std::move(build), options);
}

} // namespace

// The branches are tried in order: goods this organization can receive, a request it has to
// approve, and everything else, which waits on the other side. The first two get a pair of
// buttons; the last gets the status pill and perhaps a cancel button.
_ActiveCard::_ActiveCard(ChainTransferRow row, QString organizationId, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), organizationId_(std::move(organizationId))
{
    setObjectName(QStringLiteral("chain-active-card"));
    const QString me = organizationId_;
    const QString id = row_.id;
    QString glyph;
    QString title;
    QWidget *footer = nullptr;
    if (row_.incomingToReceive(me)) {
        glyph = kIncomingMark;
        title = row_.is_pull_request ? requestTitle() : tx(u"ترحيل بضاعة وارد", u"Incoming goods transfer", u"Gelen mal transferi");
        // Read once when the card is built and kept for the click. Without the permission the
        // button is drawn outlined but still reacts, so that pressing it explains the refusal.
        const bool may = hasPermission(ChainTransferService::kPermissionAccept);
        auto *reject = new _ActionBtn(tx(u"رفض", u"Reject", u"Reddet"), false, false, [this] { startDetached(_reject(), this); });
        reject->setObjectName(QStringLiteral("chain-reject"));
        auto *receive = new _ActionBtn(tx(u"استلام", u"Receive", u"Al"), may, false, [this, may, id] {
            if (!may) {
                startDetached(AppSnackBar::danger(deniedText(), std::nullopt, this), this);
                return;
            }
            // The builder captures just the id, so the sheet needs nothing from a card that may be
            // replaced while it is open.
            openSheet(this, [id](bool inSheet) -> QWidget * { return new _AcceptSheet(id, inSheet); });
        });
        receive->setObjectName(QStringLiteral("chain-receive"));
        footer = twoButtons(reject, receive);
    } else if (row_.requestForMeToApprove(me)) {
        glyph = kIncomingMark;
        title = requestTitle();
        // Approving also sends the goods, so it asks for the send permission, where receiving asks
        // for the accept permission.
        const bool may = hasPermission(ChainTransferService::kPermissionSend);
        auto *reject = new _ActionBtn(tx(u"رفض", u"Reject", u"Reddet"), false, false, [this] { startDetached(_decline(), this); });
        reject->setObjectName(QStringLiteral("chain-reject"));
        auto *approve = new _ActionBtn(tx(u"وافق وأرسل", u"Approve & send", u"Onayla ve gönder"), may, false, [this, may, id] {
            if (!may) {
                startDetached(AppSnackBar::danger(deniedText(), std::nullopt, this), this);
                return;
            }
            openSheet(this, [id](bool inSheet) -> QWidget * { return new _ApproveSheet(id, inSheet); });
        });
        approve->setObjectName(QStringLiteral("chain-approve"));
        footer = twoButtons(reject, approve);
    } else {
        // Here the other side has to act, or nobody has: an outgoing arrow marks a request, the
        // delivery mark a transfer of goods.
        glyph = row_.is_pull_request ? kOutgoingMark : kDeliveryMark;
        title = row_.is_pull_request ? requestTitle() : transferTitle();
        _ActionBtn *cancel = nullptr;
        // The row decides whether this organization may still cancel. If not, the pointer stays
        // null and the footer holds the pill alone.
        if (row_.cancellableByMe(me)) {
            cancel = new _ActionBtn(tx(u"إلغاء", u"Cancel", u"İptal"), false, true, [this] { startDetached(_cancel(), this); });
            cancel->setObjectName(QStringLiteral("chain-cancel"));
        }
        footer = pillFooter(row_.status, cancel);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built last, because glyph, title and footer all depend on the branch taken above.
    layout->addWidget(new _TransferCardShell(row_, glyph, title, footer, organizationId_, this));
}

// The path shared by reject, decline and cancel: ask, run the action on the service, then report.
// The arguments are taken by value, since the coroutine goes on after the caller's temporaries are
// gone. Refusing the dialog ends it without a message.
QCoro::Task<void> _ActiveCard::confirmThen(ConfirmKind kind, QString title, ConfirmDialogArgs args,
                                           std::function<QCoro::Task<void>(ChainTransferService &)> action,
                                           QString successText)
{
    QPointer<_ActiveCard> self(this);
    const bool confirmed = co_await AppConfirmDialog::show(this, kind, title, args);
    if (!confirmed || !self)
        co_return;
    ChainTransferService *chain = registered<ChainTransferService>();
    if (!chain)
        co_return;
    // The exception is stored so that success and failure meet at one check that the card still
    // exists before a message uses it.
    std::exception_ptr failure;
    try {
        co_await action(*chain);
    } catch (...) {
        failure = std::current_exception();
    }
    // A finished action can bring new rows, and showRows then deletes this card, possibly before
    // the await returns.
    if (!self)
        co_return;
    if (failure)
        startDetached(AppSnackBar::danger(chain_transfer_inbox::_failureText(failure), std::nullopt, this), this);
    else
        startDetached(AppSnackBar::success(successText, std::nullopt, this), this);
}

// Reject and decline make the same service call and differ only in the dialog's wording, so both
// come through here. An empty message leaves the dialog with its title alone.
QCoro::Task<void> _ActiveCard::refuse(QString title, std::optional<QString> message)
{
    ConfirmDialogArgs args;
    args.message = message;
    // Copied out because the action may run after the card has been deleted. The lambda below is
    // no coroutine itself; it passes on the service's task, so its own capture is not needed after
    // the call returns.
    const QString id = row_.id;
    // Named before the await: GCC 12 destroys a lambda temporary inside a co_await expression twice.
    const std::function<QCoro::Task<void>(ChainTransferService &)> action = [id](ChainTransferService &chain) {
        return chain._setStatusRejected(id);
    };
    co_await confirmThen(ConfirmKind::danger, title, args, action,
                         tx(u"تم الرفض", u"Transfer rejected", u"Transfer reddedildi"));
}

QCoro::Task<void> _ActiveCard::_reject()
{
    co_await refuse(tx(u"رفض الترحيل الوارد؟", u"Reject incoming transfer?", u"Gelen transferi reddet?"),
                    tx(u"سيُرفض الترحيل نهائياً ولن يدخل مخزونه لصيدليتك.",
                       u"The transfer will be permanently rejected and its stock will not enter your pharmacy.",
                       u"Transfer kalıcı olarak reddedilecek ve stoğu eczanenize girmeyecek."));
}

QCoro::Task<void> _ActiveCard::_decline()
{
    co_await refuse(tx(u"رفض طلب السحب؟", u"Decline pull request?", u"Çekme isteğini reddet?"), std::nullopt);
}

QCoro::Task<void> _ActiveCard::_cancel()
{
    ConfirmDialogArgs args;
    args.message = tx(u"سيُلغى الترحيل، وإن كان إرسالاً يعود المخزون إلى فرعك.",
                      u"The transfer will be cancelled; if it was a send, the stock returns to your branch.",
                      u"Transfer iptal edilecek; bir gönderiyse stok şubenize geri döner.");
    // The confirming button itself reads "Cancel" here, so the button that backs out needs another
    // wording to tell the two apart.
    args.cancelText = tx(u"تراجع", u"Keep it", u"Vazgeç");
    args.confirmText = tx(u"إلغاء", u"Cancel", u"İptal");
    // Copied for the same reason as in refuse(): the action must not read the card's row.
    const QString id = row_.id;
    const std::function<QCoro::Task<void>(ChainTransferService &)> action = [id](ChainTransferService &chain) {
        return chain.cancelTransfer(id);
    };
    co_await confirmThen(ConfirmKind::danger, tx(u"إلغاء الترحيل؟", u"Cancel transfer?", u"Transfer iptal edilsin mi?"),
                         args, action, tx(u"تم إلغاء الترحيل", u"Transfer cancelled", u"Transfer iptal edildi"));
}

// Every finished transfer gets a re-order button beside its status, whatever the outcome was. The
// arrow follows the direction of the goods, while the title tells a request from a transfer.
_LogCard::_LogCard(ChainTransferRow row, QString organizationId, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), organizationId_(std::move(organizationId))
{
    setObjectName(QStringLiteral("chain-log-card"));
    const QString glyph = _inbound() ? kIncomingMark : kOutgoingMark;
    const QString title = row_.is_pull_request ? requestTitle() : transferTitle();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *reorder = new _ActionBtn(QStringLiteral("⟳ ") + tx(u"إعادة الطلب", u"Re-order", u"Yeniden sipariş"), false, false,
                                   [this] { startDetached(_reorder(), this); });
    reorder->setObjectName(QStringLiteral("chain-reorder"));
    layout->addWidget(new _TransferCardShell(row_, glyph, title, pillFooter(row_.status, reorder), organizationId_, this));
}

QCoro::Task<void> _LogCard::_reorder()
{
    // A list refresh can delete this card during the await below, so members may be read after it
    // only once self has been checked.
    QPointer<_LogCard> self(this);
    ChainTransferService *chain = registered<ChainTransferService>();
    if (!chain || !chain->isAvailable()) {
        startDetached(AppSnackBar::danger(tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed.")));
        co_return;
    }
    // Direction and id are read before the await and do not depend on the card afterwards.
    const bool inbound = _inbound();
    const QString id = row_.id;
    try {
        ChainReorderResult result;
        // Goods that came in are requested again and goods that went out are sent again; the two
        // cases load their lines through different calls.
        if (inbound)
            result = co_await ChainTransferService::loadReorderRequestLines(id);
        else
            result = co_await chain->loadReorderLines(id);
        if (!self)
            co_return;
        // Nothing is left to fill the form with, so it is not opened at all.
        if (result.lines.isEmpty()) {
            startDetached(AppSnackBar::danger(tx(u"لا أصناف متاحة لإعادة الطلب في فرعك",
                                                 u"No items available to re-order at your branch",
                                                 u"Şubenizde yeniden sipariş edilecek ürün yok")));
            co_return;
        }
        // Left-out items do not stop the re-order. With leftOut at 2 the notice says that 2 items
        // were left out, and the form opens with the remaining lines. The number is inserted after
        // translation, so each language can place it freely.
        if (result.leftOut > 0) {
            const QString n = QString::number(result.leftOut);
            startDetached(AppSnackBar::info(tx(u"{n} صنف لم يعد لديك واستُبعد من التعبئة",
                                               u"{n} item(s) you no longer stock were left out",
                                               u"Artık stoklamadığınız {n} ürün dışarıda bırakıldı")
                                                .replace(QStringLiteral("{n}"), n)));
        }
        // The other branch: a repeated request goes to the one the goods came from, a repeated
        // send to the one they went to.
        const QString branch = inbound ? row_.from_org : row_.to_org;
        // The first argument selects request mode, so inbound opens a request form, whereas the
        // hub's own button passes false for a send.
        AppNavigator::push(QStringLiteral("ChainGoodsTransferSendScreen"),
                           new ChainGoodsTransferSendScreen(inbound, result.lines, branch));
    } catch (...) {
        // If the card is gone the error is dropped; otherwise it is worded like the failures of
        // the active cards.
        if (self)
            startDetached(AppSnackBar::danger(chain_transfer_inbox::_failureText(std::current_exception())));
    }
}

// One class serves both tabs; isLog decides which rows are kept, how they are ordered and which
// kind of card is built. The object names depend on it too, and cardCount() searches by the card
// names.
_TransferList::_TransferList(QString organizationId, bool isLog, QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), isLog_(isLog)
{
    setObjectName(isLog ? QStringLiteral("chain-log-list") : QStringLiteral("chain-active-list"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    AppScrollbar::apply(scroll);
    auto *inner = new QWidget(scroll);
    cards_ = new QVBoxLayout(inner);
    cards_->setSpacing(8);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // Rows arrive later through the watch's signal, so the empty notice is put up first. It also
    // stays when there is no service or the watch cannot be opened.
    showRows({});
    ChainTransferService *chain = registered<ChainTransferService>();
    if (!chain)
        return;
    try {
        watch_ = chain->watchAll(organizationId_, this);
        connect(watch_, &ChainTransfersWatch::results, this, &_TransferList::showRows);
    } catch (const std::exception &) {
        // Without an open database the list stays empty.
    }
}

// Counts child widgets by object name. Cards replaced by showRows stay children until the event
// loop has deleted them, so the number is settled only after that.
int _TransferList::cardCount() const
{
    return findChildren<QWidget *>(isLog_ ? QStringLiteral("chain-log-card") : QStringLiteral("chain-active-card")).size();
}

// Replaces the entire content with the given rows; nothing is carried over from the earlier cards,
// so a card must not hold state that has to survive a refresh.
void _TransferList::showRows(const QList<ChainTransferRow> &rows)
{
    // takeAt() hands the layout item over, so it is deleted here, while its widget is deleted
    // later because one of its own handlers may still be running. The stretch at the end is an
    // item without a widget, hence the test.
    while (QLayoutItem *item = cards_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // A row belongs to exactly one list: pending rows go to the active one, where isLog_ is false,
    // and the others to the log.
    QList<ChainTransferRow> kept;
    for (const ChainTransferRow &row : rows)
        if (row.isPending() != isLog_)
            kept << row;
    // Newest first in the log. The stable sort leaves rows with equal times in the order received,
    // so they do not swap places between refreshes; active rows keep the service's order.
    if (isLog_)
        std::stable_sort(kept.begin(), kept.end(),
                         [](const ChainTransferRow &a, const ChainTransferRow &b) { return a.created_at > b.created_at; });
    // The notice gets all the space so that it sits in the middle, and the return skips the
    // closing stretch, which would push it up.
    if (kept.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("📥\n") +
                                     (isLog_ ? tx(u"لا ترحيلات منتهية بعد", u"No completed transfers yet",
                                                  u"Henüz tamamlanan transfer yok")
                                             : tx(u"لا ترحيلات نشطة", u"No active transfers", u"Aktif transfer yok")),
                                 this);
        empty->setObjectName(QStringLiteral("chain-empty"));
        empty->setAlignment(Qt::AlignCenter);
        cards_->addWidget(empty, 1);
        return;
    }
    for (const ChainTransferRow &row : kept) {
        if (isLog_)
            cards_->addWidget(new _LogCard(row, organizationId_));
        else
            cards_->addWidget(new _ActiveCard(row, organizationId_));
    }
    // Takes up the spare height, so that a few cards gather at the top and do not spread over the
    // page.
    cards_->addStretch(1);
}

ChainTransferHubScreen::ChainTransferHubScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChainTransferHubScreen"));
    // The id stays empty if the service, the role, its organization or the organization's id is
    // missing; the pages below then show a notice and no watch is started.
    if (AuthService *auth = registered<AuthService>()) {
        const std::optional<Roles> role = auth->getCurrentRole();
        if (role && role->organization && role->organization->id)
            organizationId_ = *role->organization->id;
    }
    if (ChainTransferService *chain = registered<ChainTransferService>())
        chain->primeChainMembership();

    auto *tabs = new QTabBar;
    tabs->setObjectName(QStringLiteral("chain-hub-tabs"));
    tabs->addTab(tx(u"النشطة", u"Active", u"Aktif"));
    tabs->addTab(tx(u"السجل", u"Log", u"Kayıt"));
    auto *stack = new QStackedWidget;
    if (organizationId_.isEmpty()) {
        // Both tabs need a page of their own, because the tab index is used directly as the page
        // index.
        for (int i = 0; i < 2; ++i) {
            auto *none = new QLabel(tx(u"لم يتم اختيار صيدلية نشطة.", u"No active pharmacy selected.",
                                       u"No active pharmacy selected."));
            none->setObjectName(QStringLiteral("chain-no-pharmacy"));
            none->setAlignment(Qt::AlignCenter);
            stack->addWidget(none);
        }
    } else {
        // The order must match the tabs added above: active is 0, log is 1.
        stack->addWidget(new _TransferList(organizationId_, false));
        stack->addWidget(new _TransferList(organizationId_, true));
    }
    connect(tabs, &QTabBar::currentChanged, stack, &QStackedWidget::setCurrentIndex);
    QList<QWidget *> actions;
    ChainTransferService *chainService = registered<ChainTransferService>();
    // Availability is read once, while the hub is built; a service that becomes available later
    // does not add the button to this screen.
    if (chainService && chainService->isAvailable()) {
        auto *send = new QToolButton;
        send->setObjectName(QStringLiteral("chain-send-goods"));
        send->setText(kDeliveryMark);
        send->setToolTip(tx(u"إرسال البضاعة", u"Send goods", u"Malı gönder"));
        send->setMinimumSize(40, 40);
        // Creates a new send screen on each click, with false for send mode and neither lines nor
        // a branch filled in.
        connect(send, &QToolButton::clicked, this, [] {
            AppNavigator::push(QStringLiteral("ChainGoodsTransferSendScreen"), new ChainGoodsTransferSendScreen(false));
        });
        actions << send;
    }
    auto *scaffold = new DesktopPageScaffold(tx(u"ترحيل بضاعة", u"Goods Transfer", u"Mal Transferi"), stack, actions,
                                             std::nullopt, nullptr, false, {}, tabs, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

// A widget is shown again each time the user returns to it, so the flag limits the reconciliation
// to the first time.
void ChainTransferHubScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (reconciled_)
        return;
    // Set before the call is queued, so that a second show event cannot queue another run.
    reconciled_ = true;
    // Queued so that the show event finishes first and the page can appear without waiting for the
    // service.
    QMetaObject::invokeMethod(this, [this] { startDetached(reconcile(), this); }, Qt::QueuedConnection);
}

// Works in the background without messages, and does nothing without the service. As showEvent
// starts it once per screen, a run that failed is not repeated until a new hub is opened.
QCoro::Task<void> ChainTransferHubScreen::reconcile()
{
    ChainTransferService *chain = registered<ChainTransferService>();
    if (!chain)
        co_return;
    // Silent: reversals first; a failure there skips the shortfall returns.
    try {
        // Both calls share one try block, so the order here decides what is skipped after an
        // error.
        co_await chain->reconcilePendingReversals();
        co_await chain->reconcileShortfallReturns();
    } catch (...) {
    }
}

// The hub route ignores its arguments and builds a new screen each time. The storages routes are
// registered along with it, so one call covers both.
void registerChainTransferRoutes()
{
    RouteTable::setScreen(QStringLiteral("/chain_transfer_hub_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ChainTransferHubScreen); });
    registerStoragesRoutes();
}
