/*
 * Draws the page where a count of the cash boxes is recorded, with earlier counts listed below it.
 * build() lays out the page once, and renderEntry() redraws only the entry part from entryOpen_
 * and loading_. _openEntry() reads the boxes and starts a watch that refreshes their expected
 * amounts. Typed amounts come back through the form's callback into counted_, and renderControls()
 * then updates the note label, the warning and the buttons. _save() runs its checks and questions,
 * writes boxes_ with counted_, and closes the entry on success. The work is done in coroutines, so
 * the widget can be gone after a wait.
 */
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"

#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/localization/retranslate_in_place.h"

#include "core/widgets/layout_clear.h"
#include "services/sync/power_sync_manager.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/field_message_line.h"
#include "views/shell/desktop_layout.h"
#include "services/money/cashbox_service.h"
#include "services/upload/pending_uploads_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/cashbox/jard_box_form.h"
#include "views/sync/first_sync_gate.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Tested both when the page is built and again just before a count is written, so the two checks
// must use the same key.
const QString kPermission = QStringLiteral("cashbox_variance");

QString pageTitle()
{
    return tx(u"تسجيل فائض / عجز", u"Record Over / Short", u"Fazla / Açık Kaydı");
}

// Used twice: as the standing warning under the note, and as the message when _save() stops for a
// missing reason.
QString reasonRequired()
{
    return tx(u"السبب إلزامي عند وجود عجز في أي محفظة", u"A reason is required when any wallet is short",
              u"Herhangi bir kasada açık varsa neden zorunludur");
}

// The wallet's label stands between two translated parts. Arabic needs words before it, while
// English and Turkish start with the label, so their first part is empty. With current 120.5 the
// amount reads 120.50, and the English text ends "expected is now 120.50. Review the difference
// and save again."
QString movedMessage(const CashboxExpectedMovedError &e)
{
    const QString amount = QString::number(e.current, 'f', 2);
    return tx(u"تغيّر رصيد ", u"", u"") + e.label +
           tx(u" أثناء الجرد — المتوقع الآن ", u" changed while you were counting — expected is now ",
              u" sayım sırasında değişti — beklenen tutar şimdi ") +
           amount + tx(u". راجع الفرق ثم احفظ.", u". Review the difference and save again.", u". Farkı gözden geçirip tekrar kaydedin.");
}

// The word under an over or a short amount; none for an even one.
QString varianceWord(double variance)
{
    const int state = CashboxLook::state(variance);
    return state > 0 ? CashboxTexts::over() : state < 0 ? CashboxTexts::shortWord() : QString();
}

// Prints the time in the zone the value already carries; nothing is converted here.
QString countTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
} // namespace

using CashboxWidgets::coloured;
using CashboxWidgets::spinner;

// --- History ---

