/*
 * Shows a product's stock at the sibling branches and lets the user request a quantity from one of
 * them. The button appears once the transfer service reports itself available; a click reads the
 * snapshot for the current organization and builds the sheet from it. Each branch becomes a tile,
 * whose request button opens a quantity dialog, parses the answer and creates a pull request.
 * Services are looked up in the registry at each use and may be absent. Widgets can vanish during
 * a wait, so the coroutines hold guarded pointers to them.
 */
#include "views/pos/widgets/chain_stock_btn.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/error/state_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/chain_transfer/chain_transfer_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kGreen = QColor::fromRgb(0x07BD74);
const QColor kOrange = QColor::fromRgb(0xF97316);
const QColor kRed = QColor::fromRgb(0xF75555);

QString requestText() { return tx(u"اطلب من هذا الفرع", u"Request from this branch", u"Bu şubeden iste"); }

QString transferFailed() { return tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed."); }

// Rethrows the stored exception so that the catch clauses can sort it by type, the specific one
// first. An exception of unknown type gives an empty text. The pointer must not be null, which the
// caller tests beforehand.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// A pixelSize of 0 leaves the font size to the surrounding style.
QLabel *colouredLabel(const QString &text, const QColor &colour, QWidget *parent, bool bold = false, int pixelSize = 0)
{
    auto *l = new QLabel(text, parent);
    QString style = QStringLiteral("color: %1;").arg(colour.name());
    if (bold)
        style += QStringLiteral(" font-weight: bold;");
    if (pixelSize > 0)
        style += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    l->setStyleSheet(style);
    return l;
}

// The chip telling how old the branch data is, with the stale note from one hour on.
class _FreshnessChip : public QWidget {
public:
    _FreshnessChip(const QDateTime &updatedAt, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chain_stock_freshness"));
        // Taken once when the chip is built, so label, colour and stale note agree with each other
        // but do not move on while the sheet stays open.
        const qint64 age = ChainStockFreshness::ageMinutes(updatedAt, Clock::now());
        const QColor c = ChainStockFreshness::colour(age);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto *chip = new QLabel(QStringLiteral("🕒 ") + ChainStockFreshness::label(age), this);
        chip->setObjectName(QStringLiteral("chain_stock_freshness_label"));
        // Keeps the plain colour name readable without parsing the style sheet.
        chip->setProperty("colour", c.name());
        chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 30); border-radius: 10px; padding: 3px 8px;")
                                .arg(c.name())
                                .arg(c.red())
                                .arg(c.green())
                                .arg(c.blue()));
        row->addWidget(chip);
        if (ChainStockFreshness::stale(age)) {
            QLabel *note = colouredLabel(tx(u"البيانات قديمة — قد لا تعكس الواقع", u"Data is stale — may not reflect reality",
                                            u"Veriler eski — gerçeği yansıtmayabilir"),
                                         kRed, this, false, 11);
            note->setObjectName(QStringLiteral("chain_stock_stale_note"));
            row->addWidget(note);
        }
        row->addStretch(1);
    }
};

class _SyncHintBanner : public QLabel {
public:
    _SyncHintBanner(const QString &text, QWidget *parent) : QLabel(QStringLiteral("☁ ") + text, parent)
    {
        setObjectName(QStringLiteral("chain_stock_sync_hint"));
        setWordWrap(true);
        setStyleSheet(QStringLiteral("color: #F97316; background: rgba(249, 115, 22, 25); border-radius: 8px; padding: 8px;"));
    }
};

