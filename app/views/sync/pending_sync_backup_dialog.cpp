/*
 * Drives a modal dialog through a last send attempt, the building of a dump, a local copy and an
 * upload, and answers true or false to whoever awaits show. run is a coroutine that calls the
 * static steps _drain, _prepare and _upload in that order; each step stores its outcome in members
 * and moves phase_, and refresh then redraws the widgets from those members. The dialog can be
 * destroyed during a co_await, so the steps hold it through a QPointer and check it after
 * resuming. A retry calls run again, and the stored dump_ and drainStarted_ decide which steps are
 * skipped. The outside work goes through hooks that are copied when the dialog is constructed.
 */
#include "views/sync/pending_sync_backup_dialog.h"

#include "core/api_helper/cancel_token.h"
#include "services/sync/power_sync_manager.h"
#include "services/upload/headless_upload_core.h"
#include "core/error/app_errors.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/sync/pending_sync_dump_builder.h"
#include "services/sync/pending_sync_dump_service.h"
#include "views/shell/sync_status_pill.h"

#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <utility>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kSuccessGreen = QColor::fromRgba(0xFF6FD195);
const QColor kFailureRed = QColor::fromRgba(0xFFF75555);
const QColor kRetryBlue = QColor::fromRgba(0xFF0277BF);
// The spinner and the result icon share this size, so swapping one for the other keeps the space
// at the top of the column the same.
constexpr int kIconSize = 56;

PendingSyncBackupDialog::Hooks defaultHooks()
{
    PendingSyncBackupDialog::Hooks h;
    // The lambda only adapts the signature to a task without a result. Whether anything is still
    // waiting is decided later by the build hook, which gives no dump when nothing is left.
    h.drain = [](std::function<void(int)> progress, std::shared_ptr<CancelToken> stop) -> QCoro::Task<void> {
        co_await PowerSyncManager::drainForBackup(std::move(progress), std::move(stop)); // its answer is not used
    };
    h.build = PendingSyncDumpBuilder::build;
    h.writeToDisk = PendingSyncDumpService::writeToDisk;
    h.upload = PendingSyncDumpService::upload;
    h.share = PendingSyncDumpService::shareFile;
    h.resumeConnection = PowerSyncManager::resumeConnection;
    // The refresh has to finish before the notifier is read; otherwise the summary would be the
    // one from before the latest progress.
    h.readQueue = []() -> QCoro::Task<PendingQueueSummary> {
        co_await PendingUploadsService::refreshSummary();
        co_return PendingUploadsService::summaryNotifier().get();
    };
    return h;
}

QLabel *textLine(const QString &name, QWidget *parent, bool bold = false, bool centred = true)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Qt's default format guesses, and would render a text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText); // the reference comes from the server
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignHCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

CustomButton *button(const QString &name, QWidget *parent, CustomButton::Args args)
{
    auto *b = new CustomButton(std::move(args), parent);
    b->setObjectName(name);
    return b;
}

// The failed phase leaves the switch and takes the last return, which also gives the function a
// result for a value outside the enum.
QString titleOf(_BackupPhase phase)
{
    switch (phase) {
    case _BackupPhase::flushing:
        return tx(u"جارٍ إرسال العمليات المعلّقة", u"Sending pending changes", u"Bekleyen değişiklikler gönderiliyor");
    case _BackupPhase::preparing:
        return tx(u"جارٍ تجهيز نسخة الأمان", u"Preparing a safety copy", u"Güvenlik kopyası hazırlanıyor");
    case _BackupPhase::uploading:
        return tx(u"جارٍ رفع نسخة الأمان", u"Uploading the safety copy", u"Güvenlik kopyası yükleniyor");
    case _BackupPhase::success:
        return tx(u"تم حفظ نسخة الأمان على السيرفر", u"Safety copy saved on the server",
                  u"Güvenlik kopyası sunucuya kaydedildi");
    case _BackupPhase::failed:
        break;
    }
    return tx(u"لم يتم رفع نسخة الأمان", u"Safety copy was NOT uploaded", u"Güvenlik kopyası yüklenemedi");
}

