/*
 * Builds the sheets in which a branch reads a transfer's details, confirms the quantities it
 * received, or approves a request and sends the goods. A sheet starts with a loading indicator,
 * and a queued load() fetches the transfer's lines, fills the shared shell and then reveals it.
 * The two sheets that act on a transfer also carry a confirm row: its button asks in a dialog,
 * then hands a service call to submitFromSheet(), which closes the sheet or reports the failure in
 * it. Since a sheet can be closed during an await, the coroutines hold a QPointer to it and test
 * that before touching members again.
 */
#include "views/storages/chain_transfer_sheets.h"
#include "core/forms/input_rule.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/business_math.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "views/storages/chain_transfer_hub_screen.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Quantities are doubles built from fractions of a box, so differences up to this size count as
// equal. A gap of 0.0000004 left by rounding shows no return note and does not block a receipt.
constexpr double kTolerance = 0.000001;

// Returns null unless the registry exists and holds the service, so callers must test the result.
// hasInstance() comes first because the second half of the condition already needs the instance.
ChainTransferService *chainService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<ChainTransferService>())
        return nullptr;
    return &Registry::instance().get<ChainTransferService>();
}

// Without a registered AuthService the answer is false, so cost prices stay hidden unless
// permission is positively given.
bool canViewCost()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    return Registry::instance().get<AuthService>().canViewCostPrices();
}

QString boxWord() { return boxUnitName(); }
QString returnsText() { return tx(u"سيرجع إلى مخزون الفرع المُرسِل", u"Will return to the sending branch's stock",
                                  u"Gönderen şubenin stoğuna iade edilecek"); }
QString sentText() { return tx(u"الكمية المُرسَلة", u"Sent quantity", u"Gönderilen miktar"); }
QString receivedText() { return tx(u"الكمية المستلمة", u"Received quantity", u"Alınan miktar"); }
QString itemsCountText() { return tx(u"عدد الأصناف", u"Items count", u"Ürün sayısı"); }

// A quantity with its breakdown in boxes, strips and pills when it splits.
QString withBreakdown(double quantity, const ChainTransferItemRow &line)
{
    const QString breakdown =
        formatRetailBreakdown(quantity, line.pills_per_box, line.strips_per_box, QStringLiteral(" ") + boxWord(),
                              QStringLiteral(" ") + tx(u"شريط", u"Strip", u"Serit"),
                              QStringLiteral(" ") + tx(u"حبة", u"Pill", u"Tablet"));
    // An empty breakdown gives the plain quantity alone, which avoids an empty pair of brackets
    // after it.
    return breakdown.isEmpty() ? formatQty(quantity) : formatQty(quantity) + QStringLiteral(" (") + breakdown + QStringLiteral(")");
}

// A missing suffix becomes an empty string, so the amounts can append the result without a test of
// their own.
QString currency() { return CurrencyHelper::suffixText().value_or(QString()); }

// Lays out a label and a value at opposite edges through a one-row HTML table inside a single
// QLabel. The name becomes the object name by which the row can be found; rows without one share a
// common name.
QLabel *infoRow(QWidget *parent, const QString &label, const QString &value, bool emphasis, const QString &name = {})
{
    auto *row = new QLabel(parent);
    row->setObjectName(name.isEmpty() ? QStringLiteral("chain-info-row") : name);
    row->setTextFormat(Qt::RichText);
    const QString weight = emphasis ? QStringLiteral("bold") : QStringLiteral("normal");
    // Label and value are escaped because the text is rich text and a branch name or note may
    // contain markup characters. The three-argument arg() fills the markers in one pass, so a
    // value that itself contains "%3" is left as typed.
    row->setText(QStringLiteral("<table width='100%'><tr><td style='color:grey; font-weight:%3'>%1: </td>"
                                "<td align='right' style='font-weight:%3'>%2</td></tr></table>")
                     .arg(label.toHtmlEscaped(), value.toHtmlEscaped(), weight));
    // Keeps the unescaped value readable on the widget, since text() returns the whole table
    // markup.
    row->setProperty("value", value);
    return row;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// Formats one "label: value" piece as inline HTML, so that several can be joined in one wrapping
// label. A given colour tints both parts, as for returned goods; otherwise the label is grey and
// the value black. Both texts are escaped here, so callers pass plain text.
QString fact(const QString &label, const QString &value, const QString &color = {})
{
    const QString valueColor = color.isEmpty() ? ColorsManager::blackText().name() : color;
    const QString labelColor = color.isEmpty() ? QStringLiteral("grey") : color;
    return QStringLiteral("<span style='color:%3'>%1: </span><b style='color:%4'>%2</b>")
        .arg(label.toHtmlEscaped(), value.toHtmlEscaped(), labelColor, valueColor);
}

// Turns an ISO timestamp into a zero-padded day/month/year in the local time zone, so a UTC time
// of 22:30 on 5 March reads 06/03 at UTC+3. Text that neither ISO form can parse gives an empty
// string, on which the details sheet leaves the date row out.
QString dateText(const QString &createdAt)
{
    QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(createdAt, Qt::ISODate);
    if (!at.isValid())
        return QString();
    const QDate day = at.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.day(), 2, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year());
}