_HistoryRow::_HistoryRow(CashboxCountModel count, QWidget *parent) : QWidget(parent), count_(std::move(count))
{
    // Only the head is filled here. The body stays empty and hidden until the first expansion, so
    // a long history costs no read of lines per row.
    setObjectName(QStringLiteral("jard_history_row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    auto *head = new QPushButton(this);
    head->setObjectName(QStringLiteral("jard_history_row_head"));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    auto *headRow = new QHBoxLayout(head);
    auto *start = new QVBoxLayout;
    auto *time = new QLabel(countTime(count_.countedAt), head);
    time->setObjectName(QStringLiteral("jard_history_time"));
    start->addWidget(time);
    const QString note = count_.notes.value_or(QString()).trimmed();
    if (!note.isEmpty()) {
        auto *noteLabel = new QLabel(head);
        noteLabel->setObjectName(QStringLiteral("jard_history_note"));
        // The note is cut to 360 pixels with the label's own font so that one long note cannot
        // widen the row; the tooltip keeps the whole text.
        noteLabel->setText(noteLabel->fontMetrics().elidedText(note, Qt::ElideRight, 360));
        noteLabel->setToolTip(note);
        start->addWidget(noteLabel);
    }
    headRow->addLayout(start, 1);
    auto *end = new QVBoxLayout;
    auto *total = coloured(CashboxLook::signedAmount(count_.totalVariance), CashboxLook::color(count_.totalVariance), head);
    total->setObjectName(QStringLiteral("jard_history_total"));
    end->addWidget(total, 0, Qt::AlignTrailing);
    // An even total gives an empty word, so the row then shows the amount alone. The word and its
    // object name both follow the sign of the same total.
    if (const QString word = varianceWord(count_.totalVariance); !word.isEmpty()) {
        auto *stateWord = coloured(word, CashboxLook::color(count_.totalVariance), head);
        stateWord->setObjectName(CashboxLook::state(count_.totalVariance) > 0 ? QStringLiteral("jard_history_over")
                                                                              : QStringLiteral("jard_history_short"));
        end->addWidget(stateWord, 0, Qt::AlignTrailing);
    }
    headRow->addLayout(end);
    chevron_ = new QLabel(QStringLiteral("▸"), head);
    headRow->addWidget(chevron_);
    // A push button sizes itself from its own text and icon and ignores a layout placed inside it.
    // Without this minimum the time, note and total would be squeezed into the height of an empty
    // button.
    head->setMinimumHeight(headRow->sizeHint().height());
    connect(head, &QPushButton::clicked, this, [this] { _toggle(); });
    column->addWidget(head);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("jard_history_body"));
    // The layout installs itself on body_; renderBody() gets it back through body_->layout(), so
    // it needs no field.
    new QVBoxLayout(body_);
    body_->hide();
    column->addWidget(body_);
}

// Opens or closes the row and starts the read when it is first needed. A count without an id
// cannot be looked up, so its row does not open. After a failed read lines_ is still unset, so
// closing and opening the row tries again.
void _HistoryRow::_toggle()
{
    if (!count_.id)
        return;
    expanded_ = !expanded_;
    if (expanded_ && !lines_ && !loading_)
        startDetached(load(), this);
    renderBody();
}

// Reads the lines of this count and keeps them in lines_, which stops later expansions from
// reading again. The caller must check loading_ first, as _toggle() does, because nothing here
// stops a second read from starting.
QCoro::Task<void> _HistoryRow::load()
{
    QPointer<_HistoryRow> self(this);
    loading_ = true;
    error_.reset();
    ++loads_;
    renderBody();
    // The outcome waits in locals until self has been checked. The history can replace its rows
    // while the read is under way, and members of a deleted row must not be touched.
    std::optional<QString> failure;
    std::optional<CashboxCountWithLines> session;
    try {
        CashboxCountsService counts;
        session = co_await counts.getSession(*count_.id, count_.organizationId);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // A session that is not found becomes an empty list rather than an unset one: the body then
    // shows the empty text, and the row counts as loaded.
    if (failure)
        error_ = failure;
    else
        lines_ = session ? session->lines : QList<CashboxCountLineModel>{};
    loading_ = false;
    renderBody();
}

// Rebuilds the body from the state fields, so call it after changing expanded_, loading_, error_
// or lines_. The order of the tests matters: loading comes before an error, and an error before
// the lines.
void _HistoryRow::renderBody()
{
    chevron_->setText(expanded_ ? QStringLiteral("▾") : QStringLiteral("▸"));
    body_->setVisible(expanded_);
    QLayout *layout = body_->layout();
    clearLayout(layout);
    if (loading_) {
        layout->addWidget(spinner(body_, QStringLiteral("jard_history_loading")));
        return;
    }
    if (error_) {
        auto *error = coloured(CashboxTexts::kLoadFailed + *error_, ColorsManager::errorRed(), body_);
        error->setObjectName(QStringLiteral("jard_history_error"));
        layout->addWidget(error);
        return;
    }
    // Not read yet, which differs from read and empty: nothing is drawn here, while an empty list
    // gets its own text below.
    if (!lines_)
        return;
    if (lines_->isEmpty()) {
        layout->addWidget(new QLabel(CashboxTexts::kEmpty, body_));
        return;
    }
    auto *divider = new QFrame(body_);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    for (const CashboxCountLineModel &line : *lines_) {
        auto *view = new QWidget(body_);
        view->setObjectName(QStringLiteral("jard_history_line"));
        auto *lineColumn = new QVBoxLayout(view);
        lineColumn->setContentsMargins(0, 2, 0, 2);
        auto *first = new QHBoxLayout;
        // Only the exact kind "cash" gets the cash sign and the cash fallback label; any other
        // kind is shown as a bank wallet.
        const bool cash = line.walletKind == QLatin1String("cash");
        const QString name = line.displayLabel.value_or(cash ? CashboxBox::kCashLabel : QStringLiteral("🏦"));
        first->addWidget(new QLabel((cash ? QStringLiteral("💵") : QStringLiteral("🏦")) + QLatin1Char(' ') + name, view), 1);
        // Even lines get no chip. The chip's background is the text colour at 0.12 opacity, so
        // over and short stay distinct without a second set of colours.
        if (const QString word = varianceWord(line.variance); !word.isEmpty()) {
            const QColor c = CashboxLook::color(line.variance);
            auto *chip = new QLabel(CashboxLook::signedAmount(line.variance) + QStringLiteral(" · ") + word, view);
            chip->setObjectName(QStringLiteral("jard_history_line_chip"));
            chip->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:2px 6px;")
                                    .arg(CashboxLook::colorCss(c), CashboxLook::colorCss(c, 0.12)));
            first->addWidget(chip);
        }
        lineColumn->addLayout(first);
        lineColumn->addWidget(new QLabel(CashboxTexts::expectedLabel() + QStringLiteral(": ") +
                                             CurrencyHelper::formatAmount(line.expectedAmount) + QStringLiteral("    ") +
                                             CashboxTexts::countedLabel() + QStringLiteral(": ") +
                                             CurrencyHelper::formatAmount(line.countedAmount),
                                         view));
        layout->addWidget(view);
    }
}

// Shows a spinner until the watch gives its first result. From then on show() replaces the whole
// content, and a watch that fails or cannot be started also goes through show(), so the spinner
// does not remain.
_HistoryList::_HistoryList(QString organizationId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jard_history"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(spinner(this, QStringLiteral("jard_history_waiting")));
    try {
        CashboxCountsService counts;
        syncdb::Watch *watch = counts.watchHistory(organizationId, this);
        connect(watch, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) { show(CashboxCountsService::mapHistory(rows)); });
        connect(watch, &syncdb::Watch::error, this, [this](const QString &) { show({}); });
    } catch (const std::exception &) {
        show({});
    }
}