class _EmptyState : public QWidget {
public:
    _EmptyState(const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chain_stock_empty"));
        auto *col = new QVBoxLayout(this);
        auto *icon = new QLabel(QStringLiteral("🏪"), this);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("chain_stock_empty_text"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        col->addWidget(label);
    }
};

// Asks for the quantity: yes with the typed text, or none.
class _RequestDialog : public QFrame {
public:
    _RequestDialog(const QString &title, QWidget *parent = nullptr) : QFrame(parent)
    {
        setObjectName(QStringLiteral("chain_request_dialog"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#chain_request_dialog { background: palette(base); border-radius: 12px; }"));
        auto *col = new QVBoxLayout(this);
        auto *t = new QLabel(title, this);
        t->setWordWrap(true);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        col->addWidget(t);
        col->addWidget(new QLabel(tx(u"الكمية", u"Quantity", u"Quantity"), this));
        field = new QLineEdit(QStringLiteral("1"), this);
        field->setObjectName(QStringLiteral("chain_request_quantity"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        col->addWidget(field);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), this);
        cancel->setObjectName(QStringLiteral("chain_request_cancel"));
        auto *execute = new QPushButton(tx(u"تنفيذ", u"Execute", u"Execute"), this);
        execute->setObjectName(QStringLiteral("chain_request_execute"));
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(execute);
        col->addLayout(buttons);
        // The type of the result carries the answer: a bool for cancel, a string for execute. The
        // text goes out as typed and is checked by the tile that opened the dialog.
        connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this, false); });
        connect(execute, &QPushButton::clicked, this, [this] { ModalLayer::close(this, field->text()); });
        // Enter in the field does the same as the execute button.
        connect(field, &QLineEdit::returnPressed, this, [this] { ModalLayer::close(this, field->text()); });
    }
    QLineEdit *field;

protected:
    // Focus is set once the dialog is shown, and the preset 1 is selected so that the first typed
    // digit replaces it.
    void showEvent(QShowEvent *e) override
    {
        QFrame::showEvent(e);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
};

// One branch with its quantity, its nearest expiry if known, and the way to request stock from it.
// It keeps its own copies of the branch and the product id, so it does not depend on the snapshot
// it was built from.
class _BranchTile : public QWidget {
public:
    _BranchTile(ChainStockBranch branch, QString productId, QWidget *parent)
        : QWidget(parent), branch_(std::move(branch)), productId_(std::move(productId))
    {
        setObjectName(QStringLiteral("chain_branch_tile"));
        setProperty("organizationId", branch_.organizationId);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(4, 6, 4, 6);
        auto *row = new QHBoxLayout;
        auto *start = new QVBoxLayout;
        auto *name = new QLabel(branch_.name, this);
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        start->addWidget(name);
        if (branch_.nearestExpiry) {
            auto *exp = new QLabel(tx(u"أقرب انتهاء", u"Nearest expiry", u"En yakın son kullanma") + QStringLiteral(": ") +
                                       chainStockFormatDate(*branch_.nearestExpiry),
                                   this);
            exp->setObjectName(QStringLiteral("chain_branch_expiry"));
            start->addWidget(exp);
        }
        row->addLayout(start, 1);
        // A branch without a snapshot shows a grey dash, because its stock is unknown and a 0
        // would claim that it has none. Known quantities below zero are red, the others use the
        // normal text colour.
        QLabel *qty = branch_.hasSnapshot
                          ? colouredLabel(formatQty(branch_.availableQty), branch_.availableQty < 0 ? kRed : palette().text().color(),
                                          this, true, 20)
                          : colouredLabel(QStringLiteral("—"), QColor(Qt::gray), this, true, 20);
        qty->setObjectName(QStringLiteral("chain_branch_qty"));
        row->addWidget(qty);
        col->addLayout(row);
        // Asked once while the tile is built: without an available service the tile has no request
        // button and only informs.
        ChainTransferService *chain = registered<ChainTransferService>();
        if (chain && chain->isAvailable()) {
            auto *request = new QPushButton(QStringLiteral("➤ ") + requestText(), this);
            request->setObjectName(QStringLiteral("chain_branch_request"));
            request->setStyleSheet(QStringLiteral("border-radius: 12px; padding: 4px 10px;"));
            auto *line = new QHBoxLayout;
            line->addStretch(1);
            line->addWidget(request);
            col->addLayout(line);
            connect(request, &QPushButton::clicked, this, [this] { startDetached(_openRequestDialog(), this); });
        }
    }