// A null field, an empty one and text that is not a number all count as zero. That lets
// _receivedFor() add up the fields without checking which of them exist or are filled in.
double fieldValue(const QLineEdit *field)
{
    if (!field)
        return 0;
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// The lines of a transfer, or none when they cannot be read (the indicator then stays).
QCoro::Task<std::optional<QList<ChainTransferItemRow>>> linesOf(QString transferId)
{
    try {
        co_return co_await ChainTransferService::loadTransferItems(transferId);
    } catch (const std::exception &) {
        // Only exceptions derived from std::exception become an empty optional; others pass on to
        // the awaiting load(). An empty list is a different result: it is a successful read, and
        // the sheet is then revealed without lines.
        co_return std::nullopt;
    }
}

// Runs a sheet's operation with its confirm row busy: on success the sheet closes and says so; on a
// failure it stays open with the failure text. Nothing is shown once the sheet has closed.
QCoro::Task<void> submitFromSheet(QPointer<QWidget> sheet, _ConfirmRow *row, bool *submitting,
                                  std::function<QCoro::Task<void>(ChainTransferService &)> action, QString successText)
{
    ChainTransferService *chain = chainService();
    // Leaves before the row turns busy, so a sheet without a service is not stuck with a spinner.
    if (!chain || !sheet)
        co_return;
    *submitting = true;
    row->setBusy(true);
    std::exception_ptr failure;
    try {
        co_await action(*chain);
    } catch (...) {
        // The failure is kept rather than handled here, because the sheet must first be checked:
        // it may have been destroyed while the action ran.
        failure = std::current_exception();
    }
    // This test must come before any use of row or submitting. Both are raw pointers to things the
    // sheet owns, so they are valid only while the sheet exists.
    if (!sheet)
        co_return;
    if (failure) {
        *submitting = false;
        // Restores the label and lets the buttons react again, so the user can retry with the
        // quantities still in place.
        row->setBusy(false);
        startDetached(AppSnackBar::danger(chain_transfer_inbox::_failureText(failure), std::nullopt, sheet), sheet);
        co_return;
    }
    // The window is looked up before the sheet closes, and the success message is attached to it
    // because the sheet itself is going away.
    QWidget *host = sheet->window();
    ModalLayer::close(sheet);
    startDetached(AppSnackBar::success(successText, std::nullopt, host));
}

} // namespace