// Looks at direct children only, so it finds the rows because show() creates them with the list
// itself as parent.
QList<_HistoryRow *> _HistoryList::rows() const
{
    return findChildren<_HistoryRow *>(QString(), Qt::FindDirectChildrenOnly);
}

// Replaces all rows on each result instead of comparing old with new. A replaced row starts again
// collapsed and with its lines unread.
void _HistoryList::show(const QList<CashboxCountModel> &counts)
{
    clearLayout(layout_);
    if (counts.isEmpty()) {
        auto *empty = new QLabel(CashboxTexts::kEmpty, this);
        empty->setObjectName(QStringLiteral("jard_history_empty"));
        layout_->addWidget(empty);
        return;
    }
    for (const CashboxCountModel &count : counts)
        layout_->addWidget(new _HistoryRow(count, this));
}

// --- Screen ---

CashboxJardScreen::CashboxJardScreen(bool autoOpenEntry, QWidget *parent) : QWidget(parent), autoOpenEntry_(autoOpenEntry)
{
    setObjectName(QStringLiteral("CashboxJardScreen"));
    markArabicInEveryLanguage(this);
    organizationId_ = SessionContext::organizationId();
    // A blank id is turned into no id, so the later tests need only ask whether organizationId_
    // has a value.
    if (organizationId_ && organizationId_->trimmed().isEmpty())
        organizationId_.reset();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    // Waits for the event loop, so the entry opens after construction has ended. entry_ is set
    // only when there is a pharmacy and the permission is held, so the automatic opening is
    // skipped otherwise.
    if (autoOpenEntry_ && entry_)
        QTimer::singleShot(0, this, [this] { startDetached(_openEntry(), this); });
}

void CashboxJardScreen::changeEvent(QEvent *event)
{
    // layout() is still null if the event comes before the constructor has made it. The pointers
    // into the old page are cleared before build(), because build() does not set them again when
    // it ends in the no-pharmacy or the denied panel.
    if (event->type() == QEvent::LanguageChange && layout() && !entryOpen_) {
        clearLayout(layout());
        entry_ = nullptr;
        entryLayout_ = nullptr;
        build();
    }
    QWidget::changeEvent(event);
}