    // Asks for a quantity and sends the request. Cancelling ends silently, a bad quantity or a
    // failed call ends with a message, and only success closes the sheet, so after an error the
    // user can try again from the same tile.
    QCoro::Task<void> _openRequestDialog()
    {
        QPointer<_BranchTile> self(this);
        auto *dialog = new _RequestDialog(requestText() + QStringLiteral(" — ") + branch_.name);
        ModalLayer::Options options;
        options.maxWidth = 420;
        options.margins = QMargins(24, 24, 24, 24);
        const QVariant answer = co_await ModalLayer::open(this, dialog, options);
        // Only the execute path gives a string. Cancel gives a bool and a dismissed layer gives no
        // string either, so both stop here.
        if (!self || answer.typeId() != QMetaType::QString)
            co_return;
        const std::optional<double> qty = parseChainRequestQuantity(answer.toString());
        if (!qty) {
            startDetached(AppSnackBar::danger(tx(u"يجب أن تكون الكمية أكبر من الصفر.", u"Quantity must be greater than 0.",
                                                 u"Quantity must be greater than 0.")));
            co_return;
        }
        // Looked up afresh, since the dialog may have been open for a while since the tile was
        // built.
        ChainTransferService *chain = registered<ChainTransferService>();
        if (!chain)
            co_return;
        // Source and items are copied into the coroutine, so they stay valid if the tile is
        // destroyed while the request runs.
        const QString source = branch_.organizationId;
        const QList<ChainRequestItem> items{ChainRequestItem{productId_, *qty}};
        // Keeps the exception beyond the catch block; null afterwards means that the call
        // succeeded.
        std::exception_ptr failure;
        try {
            co_await chain->createPullRequest(source, items);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            startDetached(AppSnackBar::danger(transferFailed() + QStringLiteral(" (") + errorText(failure) + QStringLiteral(")")));
            co_return;
        }
        // Closes the layer that holds this tile. If the tile is already gone there is nothing to
        // close, but the request was sent and the message below still says so.
        if (self)
            ModalLayer::close(self);
        startDetached(AppSnackBar::success(tx(u"تم إرسال الطلب", u"Request sent", u"İstek gönderildi")));
    }

private:
    ChainStockBranch branch_;
    QString productId_;
};

} // namespace

// An invalid time makes secsTo return 0, so it counts as fresh. Examples: 119 seconds give 1, and
// 30 seconds into the future give 0.
qint64 ChainStockFreshness::ageMinutes(const QDateTime &updatedAt, const QDateTime &now)
{
    // Whole minutes, truncated toward zero (a time in the future gives 0 or less).
    return updatedAt.secsTo(now) / 60;
}

// Picks the largest fitting unit and rounds down: 59 is shown as 59 minutes, 60 and 119 as 1 hour,
// 1440 and 2879 as 1 day. Zero and negative ages read as just now.
QString ChainStockFreshness::label(qint64 ageMinutes)
{
    if (ageMinutes < 1)
        return tx(u"آخر تحديث: الآن", u"Last updated: just now", u"Son güncelleme: az önce");
    if (ageMinutes < 60) {
        const QString n = QString::number(ageMinutes);
        return tx(u"آخر تحديث منذ ", u"Last updated ", u"Son güncelleme ") + n + tx(u" دقيقة", u" min ago", u" dk önce");
    }
    if (ageMinutes < 24 * 60) {
        const QString n = QString::number(ageMinutes / 60);
        return tx(u"آخر تحديث منذ ", u"Last updated ", u"Son güncelleme ") + n + tx(u" ساعة", u" h ago", u" sa önce");
    }
    const QString n = QString::number(ageMinutes / (24 * 60));
    return tx(u"آخر تحديث منذ ", u"Last updated ", u"Son güncelleme ") + n + tx(u" يوم", u" d ago", u" gün önce");
}