// Stacks the title, the loading indicator and a scroll area whose inner widget holds the contents
// layout. Sheets add their rows to that layout and use its parent widget as the rows' parent. The
// scroll area takes the remaining height through its stretch of 1, and the final setLoading(true)
// relies on both the indicator and the body having been created.
_SheetShell::_SheetShell(const QString &title, bool inSheet, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chain-sheet"));
    QVBoxLayout *column = AppSheet::panelColumn(this, inSheet);
    column->setContentsMargins(16, 12, 16, 16);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("chain-sheet-title"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 16.5pt; font-weight: 900;"));
    column->addWidget(titleLabel);
    loading_ = new CustomLoadingWidget(36, QColor(), this);
    loading_->setObjectName(QStringLiteral("chain-sheet-loading"));
    column->addWidget(loading_, 0, Qt::AlignCenter);
    auto *scroll = new QScrollArea(this);
    // Lets the inner widget resize with the viewport and with its layout, which matters because
    // the rows are added only after loading.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = scroll;
    auto *inner = new QWidget(scroll);
    contents_ = new QVBoxLayout(inner);
    contents_->setContentsMargins(0, 0, 0, 0);
    // The inner widget already has its layout at this point; QScrollArea requires the layout to be
    // set before the widget is handed over.
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    setLoading(true);
}

// Shows either the indicator or the body, never both. Sheets call it with false only after their
// rows are built, so the user does not see an empty body first.
void _SheetShell::setLoading(bool loading)
{
    loading_->setVisible(loading);
    body_->setVisible(!loading);
}

void _SheetShell::clearContents()
{
    // takeAt() passes ownership of the layout item to the caller, hence the delete below. Deleting
    // the item does not delete its widget, so the widget is released separately, and through
    // deleteLater() so that it may still be handling an event. A stretch has no widget and only
    // its item is deleted.
    while (QLayoutItem *item = contents_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Puts a cancel and a confirm button of equal width side by side. Neither is disabled during an
// operation; both handlers test busy_ instead, so a second press cannot submit again and cancel
// does not close the sheet while the service call runs. The label is kept in label_ because
// setBusy() clears the button's text.
_ConfirmRow::_ConfirmRow(const QString &label, std::function<void()> confirm, QWidget *parent)
    : QWidget(parent), label_(label)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    cancel_ = new _ActionBtn(tx(u"إلغاء", u"Cancel", u"İptal"), false, false, [this] {
        if (!busy_)
            ModalLayer::close(this);
    }, this);
    cancel_->setObjectName(QStringLiteral("chain-sheet-cancel"));
    confirm_ = new QPushButton(label, this);
    confirm_->setObjectName(QStringLiteral("chain-sheet-confirm"));
    confirm_->setMinimumHeight(46);
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                           "font-size: 15pt; font-weight: 900; }")
                                .arg(ColorsManager::brandBlue().name()));
    // The spinner sits in a layout on the button itself, so it appears centred where the label
    // was.
    auto *inner = new QHBoxLayout(confirm_);
    spinner_ = new CustomLoadingWidget(18, Qt::white, confirm_);
    inner->addWidget(spinner_, 0, Qt::AlignCenter);
    spinner_->hide();
    connect(confirm_, &QPushButton::clicked, this, [this, confirm = std::move(confirm)] {
        if (!busy_ && confirm)
            confirm();
    });
    row->addWidget(cancel_, 1);
    row->addWidget(confirm_, 1);
}

// Swaps the label for the spinner and sets the flag that both click handlers read. Passing false
// brings back the label stored at construction.
void _ConfirmRow::setBusy(bool busy)
{
    busy_ = busy;
    confirm_->setText(busy ? QString() : label_);
    spinner_->setVisible(busy);
}