// Expects the outer layout to exist and the entry to be closed, as both callers ensure. One of
// three contents follows the notice: the no-pharmacy text, the denied panel, or the entry with the
// history.
void CashboxJardScreen::build()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    // The expected balances are read from the local data: until the first download ends they are not whole.
    column->addWidget(new FirstDownloadNotice(content));
    if (!organizationId_) {
        auto *none = new QLabel(CashboxTexts::kNoPharmacy, content);
        none->setObjectName(QStringLiteral("cashbox_no_pharmacy"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else if (!CashboxAccess::hasPermission(kPermission)) {
        column->addWidget(CashboxAccess::accessDeniedPanel(content));
    } else {
        entry_ = new QWidget(content);
        entry_->setObjectName(QStringLiteral("jard_entry"));
        entryLayout_ = new QVBoxLayout(entry_);
        entryLayout_->setContentsMargins(0, 0, 0, 0);
        column->addWidget(entry_);
        auto *heading = new QLabel(QStringLiteral("السجل"), content);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        column->addWidget(heading);
        column->addWidget(new _HistoryList(*organizationId_, content));
    }
    column->addStretch(1);
    scroll->setWidget(content);
    layout()->addWidget(new DesktopPageScaffold(pageTitle(), scroll));
    // Comes last because renderEntry() fills entryLayout_, which only the permitted branch
    // creates. With the entry closed it draws just the button that opens it.
    if (entry_)
        renderEntry();
}

// A box with nothing typed counts as 0. With 100 expected and no amount entered, 0 is below 100
// and the box is short; with 0 expected it is even. One short box is enough, and an over in
// another box does not offset it.
bool CashboxJardScreen::_anyLineShortage() const
{
    for (const CashboxBox &box : boxes_)
        if (Money::compare(counted_.value(box.key(), 0), box.expected) < 0)
            return true;
    return false;
}

// A count without a shortage can be saved with no note; one with a shortage needs a note that is
// more than spaces. Nothing can be saved while the boxes are being read, during a save, or when
// there are no boxes.
bool CashboxJardScreen::_canSave() const
{
    if (saving_ || loading_ || boxes_.isEmpty())
        return false;
    return !_anyLineShortage() || (note_ && !note_->toPlainText().trimmed().isEmpty());
}

// Builds the entry part anew from entryOpen_ and loading_. The note field is created again and
// starts empty, so changes during typing must go through renderControls() instead.
void CashboxJardScreen::renderEntry()
{
    if (!entryLayout_)
        return;
    // Cleared before the old widgets go, so that no pointer is left to a removed one.
    // renderControls() also relies on note_ being null while the entry is closed.
    form_ = nullptr;
    note_ = nullptr;
    noteLabel_ = nullptr;
    reasonWarning_ = nullptr;
    cancel_ = nullptr;
    saveButton_ = nullptr;
    clearLayout(entryLayout_);
    if (!entryOpen_) {
        CustomButton::Args args;
        args.text = QStringLiteral("+ ") + pageTitle();
        args.fullWidth = true;
        args.onTap = [this] { startDetached(_openEntry(), this); };
        auto *open = new CustomButton(args, entry_);
        open->setObjectName(QStringLiteral("jard_open_entry"));
        entryLayout_->addWidget(open);
        return;
    }
    auto *hint = new QLabel(tx(u"عُدّ الكاش اللي بالدرج واكتب الرقم.", u"Count the cash in the drawer and write the number.",
                               u"Cekmecedeki nakdi say ve rakami yaz."),
                            entry_);
    hint->setWordWrap(true);
    entryLayout_->addWidget(hint);
    if (loading_) {
        entryLayout_->addWidget(spinner(entry_, QStringLiteral("jard_loading")));
    } else {
        // The form hands over a full snapshot that replaces counted_. If one arrives before note_
        // exists, it is still stored and renderControls() simply returns.
        form_ = new JardBoxForm(boxes_, true, [this](const CashboxAmounts &snapshot) {
            counted_ = snapshot;
            renderControls();
        }, std::nullopt, std::nullopt, entry_);
        entryLayout_->addWidget(form_);
    }
    noteLabel_ = new QLabel(entry_);
    noteLabel_->setObjectName(QStringLiteral("jard_note_label"));
    entryLayout_->addWidget(noteLabel_);
    note_ = new QPlainTextEdit(entry_);
    note_->setObjectName(QStringLiteral("jard_note"));
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 16);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { renderControls(); });
    entryLayout_->addWidget(note_);
    reasonWarning_ = coloured(reasonRequired(), ColorsManager::errorRed(), entry_);
    reasonWarning_->setObjectName(QStringLiteral("jard_reason_warning"));
    // The warning comes and goes while the user types; its room is kept so that the buttons below
    // do not jump.
    FieldMessageLine::keepRoomOf(reasonWarning_);
    entryLayout_->addWidget(reasonWarning_);
    auto *buttons = new QHBoxLayout;
    cancel_ = new QPushButton(CashboxTexts::kCancel, entry_);
    cancel_->setObjectName(QStringLiteral("jard_cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        _closeEntry();
        renderEntry();
    });
    buttons->addWidget(cancel_);
    saveButton_ = new QPushButton(QStringLiteral("✓ ") + CashboxTexts::adjustBalance(), entry_);
    saveButton_->setObjectName(QStringLiteral("jard_save"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
    buttons->addWidget(saveButton_, 1);
    entryLayout_->addLayout(buttons);
    renderControls();
}

// Updates the existing controls without rebuilding them, so the typed note and the cursor stay. It
// runs on changes of the amounts or the note, after a refresh of the balances, and when saving_
// changes.
void CashboxJardScreen::renderControls()
{
    if (!note_)
        return;
    const bool shortage = _anyLineShortage();
    noteLabel_->setText(shortage ? tx(u"السبب (إلزامي للعجز)", u"Reason for shortage (required)", u"Açık nedeni (zorunlu)")
                                 : tx(u"ملاحظة (اختياري)", u"Note (optional)", u"Not (isteğe bağlı)"));
    reasonWarning_->setVisible(shortage && note_->toPlainText().trimmed().isEmpty());
    note_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    saveButton_->setEnabled(_canSave());
}

// Starts a fresh entry: old boxes and amounts are dropped and the loading state is drawn before
// the read begins. The form appears when settle turns loading_ off and draws again.
QCoro::Task<void> CashboxJardScreen::_openEntry()
{
    if (!organizationId_)
        co_return;
    QPointer<CashboxJardScreen> self(this);
    entryOpen_ = true;
    loading_ = true;
    boxes_.clear();
    counted_.clear();
    renderEntry();
    const QString organizationId = *organizationId_;
    // The captures of a lambda coroutine live in the function object, not in the coroutine's
    // frame, so that object has to stay alive until the read has finished.
    const std::function<QCoro::Task<void>()> read = [this, self, organizationId]() -> QCoro::Task<void> {
        const QList<CashboxBox> boxes = co_await counts_.resolveBoxes(organizationId);
        if (!self)
            co_return;
        boxes_ = boxes;
        // Reopening must not leave an earlier watch running beside the new one. triggers_ is a
        // QPointer and becomes null by itself on delete.
        if (triggers_)
            delete triggers_;
        CashboxService cashbox;
        triggers_ = cashbox.watchTriggers(organizationId, this);
        connect(triggers_, &syncdb::Watch::results, this, [this] { startDetached(_refreshExpected(), this); });
    };
    const std::function<void()> settle = [this] {
        loading_ = false;
        renderEntry();
    };
    co_await CashboxWidgets::finishLoad(this, read, settle);
}

// Brings new expected balances into the open entry. It runs on each result of the watch, and also
// after a save was refused because a balance had moved.
QCoro::Task<void> CashboxJardScreen::_refreshExpected()
{
    if (!entryOpen_ || !organizationId_)
        co_return;
    QPointer<CashboxJardScreen> self(this);
    QList<CashboxBox> boxes;
    try {
        boxes = co_await counts_.resolveBoxes(*organizationId_);
    } catch (const std::exception &) {
        co_return; // the boxes stay as they were
    }
    // The user may have cancelled during the read, so entryOpen_ is tested a second time.
    if (!self || !entryOpen_)
        co_return;
    boxes_ = boxes;
    // The form is updated in place. Going through renderEntry() would make a new note field and
    // lose the reason already typed.
    if (form_)
        form_->setParameters(boxes_, true);
    renderControls();
}

// Ends the watch and marks the entry closed but draws nothing; the callers here follow it with
// renderEntry().
void CashboxJardScreen::_closeEntry()
{
    if (triggers_)
        delete triggers_;
    entryOpen_ = false;
}

// Returns true without asking when the device is connected, the first sync is over and no upload
// is waiting. Otherwise the user decides, because the expected balance may lack recent movements.
QCoro::Task<bool> CashboxJardScreen::_confirmIfSyncIncomplete()
{
    QPointer<CashboxJardScreen> self(this);
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    // A missing status counts as not connected, so an unknown state leads to the question.
    const bool connected = status && status->connected;
    const bool firstSyncPending = FirstSyncGate::isFirstSyncPending();
    bool queueEmpty = false;
    try {
        const QList<PendingUpload> pending = co_await PendingUploadsService::getPendingUploads();
        queueEmpty = pending.isEmpty();
    } catch (const std::exception &) {
        // A queue that cannot be read is treated as not empty, for the same reason.
        queueEmpty = false;
    }
    if (connected && !firstSyncPending && queueEmpty)
        co_return true;
    // The dialog needs this widget as its parent, so a widget deleted during the wait answers no.
    if (!self)
        co_return false;
    ConfirmDialogArgs args;
    args.message = tx(u"قد يكون الرصيد المتوقع ناقصاً وسيُسجَّل الفرق كعجز أو فائض دائم. هل تريد المتابعة؟",
                      u"The expected balance may be missing recent activity, and the difference will be recorded as a permanent "
                      u"shortage or surplus. Continue anyway?",
                      u"Beklenen bakiye son hareketleri içermiyor olabilir ve fark kalıcı bir açık ya da fazla olarak kaydedilir. "
                      u"Yine de devam edilsin mi?");
    args.confirmText = tx(u"المتابعة على أي حال", u"Continue anyway", u"Yine de devam et");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    co_return co_await AppConfirmDialog::show(this, ConfirmKind::warning,
                                              tx(u"المزامنة غير مكتملة", u"Sync is incomplete", u"Eşitleme tamamlanmadı"), args);
}

// Writes the count after the questions below; a no to one of them leaves the entry open as it was.
// refuseSave() stands last in the first test, so it is asked only when the other conditions hold.
QCoro::Task<void> CashboxJardScreen::_save()
{
    if (!organizationId_ || !SessionContext::actingUserId() || boxes_.isEmpty() || saving_ || InputRule::refuseSave(this))
        co_return;
    QPointer<CashboxJardScreen> self(this);
    // A count ten times or more away from the expected cash (a decimal mark slipped) is recorded
    // only when the user says so.
    for (const CashboxBox &box : boxes_) {
        const double counted = counted_.value(box.key(), 0);
        if (!InputRule::farFromUsual(counted, box.expected))
            continue;
        const bool asEntered = co_await InputRule::confirmFarFromUsual(this, CurrencyHelper::formatAmount(counted),
                                                                       CurrencyHelper::formatAmount(box.expected));
        if (!asEntered || !self)
            co_return;
    }
    const QString note = note_ ? note_->toPlainText().trimmed() : QString();
    // The disabled button already covers this case, but the balances can be refreshed while a
    // question is open. A box counted at 100 with 100 expected becomes short if the expected
    // amount moves to 120.
    if (_anyLineShortage() && note.isEmpty()) {
        startDetached(AppSnackBar::danger(reasonRequired(), std::nullopt, this), this);
        co_return;
    }
    const bool proceed = co_await _confirmIfSyncIncomplete();
    if (!proceed || !self)
        co_return;
    // Read again after the dialog: the operator of a shared terminal may have changed meanwhile.
    const std::optional<QString> acting = SessionContext::actingUserId();
    // The permission is tested afresh as well, because build() tested it only when the page was
    // made.
    if (!CashboxAccess::hasPermission(kPermission) || !acting) {
        startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), this), this);
        co_return;
    }
    // From here until the save ends, the note, Cancel and Save are disabled, so the entry cannot
    // be closed under a running write.
    saving_ = true;
    renderControls();
    // Errors are carried out of the handlers in these two values because C++ does not allow
    // co_await inside a catch block, and the moved case has to await a refresh.
    std::optional<CashboxExpectedMovedError> moved;
    std::optional<QString> failure;
    try {
        // An empty note is passed on as no note rather than as empty text.
        std::optional<QString> noteOrNone;
        if (!note.isEmpty())
            noteOrNone = note;
        co_await counts_.saveSession(boxes_, counted_, false, noteOrNone, *organizationId_, *acting);
    } catch (const CashboxExpectedMovedError &e) {
        moved = e;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // saving_ stays true during the refresh, so Save is not available again until the read of the
    // new balances has ended. The entry remains open with its note, and the user can check the
    // difference and save again.
    if (moved) {
        co_await _refreshExpected();
        if (!self)
            co_return;
        saving_ = false;
        renderControls();
        startDetached(AppSnackBar::danger(movedMessage(*moved), std::nullopt, this), this);
        co_return;
    }
    saving_ = false;
    // The entry stays open after a failure, so the same count can be tried again.
    if (failure) {
        renderControls();
        startDetached(AppSnackBar::danger(CashboxTexts::kSaveFailed + *failure, std::nullopt, this), this);
        co_return;
    }
    // The message belongs to the screen and not to the entry, whose widgets are replaced two steps
    // later.
    startDetached(AppSnackBar::success(CashboxTexts::balanceAdjusted(), std::nullopt, this), this);
    _closeEntry();
    renderEntry();
}