// The limits belong to the worse band: 4 is green, 5 to 59 is orange, 60 and above is red.
// Negative ages are green.
QColor ChainStockFreshness::colour(qint64 ageMinutes)
{
    if (ageMinutes < 5)
        return kGreen;
    if (ageMinutes < 60)
        return kOrange;
    return kRed;
}

// Accepts plain ASCII decimals above zero and returns none for everything else. "2", "2.5" and
// ".5" pass; "5.", "-1", "1e3", "1,5" and Arabic digits do not.
std::optional<double> parseChainRequestQuantity(const QString &text)
{
    static const QRegularExpression ascii(QStringLiteral("^[0-9]+(\\.[0-9]+)?$|^\\.[0-9]+$"));
    const QString t = text.trimmed();
    if (!ascii.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "0" and "0.0" fit the pattern but are refused here, as is a number too large for a double,
    // for which ok is false.
    if (!ok || !(v > 0))
        return std::nullopt;
    return v;
}

// Writes year, month and day padded with zeros, so 7 March 2025 becomes 2025-03-07. The day is
// taken in the time zone the value already carries, without conversion.
QString chainStockFormatDate(const QDateTime &date)
{
    const QDate d = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Builds the panel from top to bottom: handle, title, age, sync hint, divider, then the tiles or
// the empty state. With isDialog set the drag handle is left out and the top margin grows from 8
// to 16.
QWidget *buildChainStockSheetBody(const ChainStockSnapshotView &view, const QString &productId, bool isDialog, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("chain_stock_sheet"));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(16, isDialog ? 16 : 8, 16, 16);
    if (!isDialog) {
        auto *handleRow = new QHBoxLayout;
        handleRow->addStretch(1);
        handleRow->addWidget(AppSheet::dragHandle(panel));
        handleRow->addStretch(1);
        col->addLayout(handleRow);
    }
    auto *title = AppSheet::headerRow();
    auto *titleLabel = new QLabel(tx(u"المخزون في فروع الصيدلية", u"Stock across the pharmacy's branches", u"Şubelerdeki stok"), panel);
    titleLabel->setObjectName(QStringLiteral("chain_stock_title"));
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    title->addWidget(titleLabel, 1);
    title->addWidget(AppSheet::closeButton(QString(), panel));
    col->addLayout(title);
    // Uses the oldest time in the view, so one lagging branch is enough to make the chip look old.
    // Without a time there is no chip.
    if (view.oldestUpdatedAt)
        col->addWidget(new _FreshnessChip(*view.oldestUpdatedAt, panel));
    // The hint is for branches that are known but have sent no data. With no branches at all the
    // empty state below speaks instead.
    if (!view.branches.isEmpty() && view.noSnapshotsYet)
        col->addWidget(new _SyncHintBanner(tx(u"لم تصل بيانات المخزون من الفروع بعد — تأكد من المزامنة",
                                              u"Branch stock data hasn't synced yet — check that sync is running",
                                              u"Şube stok verileri henüz gelmedi — senkronizasyonu kontrol edin"),
                                           panel));
    auto *divider = new QFrame(panel);
    divider->setFrameShape(QFrame::HLine);
    col->addWidget(divider);
    if (view.branches.isEmpty()) {
        col->addWidget(new _EmptyState(tx(u"غير متوفر في أي فرع آخر من الصيدلية", u"Not available at any other branch",
                                          u"Hiçbir diğer şubede mevcut değil"),
                                       panel));
        // Takes up the rest of the height, so the empty state stays at the top; the list is not
        // built in this case.
        col->addStretch(1);
        return panel;
    }
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *list = new QWidget;
    auto *tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    for (const ChainStockBranch &b : view.branches)
        tiles->addWidget(new _BranchTile(b, productId, list));
    // Keeps a few tiles together at the top instead of spreading them over the height.
    tiles->addStretch(1);
    auto *scroll = new QScrollArea(panel);
    // Lets the list follow the width of the scroll area; otherwise it would stay at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
    return panel;
}

ChainStockBtn::ChainStockBtn(QString productId, QWidget *parent) : QToolButton(parent), productId_(std::move(productId))
{
    setObjectName(QStringLiteral("chain_stock_btn"));
    setText(QStringLiteral("🏬"));
    setFixedSize(32, 32);
    setStyleSheet(QStringLiteral("QToolButton { background: #0277BF; color: white; border-radius: 16px; }"));
    setToolTip(tx(u"الكمية في باقي فروع الصيدلية", u"Stock at other branches of this pharmacy",
                  u"Eczanenin diğer şubelerindeki stok"));
    ChainTransferService *chain = registered<ChainTransferService>();
    // The immediate answer is taken first. If it is no, the slower check below may still reveal
    // the button later; without a service it stays hidden.
    available_ = chain && chain->isAvailable();
    // Until availability is known the button takes no space at all.
    setVisible(available_);
    if (!available_ && chain)
        startDetached(_resolveAvailability(), this);
    connect(this, &QToolButton::clicked, this, [this] { startDetached(_open(), this); });
}

// Waits for the service's resolved answer and can only reveal the button, never hide it. An error
// counts as not available.
QCoro::Task<void> ChainStockBtn::_resolveAvailability()
{
    QPointer<ChainStockBtn> self(this);
    ChainTransferService *chain = registered<ChainTransferService>();
    if (!chain)
        co_return;
    bool available = false;
    try {
        available = co_await chain->isAvailableResolved();
    } catch (...) {
        available = false;
    }
    if (!self || !available)
        co_return;
    available_ = true;
    setVisible(true);
}

// The role selected in the stock service comes first, the current role of the sign-in service is
// the fallback. An empty id counts as missing, so a returned id is never empty.
std::optional<QString> ChainStockBtn::_currentOrgId()
{
    ChainStockService *stock = registered<ChainStockService>();
    if (stock) {
        const std::optional<Roles> selected = stock->_resolveSelectedRole();
        if (selected && selected->organization && selected->organization->id && !selected->organization->id->isEmpty())
            return selected->organization->id;
    }
    if (AuthService *auth = registered<AuthService>()) {
        const std::optional<Roles> role = auth->getCurrentRole();
        if (role && role->organization && role->organization->id && !role->organization->id->isEmpty())
            return role->organization->id;
    }
    return std::nullopt;
}

// Reads the stock before anything is shown, then opens the sheet. Without an organization or a
// stock service the click does nothing.
QCoro::Task<void> ChainStockBtn::_open()
{
    QPointer<ChainStockBtn> self(this);
    const std::optional<QString> org = _currentOrgId();
    ChainStockService *stock = registered<ChainStockService>();
    if (!org || !stock)
        co_return;
    ChainStockSnapshotView view;
    try {
        view = co_await stock->siblingStockForProduct(*org, productId_);
    } catch (...) {
        // No sheet when the sibling stock cannot be read (the database not open yet).
        co_return;
    }
    // The button may have been removed during the read, and the sheet needs it as its context.
    if (!self)
        co_return;
    const QString productId = productId_;
    AppSheet::Options options;
    options.backgroundColor = QColor(Qt::transparent);
    options.draggable = DraggableSheetSizes{0.55, 0.35, 0.9};
    // View and product id are captured by value, so the builder does not depend on this coroutine
    // or on the button when it runs.
    const AppSheet::SheetBuilder build = [view, productId](bool inSheet) -> QWidget * {
        // The flag is turned round: the builder is told whether it sits in a sheet, the body
        // expects to hear whether it is a dialog.
        auto *card = buildChainStockSheetBody(view, productId, !inSheet);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#chain_stock_sheet { background: palette(base); border-radius: 16px; }"));
        return card;
    };
    AppSheet::open(this, build, options);
}