// When building the dump itself failed: nothing was sent and nothing is lost.
QString prepareFailureText()
{
    return tx(u"تعذر تجهيز نسخة الأمان. بياناتك ما زالت محفوظة على هذا الجهاز. أعد المحاولة.",
              u"The safety copy could not be prepared. Your data is still safe on this device. Please try again.",
              u"Güvenlik kopyası hazırlanamadı. Verileriniz bu cihazda hala güvende. Lütfen tekrar deneyin.");
}

} // namespace

// Built on the first call and handed out by reference, so an assignment to a member changes what
// later dialogs copy.
PendingSyncBackupDialog::Hooks &PendingSyncBackupDialog::hooks()
{
    static Hooks current = defaultHooks();
    return current;
}

// Dialogs that already exist are not affected: they keep the hooks they copied in their
// constructor.
void PendingSyncBackupDialog::resetHooks() { hooks() = defaultHooks(); }

// Creates every widget once, whatever the phase; refresh alone decides which of them show. No work
// starts here: show schedules the run, and a caller that constructs the dialog directly has to
// call run itself.
PendingSyncBackupDialog::PendingSyncBackupDialog(QString trigger, QWidget *parent)
    : QWidget(parent), trigger_(std::move(trigger)), hooks_(hooks()), stop_(CancelToken::create())
{
    setObjectName(QStringLiteral("PendingSyncBackupDialog"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    spinner_ = new CustomLoadingWidget(kIconSize, QColor(), this);
    spinner_->setObjectName(QStringLiteral("pending_sync_backup_spinner"));
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    icon_ = textLine(QStringLiteral("pending_sync_backup_icon"), this);
    icon_->setFixedSize(kIconSize, kIconSize);
    column->addWidget(icon_, 0, Qt::AlignHCenter);

    title_ = textLine(QStringLiteral("pending_sync_backup_title"), this, true);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(18);
    title_->setFont(titleFont);
    column->addWidget(title_);
    message_ = textLine(QStringLiteral("pending_sync_backup_message"), this);
    column->addWidget(message_);
    remainingLine_ = textLine(QStringLiteral("pending_sync_backup_remaining"), this, true);
    column->addWidget(remainingLine_);

    // The reference box: a tap copies the reference.
    auto *referenceInner = new QFrame(this);
    referenceInner->setFrameShape(QFrame::StyledPanel);
    auto *referenceColumn = new QVBoxLayout(referenceInner);
    referenceColumn->setContentsMargins(12, 8, 12, 8);
    referenceLabel_ = textLine(QStringLiteral("pending_sync_backup_reference_label"), referenceInner);
    referenceValue_ = textLine(QStringLiteral("pending_sync_backup_reference"), referenceInner, true);
    referenceValue_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    referenceColumn->addWidget(referenceLabel_);
    referenceColumn->addWidget(referenceValue_);
    // The tap handlers capture this guarded pointer instead of the raw one, so a tap handled after
    // the dialog is gone does nothing.
    QPointer<PendingSyncBackupDialog> self(this);
    // reference_ is read at the time of the tap, not captured, because it is still empty here and
    // is filled only after an accepted upload.
    auto *box = new AppTappable(referenceInner, [self] {
        if (self && self->reference_ && !self->reference_->isEmpty())
            QGuiApplication::clipboard()->setText(*self->reference_);
    });
    box->setParent(this);
    box->setObjectName(QStringLiteral("pending_sync_backup_reference_box"));
    referenceBox_ = box;
    column->addWidget(referenceBox_);

    failedNote_ = textLine(QStringLiteral("pending_sync_backup_failed_note"), this);
    QPalette red = failedNote_->palette();
    red.setColor(QPalette::WindowText, kFailureRed);
    failedNote_->setPalette(red);
    column->addWidget(failedNote_);
    sharedLine_ = textLine(QStringLiteral("pending_sync_backup_shared"), this);
    column->addWidget(sharedLine_);
    hint_ = textLine(QStringLiteral("pending_sync_backup_hint"), this);
    column->addWidget(hint_);

    CustomButton::Args stop;
    stop.color = Qt::transparent;
    stop.textColor = ColorsManager::brandBlue();
    stop.fullWidth = true;
    stop.onTap = [self] {
        if (self)
            self->stopSending();
    };
    stopButton_ = button(QStringLiteral("pending_sync_backup_stop"), this, stop);
    column->addWidget(stopButton_, 0, Qt::AlignHCenter);

    CustomButton::Args go;
    go.color = kSuccessGreen;
    go.textColor = Qt::white;
    go.fullWidth = true;
    go.onTap = [self] {
        if (self)
            self->closeWith(true);
    };
    continueButton_ = button(QStringLiteral("pending_sync_backup_continue"), this, go);
    column->addWidget(continueButton_, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    CustomButton::Args cancelArgs;
    cancelArgs.hasBorder = true;
    cancelArgs.color = ColorsManager::white();
    cancelArgs.textColor = ColorsManager::brandBlue();
    cancelArgs.fullWidth = true;
    cancelArgs.onTap = [self] {
        if (self)
            self->cancel();
    };
    cancelButton_ = button(QStringLiteral("pending_sync_backup_cancel"), this, cancelArgs);
    CustomButton::Args retry;
    retry.color = kRetryBlue;
    retry.textColor = Qt::white;
    retry.fullWidth = true;
    // Goes through the same run as the first attempt. Its running_ check ignores a double tap, and
    // the stored state makes it resume at the build or at the upload.
    retry.onTap = [self] {
        if (self)
            startDetached(self->run(), self);
    };
    retryButton_ = button(QStringLiteral("pending_sync_backup_retry"), this, retry);
    row->addWidget(cancelButton_, 1);
    row->addWidget(retryButton_, 1);
    column->addLayout(row);

    CustomButton::Args shareArgs;
    shareArgs.color = Qt::transparent;
    shareArgs.textColor = ColorsManager::brandBlue();
    shareArgs.suffixIcon = QStringLiteral("share");
    shareArgs.suffixIconColor = ColorsManager::brandBlue();
    shareArgs.suffixIconSize = 18;
    shareArgs.fullWidth = true;
    shareArgs.onTap = [self] {
        if (self)
            startDetached(self->share(), self);
    };
    shareButton_ = button(QStringLiteral("pending_sync_backup_share"), this, shareArgs);
    column->addWidget(shareButton_, 0, Qt::AlignHCenter);

    // phase_ starts as flushing, so this hides the result widgets and sets the first texts before
    // the dialog is displayed.
    refresh();
}

QCoro::Task<bool> PendingSyncBackupDialog::show(QWidget *context, QString trigger)
{
    if (!context)
        co_return false;
    auto *dialog = new PendingSyncBackupDialog(std::move(trigger));
    ModalLayer::Options options;
    options.maxWidth = 460;
    options.margins = QMargins(24, 24, 24, 24);
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    // Replaces the fixed width above according to the layer's own size: 460 on a desktop layout,
    // 560 otherwise.
    options.adjust = [](const QWidget *layer, ModalLayer::Options &o) { o.maxWidth = Responsive::isDesktop(layer) ? 460 : 560; };
    // The run starts once the dialog is on screen.
    QPointer<PendingSyncBackupDialog> started(dialog);
    // Must be scheduled before the co_await below, which resumes only after the dialog has closed.
    // With the dialog as context object, Qt drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [started] {
        if (started)
            startDetached(started->run(), started);
    });
    const QVariant result = co_await ModalLayer::open(context, dialog, options);
    // An invalid variant means the layer closed without an answer, which counts as false, the same
    // as Cancel.
    co_return result.isValid() && result.toBool();
}

// There are two ways to be closed: closeWith was called here, or the surrounding layer was closed
// by something else. A dialog that is in no layer counts as open until closeWith runs.
bool PendingSyncBackupDialog::isOpen() const
{
    const ModalLayer *layer = ModalLayer::of(this);
    return !closed_ && !(layer && layer->isClosed());
}

// The first answer wins; later calls are ignored. closed_ is set before the layer is told, so
// isOpen is already false for code that runs while the layer closes.
void PendingSyncBackupDialog::closeWith(bool result)
{
    if (closed_)
        return;
    closed_ = true;
    ModalLayer::close(this, QVariant(result));
}

// Only cancels the token that _drain handed to the hook; the phase stays at flushing until the
// hook returns, and run then goes on to the build. The tap action is emptied so that a second tap
// has no effect.
void PendingSyncBackupDialog::stopSending()
{
    stop_->cancel(QStringLiteral("stopped by the user"));
    stopButton_->setTapAction({});
}

// Reached from the failed phase, the only one that shows the button. Resuming is started detached
// because the dialog closes at once and does not wait for the result.
void PendingSyncBackupDialog::cancel()
{
    // Keeps the session and its data and lets the regular sync go on.
    if (hooks_.resumeConnection)
        startDetached(hooks_.resumeConnection());
    closeWith(false);
}

// Steps change the phase through here, not by assigning phase_, so that the widgets follow.
// Members that the new phase displays must be set before the call.
void PendingSyncBackupDialog::setPhase(_BackupPhase phase)
{
    phase_ = phase;
    refresh();
}

// Runs the steps and turns anything they throw into the failed phase. Expected failures do not
// arrive as exceptions: _upload sets the failed phase itself, and _prepare returns false when
// there is nothing to upload.
QCoro::Task<void> PendingSyncBackupDialog::run()
{
    if (running_)
        co_return;
    running_ = true;
    QPointer<PendingSyncBackupDialog> self(this);
    // A local copy lives in the coroutine's frame, so the callables outlast the dialog if it is
    // destroyed while a step is suspended.
    const Hooks hooks = hooks_;
    // True only on the first run. After a failed upload dump_ is set, so a retry goes straight to
    // the upload; after a failed build dump_ is empty but drainStarted_ is true, so a retry starts
    // at the build.
    const bool drainFirst = !dump_ && !drainStarted_;
    QString unexpected;
    try {
        if (drainFirst)
            co_await _drain(self, hooks);
        // The drain may have taken long enough for the dialog to be closed or destroyed. When a
        // dump from an earlier run exists, ready stays true and the build is skipped.
        bool ready = self && self->isOpen();
        if (ready && !self->dump_)
            ready = co_await _prepare(self, hooks);
        // Checked again because _prepare reports only that the dialog exists after writing the
        // local copy, not that it is still open.
        if (ready && self && self->isOpen())
            co_await _upload(self, hooks);
    } catch (const std::exception &error) {
        // Only the message is kept here; members are touched after the check of self below. A null
        // string later means that nothing was thrown.
        unexpected = QString::fromUtf8(error.what());
    } catch (...) {
        unexpected = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    // Cleared on the normal and the failing path alike; if it stayed set, the retry button would
    // do nothing.
    running_ = false;
    if (unexpected.isNull())
        co_return;
    // Reported before the check for an open dialog, so that an error is recorded even when nobody
    // can see it any more.
    AppErrors::report(unexpected, QStringLiteral("PendingSyncBackupDialog.run"));
    // dump_ tells which failure to show. A throw from the drain or the build leaves it empty and
    // counts as a failed preparation; a throw from the disk write or the upload comes after it was
    // set and counts as a failed upload with a default result.
    if (!isOpen())
        co_return;
    // Never left waiting without an action: the failed phase offers retry and cancel.
    if (!dump_)
        prepareFailed_ = true;
    else
        failure_ = PendingSyncDumpUploadResult{};
    setPhase(_BackupPhase::failed);
}

// The parameters are taken by value because a coroutine copies those into its frame, while a
// reference could dangle after the first suspension. The caller guarantees that self is not null
// on entry.
QCoro::Task<void> PendingSyncBackupDialog::_drain(QPointer<PendingSyncBackupDialog> self, Hooks hooks)
{
    // Set before the wait, so an attempt that throws still counts as made and a retry does not
    // repeat it.
    self->drainStarted_ = true;
    self->setPhase(_BackupPhase::flushing);
    const std::shared_ptr<CancelToken> stop = self->stop_;
    // The attempt tells how many operations are left; the line says what they are.
    const std::function<void(int)> progress = [self, hooks](int) {
        if (self && hooks.readQueue)
            startDetached(_readRemaining(self, hooks, ++self->remainingAsked_), self);
    };
    co_await hooks.drain(progress, stop);
}

QCoro::Task<void> PendingSyncBackupDialog::_readRemaining(QPointer<PendingSyncBackupDialog> self, Hooks hooks, int asked)
{
    const PendingQueueSummary queue = co_await hooks.readQueue();
    // Reads can finish out of order. If reads 1 and 2 are running and 2 ends first, its result is
    // kept; when 1 ends, 1 differs from remainingAsked_, which is 2, and its older result is
    // dropped.
    if (!self || asked != self->remainingAsked_)
        co_return;
    self->remaining_ = queue;
    self->refresh();
}

// Gives true when a dump is ready and the dialog still exists, and false when the dialog went away
// or closed itself because nothing was left. A build that throws passes through to run, which
// shows the failure.
QCoro::Task<bool> PendingSyncBackupDialog::_prepare(QPointer<PendingSyncBackupDialog> self, Hooks hooks)
{
    self->setPhase(_BackupPhase::preparing);
    const QString trigger = self->trigger_;
    const std::optional<PendingSyncDump> built = co_await hooks.build(trigger);
    if (!self || !self->isOpen())
        co_return false;
    if (!built) {
        self->closeWith(true); // everything reached the server: no safety copy is needed
        co_return false;
    }
    // Stored before the disk write, so a throw from that write does not cost the dump: the retry
    // uploads this one instead of building another.
    self->dump_ = built;
    self->saved_ = PendingUploadsService::summarize(built->operations);
    // failureText looks at this flag first, so a stale true from an earlier build would hide the
    // reason of a later failed upload.
    self->prepareFailed_ = false;
    const PendingSyncDump copy = *built;
    // The local copy's outcome does not change the flow.
    const std::optional<QString> written = co_await hooks.writeToDisk(copy);
    if (self)
        self->localCopy_ = written;
    co_return bool(self);
}

// Needs an open dialog with dump_ set, which run ensures. May run several times with the same
// dump, once for each retry.
QCoro::Task<void> PendingSyncBackupDialog::_upload(QPointer<PendingSyncBackupDialog> self, Hooks hooks)
{
    self->setPhase(_BackupPhase::uploading);
    // The copy keeps the data independent of the dialog while the upload is suspended.
    const PendingSyncDump dump = *self->dump_;
    const PendingSyncDumpUploadResult result = co_await hooks.upload(dump);
    if (!self || !self->isOpen())
        co_return;
    if (result.accepted) {
        // The server holds the rows now: no copy of them in the clear stays on this computer.
        if (const std::optional<QString> copy = std::exchange(self->localCopy_, std::nullopt))
            QFile::remove(*copy);
        // Prefers the reference the server answered with and falls back to the dump's own one. It
        // is set before the phase changes because refresh shows the reference box only when a
        // reference is there.
        self->reference_ = PendingSyncDumpFiles::shortReference(result.reference.value_or(dump.reference));
        self->failure_.reset();
        self->setPhase(_BackupPhase::success);
    } else {
        // The whole result is kept rather than a finished text, so failureText can word it again
        // after a language change.
        self->failure_ = result;
        self->setPhase(_BackupPhase::failed);
    }
}

// Hands the file over without changing the phase: sharing does not count as an upload, so the
// dialog stays failed and still offers retry and cancel.
QCoro::Task<void> PendingSyncBackupDialog::share()
{
    if (!dump_)
        co_return;
    QPointer<PendingSyncBackupDialog> self(this);
    const Hooks hooks = hooks_;
    const PendingSyncDump dump = *dump_;
    bool shared = false;
    try {
        shared = co_await hooks.share(dump);
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PendingSyncBackupDialog.share"));
    }
    if (!self)
        co_return;
    // Reflects the latest attempt only: a share that did not happen also clears the name left by
    // an earlier one.
    sharedFileName_ = shared ? std::optional<QString>(dump.fileName()) : std::nullopt;
    refresh();
}

// A failed preparation takes precedence over an upload result. Without a stored result, a default
// one is described, so the failed phase still has a text.
QString PendingSyncBackupDialog::failureText() const
{
    if (prepareFailed_)
        return prepareFailureText();
    return PendingSyncDumpService::describeFailure(activeLanguage(), failure_.value_or(PendingSyncDumpUploadResult{}));
}

// Derives the visibility and text of every widget from the members and changes none of those
// members, so it can be called at any time and repeatedly. Texts of hidden widgets are set too,
// which keeps them in the active language.
void PendingSyncBackupDialog::refresh()
{
    const bool busy = phase_ == _BackupPhase::flushing || phase_ == _BackupPhase::preparing || phase_ == _BackupPhase::uploading;
    const PendingQueueSummary &saved = saved_;

    spinner_->setVisible(busy);
    icon_->setVisible(!busy);
    // The busy phases set no pixmap because the icon is hidden during them.
    if (phase_ == _BackupPhase::success)
        icon_->setPixmap(ImageHelper::appSvgImage(QStringLiteral("verified"), kSuccessGreen, kIconSize, kIconSize));
    else if (phase_ == _BackupPhase::failed)
        icon_->setPixmap(ImageHelper::appSvgImage(QStringLiteral("cloud-off"), kFailureRed, kIconSize, kIconSize));

    title_->setText(titleOf(phase_));
    switch (phase_) {
    case _BackupPhase::flushing:
        message_->setText(tx(u"محاولة أخيرة لإرسال ما لم يصل إلى السيرفر. إن نجحت فلا حاجة إلى نسخة أمان.",
                             u"One last attempt to upload what has not reached the server. If it succeeds, no safety copy is needed.",
                             u"Sunucuya ulaşmamış değişiklikler için son bir deneme. Başarılı olursa güvenlik kopyasına gerek kalmaz."));
        break;
    case _BackupPhase::preparing:
        message_->setText(tx(u"يتم جمع العمليات التي لم تصل إلى السيرفر بعد…",
                             u"Collecting the changes that haven't reached the server yet…",
                             u"Sunucuya henüz ulaşmamış değişiklikler toplanıyor…"));
        break;
    case _BackupPhase::uploading:
        // The sentence is joined from pieces whose order suits each language: Turkish puts the
        // clause about the server before the counted items, English after them. The pieces are
        // therefore not translations of one another and must be changed together. With A and B for
        // the two helper texts, English gives "Sending A the server has not confirmed as a
        // recoverable .sql file (B).".
        message_->setText(tx(u"يتم إرسال ", u"Sending ", u"Sunucunun onaylamadığı ") + pendingMadeText(saved)
                          + tx(u" لم يؤكد السيرفر استلامها كملف sql قابل للاسترجاع (", u" the server has not confirmed as a recoverable .sql file (",
                               u", kurtarılabilir bir .sql dosyası olarak sunucuya gönderiliyor (")
                          + pendingOperationsText(saved.operations) + u")."_qs);
        break;
    case _BackupPhase::success:
        message_->setText(tx(u"يمكن للدعم استرجاع ", u"Support can recover ", u"Sunucunun onaylamadığı ") + pendingMadeText(saved)
                          + tx(u" لم يؤكد السيرفر استلامها من نسخة الأمان هذه. يمكنك المتابعة بأمان.",
                               u" the server had not confirmed from this safety copy. You can safely continue.",
                               u" bu güvenlik kopyasından destek ekibi tarafından kurtarılabilir. Güvenle devam edebilirsiniz."));
        break;
    case _BackupPhase::failed:
        message_->setText(failureText());
        break;
    }

    // Hidden until the first queue read has arrived and again when it reports 0 operations. A read
    // that ends after the flushing phase is stored but not displayed.
    const bool showRemaining = phase_ == _BackupPhase::flushing && remaining_ && remaining_->operations > 0;
    remainingLine_->setVisible(showRemaining);
    if (showRemaining)
        remainingLine_->setText(tx(u"متبقٍّ للإرسال: ", u"Left to send: ", u"Gönderilecek: ") + pendingMadeText(*remaining_) + u" ("_qs
                                + pendingOperationsText(remaining_->operations) + u")"_qs);

    const bool showReference = phase_ == _BackupPhase::success && reference_ && !reference_->isEmpty();
    referenceBox_->setVisible(showReference);
    referenceLabel_->setText(tx(u"الرقم المرجعي", u"Reference number", u"Referans numarası"));
    referenceValue_->setText(reference_.value_or(QString()));

    const bool failed = phase_ == _BackupPhase::failed;
    failedNote_->setVisible(failed);
    failedNote_->setText(tx(u"لا يمكن تسجيل الخروج أو تغيير المؤسسة قبل وصول هذا الملف إلى السيرفر. بياناتك ما زالت محفوظة على هذا الجهاز.",
                            u"You cannot log out or switch pharmacy until this file reaches the server. Your data is still safe on this device.",
                            u"Bu dosya sunucuya ulaşana kadar çıkış yapamaz veya eczane değiştiremezsiniz. Verileriniz bu cihazda hala güvende."));
    sharedLine_->setVisible(failed && sharedFileName_.has_value());
    sharedLine_->setText(tx(u"تمت مشاركة الملف: ", u"File shared: ", u"Dosya paylaşıldı: ") + sharedFileName_.value_or(QString()));

    hint_->setVisible(busy);
    hint_->setText(tx(u"يرجى الانتظار — لا تغلق التطبيق.", u"Please wait — do not close the app.",
                      u"Lütfen bekleyin — uygulamayı kapatmayın."));

    // Offered only while flushing, since the drain is the only step that receives the cancel
    // token.
    stopButton_->setVisible(phase_ == _BackupPhase::flushing);
    stopButton_->setText(tx(u"أوقف الإرسال واحفظ نسخة أمان", u"Stop sending and save a safety copy",
                            u"Göndermeyi durdur ve güvenlik kopyası kaydet"));
    continueButton_->setVisible(phase_ == _BackupPhase::success);
    continueButton_->setText(tx(u"متابعة", u"Continue", u"Devam et"));
    cancelButton_->setVisible(failed);
    cancelButton_->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    retryButton_->setVisible(failed);
    retryButton_->setText(tx(u"إعادة المحاولة", u"Try again", u"Tekrar dene"));
    // Sharing needs a dump; after a failed build there is nothing to share yet.
    shareButton_->setVisible(failed && dump_.has_value());
    shareButton_->setText(tx(u"مشاركة الملف يدوياً", u"Share the file manually", u"Dosyayı elle paylaş"));
}

// Qt sends this event when the application's language changes; the texts are picked at the time of
// refresh, so they have to be set again.
void PendingSyncBackupDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