_TransferDetailsSheet::_TransferDetailsSheet(ChainTransferRow row, QString organizationId, bool inSheet, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), organizationId_(std::move(organizationId))
{
    setObjectName(QStringLiteral("chain-details-sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shell_ = new _SheetShell(tx(u"تفاصيل الترحيل", u"Transfer details", u"Transfer detayları"), inSheet, this);
    layout->addWidget(shell_);
    // The load is queued, so it starts from the event loop after construction has finished rather
    // than inside the constructor. Because this is the context object, the call is dropped if the
    // sheet is destroyed first.
    QMetaObject::invokeMethod(this, [this] { startDetached(load(), this); }, Qt::QueuedConnection);
}

QCoro::Task<void> _TransferDetailsSheet::load()
{
    // Taken before the await, since afterwards this may point to a destroyed sheet and only the
    // QPointer can tell.
    QPointer<_TransferDetailsSheet> self(this);
    const std::optional<QList<ChainTransferItemRow>> lines = co_await linesOf(row_.id);
    if (!lines || !self)
        co_return;
    lines_ = *lines;
    loading_ = false;
    // The rows are created before the indicator is hidden, so the body appears already filled.
    render();
    shell_->setLoading(false);
}

// Appends the header, the transfer's facts, one box per line and the totals, in that order.
// Nothing is cleared first, so load() calls it once, after lines_ is set. The totals are gathered
// in the same loop that draws the boxes, which is why they come last.
void _TransferDetailsSheet::render()
{
    QVBoxLayout *c = shell_->contents();
    QWidget *host = c->parentWidget();
    auto *header = new QWidget(host);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *kind = new QLabel(row_.is_pull_request ? tx(u"طلب ترحيل بضاعة", u"Goods transfer request", u"Mal transfer isteği")
                                                 : tx(u"ترحيل بضاعة", u"Goods Transfer", u"Mal Transferi"),
                            header);
    kind->setStyleSheet(QStringLiteral("font-weight: bold;"));
    headerRow->addWidget(kind, 1);
    headerRow->addWidget(new _StatusPill(row_.status, header));
    c->addWidget(header);
    // The direction depends on who is looking: the receiving organization sees where the goods
    // come from, and the other side sees where they go. The name shown is the counterparty's in
    // both cases.
    c->addWidget(infoRow(host, row_.to_org == organizationId_ ? tx(u"من الفرع", u"From branch", u"Şubeden")
                                                              : tx(u"إلى الفرع", u"To branch", u"Şubeye"),
                         row_.counterparty_name, false, QStringLiteral("chain-branch-row")));
    const QString date = dateText(row_.created_at);
    if (!date.isEmpty())
        c->addWidget(infoRow(host, tx(u"التاريخ", u"Date", u"Tarih"), date, false, QStringLiteral("chain-date-row")));
    if (row_.notes && !row_.notes->isEmpty())
        c->addWidget(infoRow(host, tx(u"ملاحظات", u"Notes", u"Notlar"), *row_.notes, false));
    c->addWidget(divider(host));
    auto *itemsHeading = new QLabel(tx(u"الأصناف", u"Items", u"Ürünler"), host);
    itemsHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    c->addWidget(itemsHeading);
    const bool showCost = canViewCost();
    const QString symbol = currency();
    double total = 0;
    double returned = 0;
    double value = 0;
    for (const ChainTransferItemRow &line : lines_) {
        auto *box = new QFrame(host);
        box->setObjectName(QStringLiteral("chain-detail-row"));
        box->setStyleSheet(QStringLiteral("QFrame#chain-detail-row { border: 1px solid #E0E0E0; border-radius: 10px; }"));
        auto *boxColumn = new QVBoxLayout(box);
        auto *name = new QLabel(QStringLiteral("📦 ") + line.product_name, box);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        boxColumn->addWidget(name);
        QStringList facts{fact(sentText(), withBreakdown(line.qty_sent, line))};
        // The received quantity is optional, and without one the fact is left out rather than
        // shown as zero.
        if (line.qty_received)
            facts << fact(receivedText(), withBreakdown(*line.qty_received, line));
        // The shortfall depends on the transfer's status as well as on the line, so the same
        // quantities can give a different result at another stage.
        const double shortfall = line.shortfallFor(row_.status);
        if (shortfall > kTolerance)
            facts << fact(tx(u"رجعت إلى مخزون الفرع المُرسِل", u"Returned to the sending branch's stock",
                             u"Gönderen şubenin stoğuna iade edildi"),
                          withBreakdown(shortfall, line), QStringLiteral("#F75555"));
        // Needs both the permission and a positive cost price, so a line without a cost does not
        // show a zero amount.
        if (showCost && line.cost_price > 0) {
            facts << fact(tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"), formatQty(line.cost_price) + symbol);
            facts << fact(tx(u"الإجمالي", u"Total", u"Toplam"), formatQty(line.effectiveQty() * line.cost_price) + symbol);
        }
        auto *factsLabel = new QLabel(facts.join(QStringLiteral(" &nbsp; ")), box);
        factsLabel->setObjectName(QStringLiteral("chain-detail-facts"));
        factsLabel->setWordWrap(true);
        factsLabel->setTextFormat(Qt::RichText);
        boxColumn->addWidget(factsLabel);
        c->addWidget(box);
        total += line.effectiveQty();
        returned += shortfall;
        // Uses the same effective quantity as the line's own total, so the sum matches the boxes
        // above: 3 units at 12.5 add 37.5. It is summed for every viewer, but the row below
        // appears only when costs may be shown.
        value += line.effectiveQty() * line.cost_price;
    }
    c->addWidget(divider(host));
    c->addWidget(infoRow(host, tx(u"إجمالي كمية", u"Total quantity", u"Toplam miktar"), formatQty(total), true,
                         QStringLiteral("chain-total-row")));
    // The sum also includes shortfalls too small to be shown on their line, so it is compared with
    // the tolerance again.
    if (returned > kTolerance) {
        c->addWidget(infoRow(host, tx(u"الكمية المُرجَعة", u"Returned quantity", u"İade edilen miktar"), formatQty(returned),
                             true, QStringLiteral("chain-returned-row")));
        auto *note = new QLabel(tx(u"الفرق بين المُرسَل والمستلَم يعود تلقائياً إلى مخزون الفرع المُرسِل",
                                   u"The gap between sent and received returns to the sending branch's stock automatically",
                                   u"Gönderilen ile alınan arasındaki fark otomatik olarak gönderen şubenin stoğuna döner"),
                                host);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: grey; font-size: 10pt;"));
        c->addWidget(note);
    }
    if (showCost && value > 0)
        c->addWidget(infoRow(host, tx(u"القيمة الإجمالية", u"Total Value", u"Toplam Değer"), formatQty(value) + symbol, true,
                             QStringLiteral("chain-value-row")));
    c->addStretch(1);
}

_AcceptSheet::_AcceptSheet(QString transferId, bool inSheet, QWidget *parent)
    : QWidget(parent), transferId_(std::move(transferId))
{
    setObjectName(QStringLiteral("chain-accept-sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shell_ = new _SheetShell(tx(u"تأكيد الاستلام", u"Confirm receipt", u"Teslimatı onayla"), inSheet, this);
    layout->addWidget(shell_);
    // The row belongs to the sheet and not to the shell's scroll area, so the buttons stay in view
    // however many lines there are. The click handler cannot await, so the coroutine is started
    // detached.
    confirmRow_ = new _ConfirmRow(tx(u"تأكيد الاستلام", u"Confirm receipt", u"Teslimatı onayla"),
                                  [this] { startDetached(_confirm(), this); }, this);
    layout->addWidget(confirmRow_);
    QMetaObject::invokeMethod(this, [this] { startDetached(load(), this); }, Qt::QueuedConnection);
}

QCoro::Task<void> _AcceptSheet::load()
{
    QPointer<_AcceptSheet> self(this);
    const std::optional<QList<ChainTransferItemRow>> lines = co_await linesOf(transferId_);
    if (!lines || !self)
        co_return;
    lines_ = *lines;
    build();
    loading_ = false;
    shell_->setLoading(false);
}

// Creates an editable row per line and files its fields and note under the line's id, where
// _receivedFor() and recompute() look them up. The fields start with the sent quantity, so
// confirming them unchanged means that everything arrived and only differences need typing.
void _AcceptSheet::build()
{
    QVBoxLayout *c = shell_->contents();
    QWidget *host = c->parentWidget();
    for (const ChainTransferItemRow &line : lines_) {
        auto *row = new QFrame(host);
        row->setObjectName(QStringLiteral("chain-receipt-row"));
        row->setProperty("itemId", line.id);
        auto *column = new QVBoxLayout(row);
        auto *name = new QLabel(line.product_name, row);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        column->addWidget(name);
        auto *sent = new QLabel(sentText() + QStringLiteral(": ") + withBreakdown(line.qty_sent, line), row);
        sent->setStyleSheet(QStringLiteral("color: grey; font-size: 10pt;"));
        column->addWidget(sent);
        // The split may be absent. The first field then takes the whole sent quantity, for example
        // 7.5, and any strip or pill field stays empty.
        const std::optional<BoxSplit> split = PackagingMath::splitBoxes(line.qty_sent, line.pills_per_box, line.strips_per_box);
        auto *fields = new QHBoxLayout;
        // Only a line that divides into strips or pills has the box word in its first label; for
        // others the field is just the received quantity.
        const bool packaged = line.strips_per_box > 0 || line.pills_per_box > 0;
        // Captures the current row and its layout by reference, so it is valid only within this
        // pass of the loop.
        auto field = [&](const QString &label, const QString &text, const char *objectName) {
            auto *box = new QVBoxLayout;
            box->addWidget(new QLabel(label, row));
            auto *edit = new QLineEdit(text, row);
            edit->setObjectName(QLatin1String(objectName));
            InputRule::attach(edit, InputKind::amount);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Connected after the starting text is set, so filling the field does not trigger a
            // calculation while the other fields are still missing.
            connect(edit, &QLineEdit::textChanged, this, &_AcceptSheet::recompute);
            box->addWidget(edit);
            fields->addLayout(box, 1);
            return edit;
        };
        boxes_.insert(line.id, field(packaged ? receivedText() + QStringLiteral(" (") + boxWord() + QStringLiteral(")") : receivedText(),
                                     formatQty(split ? split->boxes : line.qty_sent), "chain-receive-boxes"));
        // Strip and pill fields exist only for lines with a positive count per box, the same
        // condition _receivedFor() uses. A part of zero is left blank, which fieldValue() reads as
        // zero.
        if (line.strips_per_box > 0)
            strips_.insert(line.id, field(tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"),
                                          split && split->strips != 0 ? formatQty(split->strips) : QString(),
                                          "chain-receive-strips"));
        if (line.pills_per_box > 0)
            pills_.insert(line.id, field(tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı"),
                                         split && split->pills != 0 ? formatQty(split->pills) : QString(),
                                         "chain-receive-pills"));
        column->addLayout(fields);
        auto *note = new QLabel(row);
        note->setObjectName(QStringLiteral("chain-receipt-return"));
        note->setStyleSheet(QStringLiteral("color: #F75555;"));
        column->addWidget(note);
        rowNotes_.insert(line.id, note);
        c->addWidget(row);
    }
    totalBox_ = new QFrame(host);
    totalBox_->setObjectName(QStringLiteral("chain-receipt-total"));
    totalBox_->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(ColorsManager::redTint().name()));
    auto *totalRow = new QHBoxLayout(totalBox_);
    totalRow->addWidget(new QLabel(QStringLiteral("↶"), totalBox_));
    totalNote_ = new QLabel(totalBox_);
    totalNote_->setStyleSheet(QStringLiteral("color: #F75555;"));
    totalRow->addWidget(totalNote_, 1);
    c->addWidget(totalBox_);
    c->addStretch(1);
    // Sets the first visibility of the notes and the total box, which so far have been neither
    // filled nor hidden.
    recompute();
}

// Runs on each edit and refreshes the notes from the fields: with 10 sent and 8 entered, the line
// announces 2 going back. It recalculates all lines, as the total box depends on them together.
void _AcceptSheet::recompute()
{
    for (const ChainTransferItemRow &line : lines_) {
        QLabel *note = rowNotes_.value(line.id);
        if (!note)
            continue;
        // Negative when more is entered than was sent. The note is then simply hidden; refusing
        // such a quantity is left to _confirm().
        const double gap = line.qty_sent - _receivedFor(line);
        note->setVisible(gap > kTolerance);
        if (gap > kTolerance)
            note->setText(returnsText() + QStringLiteral(": ") + formatQty(gap));
    }
    const double total = _totalReturning();
    if (totalBox_) {
        totalBox_->setVisible(total > 0);
        totalNote_->setText(returnsText() + QStringLiteral(": ") + formatQty(total));
    }
}

// Converts the fields into one quantity in boxes. With 4 strips and 40 pills per box, 2 boxes, 1
// strip and 10 pills give 2 + 0.25 + 0.25 = 2.5. The positive checks also prevent a division by
// zero. The sum is rounded to the ledger's scale because fractions such as one strip of three have
// no exact value.
double _AcceptSheet::_receivedFor(const ChainTransferItemRow &line) const
{
    double value = fieldValue(boxes_.value(line.id));
    if (line.strips_per_box > 0)
        value += fieldValue(strips_.value(line.id)) / line.strips_per_box;
    if (line.pills_per_box > 0)
        value += fieldValue(pills_.value(line.id)) / line.pills_per_box;
    return PackagingMath::roundToLedgerScale(value);
}

double _AcceptSheet::_totalReturning() const
{
    double total = 0;
    for (const ChainTransferItemRow &line : lines_) {
        const double gap = line.qty_sent - _receivedFor(line);
        // Only missing goods count, so an excess on one line cannot hide a gap on another: gaps of
        // 2 and -1 give 2, not 1.
        if (gap > 0)
            total += gap;
    }
    return total;
}

// Checks the lines and collects the receipt before asking, so the quantities that are submitted
// are those that passed the check, whatever happens while the dialog is open. The first line with
// too much received stops everything with a message naming the product.
QCoro::Task<void> _AcceptSheet::_confirm()
{
    QPointer<_AcceptSheet> self(this);
    QList<ChainReceiptLine> receipt;
    for (const ChainTransferItemRow &line : lines_) {
        const double received = _receivedFor(line);
        // The tolerance accepts a quantity that exceeds the sent one merely through rounding.
        if (received > line.qty_sent + kTolerance) {
            startDetached(AppSnackBar::danger(tx(u"الكمية المستلمة أكبر من المُرسَلة",
                                                 u"Received quantity is greater than the sent quantity",
                                                 u"Alınan miktar gönderilen miktardan fazla"),
                                              line.product_name, this),
                          this);
            co_return;
        }
        receipt << ChainReceiptLine{line.id, line.product_id, received, line.cost_price, line.sell_price};
    }
    const double total = _totalReturning();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    ConfirmDialogArgs args;
    args.details << ConfirmDetail{itemsCountText(), QString::number(lines_.size())};
    if (total > 0)
        args.details << ConfirmDetail{returnsText(), formatQty(total)};
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::info, tx(u"تأكيد الاستلام", u"Confirm receipt", u"Teslimatı onayla"), args);
    // The sheet may have gone while the dialog was open, even if the answer was yes, so members
    // are read only after this test.
    if (!confirmed || !self)
        co_return;
    // The id and the receipt are copied into the action, so the service call does not depend on
    // the sheet, which may be destroyed while the call is running.
    const QString id = transferId_;
    // Named before the await: GCC 12 destroys a lambda temporary inside a co_await expression twice.
    const std::function<QCoro::Task<void>(ChainTransferService &)> action = [id, receipt](ChainTransferService &chain) {
        return chain.acceptTransfer(id, receipt);
    };
    co_await submitFromSheet(QPointer<QWidget>(this), confirmRow_, &submitting_, action, tx(u"تم الاستلام", u"Goods received", u"Mal alındı"));
}

_ApproveSheet::_ApproveSheet(QString transferId, bool inSheet, QWidget *parent)
    : QWidget(parent), transferId_(std::move(transferId))
{
    setObjectName(QStringLiteral("chain-approve-sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shell_ = new _SheetShell(tx(u"مراجعة وإرسال", u"Review & send", u"İncele ve gönder"), inSheet, this);
    layout->addWidget(shell_);
    confirmRow_ = new _ConfirmRow(tx(u"وافق وأرسل", u"Approve & send", u"Onayla ve gönder"),
                                  [this] { startDetached(_confirm(), this); }, this);
    layout->addWidget(confirmRow_);
    QMetaObject::invokeMethod(this, [this] { startDetached(load(), this); }, Qt::QueuedConnection);
}

// Lists the product names and sent quantities as plain labels; nothing can be edited here, so the
// rows need no lookup by line id.
QCoro::Task<void> _ApproveSheet::load()
{
    QPointer<_ApproveSheet> self(this);
    const std::optional<QList<ChainTransferItemRow>> lines = co_await linesOf(transferId_);
    if (!lines || !self)
        co_return;
    lines_ = *lines;
    QVBoxLayout *c = shell_->contents();
    for (const ChainTransferItemRow &line : lines_) {
        auto *row = new QFrame(c->parentWidget());
        row->setObjectName(QStringLiteral("chain-approve-row"));
        row->setStyleSheet(QStringLiteral("QFrame#chain-approve-row { border: 1px solid #E0E0E0; border-radius: 10px; }"));
        auto *h = new QHBoxLayout(row);
        auto *name = new QLabel(line.product_name, row);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        h->addWidget(name, 1);
        auto *qty = new QLabel(formatQty(line.qty_sent), row);
        qty->setStyleSheet(QStringLiteral("font-weight: bold;"));
        h->addWidget(qty);
        c->addWidget(row);
    }
    // Added after the last row so that spare height collects below and a short list stays at the
    // top.
    c->addStretch(1);
    loading_ = false;
    shell_->setLoading(false);
}

// Approves the request as a whole: only the transfer's id goes to the service, and the listed
// lines serve for review and for the count in the dialog. Closing the sheet or showing the failure
// is left to submitFromSheet().
QCoro::Task<void> _ApproveSheet::_confirm()
{
    QPointer<_ApproveSheet> self(this);
    ConfirmDialogArgs args;
    args.details << ConfirmDetail{itemsCountText(), QString::number(lines_.size())};
    args.confirmText = tx(u"وافق وأرسل", u"Approve & send", u"Onayla ve gönder");
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::warning, tx(u"مراجعة وإرسال", u"Review & send", u"İncele ve gönder"), args);
    if (!confirmed || !self)
        co_return;
    const QString id = transferId_;
    // Held in a named variable before the await for the same compiler reason as in the receipt's
    // _confirm().
    const std::function<QCoro::Task<void>(ChainTransferService &)> action = [id](ChainTransferService &chain) {
        return chain.approveRequest(id);
    };
    co_await submitFromSheet(QPointer<QWidget>(this), confirmRow_, &submitting_, action, tx(u"تم إرسال البضاعة", u"Goods sent", u"Mal gönderildi"));
}
