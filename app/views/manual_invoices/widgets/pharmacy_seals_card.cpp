/*
 * Shows the pharmacy's stamp and signature as two tiles to upload, replace or remove, and in form
 * mode lets the user choose which ones an invoice prints. The constructor builds the tiles and
 * starts a load that shows the cached pair first and the server's answer after it. Uploads and
 * removals mark their tile busy, await the service and go through finishRequest to _apply, which
 * stores the pair, redraws and tells the owner. Print choices are reported through callbacks and
 * come back through setPrintFlags; render derives the tiles' look from the stored fields.
 */
#include "views/manual_invoices/widgets/pharmacy_seals_card.h"

#include "core/localization/app_language.h"
#include "core/platform/platform_channels.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "views/manual_invoices/widgets/manual_invoice_failure_text.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The order here is the order of the tiles on screen.
const SealKind kKinds[] = {SealKind::stamp, SealKind::signature};

QProgressBar *spinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

} // namespace

QCoro::Task<std::optional<QString>> _pickFromGallery(QWidget *context)
{
    Q_UNUSED(context);
    QVariantMap args;
    args.insert(QStringLiteral("title"), tx(u"اختر صورة", u"Choose an image", u"Bir görsel seçin"));
    args.insert(QStringLiteral("filters"), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
    const engine::MethodResponse answer =
        co_await PlatformChannels::invoke(QStringLiteral("kavelo/file_selector"), QStringLiteral("openFile"), args);
    // An error answer and an empty path both come back as no value, so the caller has a single
    // case to handle.
    if (!answer.isSuccess() || answer.value.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.value.toString();
}

PharmacySealsCard::PharmacySealsCard(Inputs inputs, QWidget *parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("pharmacy-seals-card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(tx(u"الختم والتوقيع", u"Stamp & signature", u"Kaşe ve imza"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *hint = new QLabel(tx(u"الأفضل صورة PNG بخلفية شفافة (مفرّغة)، حتى 2 ميغابايت. تُحفظ للصيدلية وتُستعمل في كل فاتورة يدوية.",
                               u"A PNG with a transparent (cut-out) background works best, up to 2 MB. Saved for the pharmacy and "
                               u"used on every manual invoice.",
                               u"En iyisi şeffaf (dekupe) arka planlı PNG, en fazla 2 MB. Eczane için kaydedilir ve her manuel "
                               u"faturada kullanılır."),
                            this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    loading_ = spinner(this);
    loading_->setObjectName(QStringLiteral("seal-loading"));
    column->addWidget(loading_);
    tiles_ = new QWidget(this);
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, tiles_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (SealKind kind : kKinds)
        row->addWidget(buildTile(kind));
    row->addStretch(1);
    column->addWidget(tiles_);
    // Must follow the buildTile calls, since render uses the widgets of both tiles.
    render();
    // A QCoro task runs at once up to its first suspension, so the cached seals are applied, and
    // onSealsChanged is called, before this constructor returns. The owner's callback must not
    // rely on already holding the card's pointer.
    startDetached(_load(), this);
}

// Creates the widgets of one kind and keeps their pointers in its Tile. Texts and enabled states
// that depend on the seal are left to render, so they are set in one place.
QWidget *PharmacySealsCard::buildTile(SealKind kind)
{
    Tile &t = tile(kind);
    t.box = new QWidget(tiles_);
    // render's stacking threshold and the size of the scaled picture are both based on this width,
    // so change them together.
    t.box->setFixedWidth(240);
    auto *column = new QVBoxLayout(t.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(_kindLabel(kind), t.box));
    t.image = new QLabel(t.box);
    t.image->setObjectName(QStringLiteral("seal-preview-") + sealKindName(kind));
    t.image->setFixedHeight(110);
    t.image->setAlignment(Qt::AlignCenter);
    t.image->setStyleSheet(QStringLiteral("background: white; color: #616161; border: 1px solid #E0E0E0;"));
    column->addWidget(t.image);
    t.spinner = spinner(t.box);
    column->addWidget(t.spinner);
    auto *buttons = new QHBoxLayout;
    t.upload = new QPushButton(t.box);
    t.upload->setObjectName(QStringLiteral("seal-upload-") + sealKindName(kind));
    t.upload->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    connect(t.upload, &QPushButton::clicked, this, [this, kind] { startDetached(_upload(kind), this); });
    buttons->addWidget(t.upload, 1);
    t.remove = new QToolButton(t.box);
    t.remove->setObjectName(QStringLiteral("seal-remove-") + sealKindName(kind));
    t.remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    t.remove->setToolTip(tx(u"حذف", u"Remove", u"Kaldır"));
    t.remove->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    connect(t.remove, &QToolButton::clicked, this, [this, kind] { startDetached(_remove(kind), this); });
    buttons->addWidget(t.remove);
    column->addLayout(buttons);
    // Outside form mode no checkbox is made, which is why render tests the pointer before using
    // it.
    if (formMode()) {
        t.attach = new QCheckBox(kind == SealKind::stamp ? tx(u"إرفاق الختم", u"Print the stamp", u"Kaşeyi yazdır")
                                                         : tx(u"إرفاق التوقيع", u"Print the signature", u"İmzayı yazdır"),
                                 t.box);
        t.attach->setObjectName(QStringLiteral("seal-attach-") + sealKindName(kind));
        // Uses clicked rather than toggled: clicked comes only from the user, so render's
        // setChecked does not call the owner back.
        connect(t.attach, &QCheckBox::clicked, this, [this, kind](bool checked) {
            const auto &changed = kind == SealKind::stamp ? inputs_.onPrintStampChanged : inputs_.onPrintSignatureChanged;
            if (changed)
                changed(checked);
        });
        column->addWidget(t.attach);
        t.attachHint = new QLabel(kind == SealKind::stamp
                                      ? tx(u"لا يوجد ختم محفوظ — ارفعه بالأسفل", u"No stamp saved yet — upload one below",
                                           u"Kayıtlı kaşe yok — aşağıdan yükleyin")
                                      : tx(u"لا يوجد توقيع محفوظ — ارفعه بالأسفل", u"No signature saved yet — upload one below",
                                           u"Kayıtlı imza yok — aşağıdan yükleyin"),
                                  t.box);
        t.attachHint->setWordWrap(true);
        t.attachHint->setStyleSheet(QStringLiteral("color: #757575;"));
        column->addWidget(t.attachHint);
    }
    return t.box;
}

// The width decides whether the tiles stand side by side, so each resize has to run render again.
void PharmacySealsCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    render();
}

// Takes the owner's print choices without calling the change callbacks, so the owner can call it
// from inside such a callback without a loop.
void PharmacySealsCard::setPrintFlags(std::optional<bool> printStamp, std::optional<bool> printSignature)
{
    inputs_.printStamp = printStamp;
    inputs_.printSignature = printSignature;
    render();
}

// Brings the widgets in line with the stored state and can be called at any time after
// construction. The tiles need 2 * 240 + 12 + 24 = 516 pixels side by side: a width of 515 stacks
// them, 516 does not, and a width of 0 counts as side by side.
void PharmacySealsCard::render()
{
    loading_->setVisible(!loaded_);
    tiles_->setVisible(loaded_);
    // Side by side while both fit, else one under the other.
    if (auto *row = qobject_cast<QBoxLayout *>(tiles_->layout()))
        row->setDirection(width() > 0 && width() < 2 * 240 + 12 + 24 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (SealKind kind : kKinds) {
        Tile &t = tile(kind);
        const std::optional<PharmacySeal> &seal = seals_.of(kind);
        // busy_ is an optional, and an empty one equals no kind, so neither tile is busy between
        // requests.
        const bool busy = busy_ == kind;
        t.spinner->setVisible(busy);
        if (busy) {
            t.image->setPixmap(QPixmap());
            t.image->setText(QStringLiteral("…"));
        } else if (!seal) {
            t.image->setPixmap(QPixmap());
            t.image->setText(tx(u"لم تُرفع بعد", u"Not uploaded yet", u"Henüz yüklenmedi"));
        } else {
            QPixmap picture;
            if (picture.loadFromData(seal->bytes)) {
                // A QLabel holds either text or a picture and the later call wins, so the text has
                // to be cleared before the picture is set.
                t.image->setText(QString());
                t.image->setPixmap(picture.scaled(QSize(236, 106), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            } else {
                t.image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
                t.image->setToolTip(tx(u"تعذّرت قراءة الصورة", u"The image cannot be read", u"Görsel okunamıyor"));
            }
        }
        t.upload->setText(seal ? tx(u"تغيير", u"Replace", u"Değiştir") : tx(u"رفع صورة", u"Upload", u"Yükle"));
        t.upload->setEnabled(!busy);
        t.remove->setVisible(seal.has_value());
        t.remove->setEnabled(!busy);
        if (t.attach) {
            const std::optional<bool> &flag = kind == SealKind::stamp ? inputs_.printStamp : inputs_.printSignature;
            const auto &changed = kind == SealKind::stamp ? inputs_.onPrintStampChanged : inputs_.onPrintSignatureChanged;
            // A flag without a value is shown as unticked.
            const bool ticked = flag.value_or(false);
            t.attach->setChecked(ticked);
            // An invoice can always untick a seal, but tick only one that exists.
            t.attach->setEnabled(bool(changed) && (seal.has_value() || ticked));
            // The hint shows exactly when no seal is stored, even if the box is still ticked.
            t.attachHint->setVisible(!seal.has_value());
        }
    }
}

// Shows the cached pair at once, then replaces it with the server's. Without a service it ends
// with empty tiles instead of a lasting progress bar.
QCoro::Task<void> PharmacySealsCard::_load()
{
    QPointer<PharmacySealsCard> self(this);
    const PharmacySeals cached = inputs_.service ? inputs_.service->cached(inputs_.organizationId) : PharmacySeals{};
    if (!self)
        co_return;
    // Passing false keeps the print choices as they are: an empty cache does not prove that the
    // pharmacy has no seal.
    _apply(cached, false);
    loaded_ = true;
    // The render inside _apply ran while loaded_ was still false, so this one is needed to reveal
    // the tiles.
    render();
    if (!inputs_.service)
        co_return;
    const SealsResult answer = co_await inputs_.service->refresh(inputs_.organizationId);
    // The card may be destroyed while the refresh runs, so self is tested before any member is
    // used.
    if (!self || answer.isLeft())
        co_return; // the cached pair stays, without a message
    _apply(answer.value(), true);
}

// The one place that takes over a new pair. After a server answer it also withdraws a print choice
// whose seal is gone: with printStamp true and no stamp in the answer, it calls
// onPrintStampChanged(false).
void PharmacySealsCard::_apply(const PharmacySeals &seals, bool serverAnswer)
{
    seals_ = seals;
    // Drawn before the callbacks run, so an owner reacting to them finds the card already showing
    // the new pair.
    render();
    if (inputs_.onSealsChanged)
        inputs_.onSealsChanged(seals_);
    if (!serverAnswer)
        return;
    // Only switched off here, never on.
    if (!seals_.stamp && inputs_.printStamp.value_or(false) && inputs_.onPrintStampChanged)
        inputs_.onPrintStampChanged(false);
    if (!seals_.signature && inputs_.printSignature.value_or(false) && inputs_.onPrintSignatureChanged)
        inputs_.onPrintSignatureChanged(false);
}

// Common end of an upload and a removal. It returns true only on success, which _upload uses to
// decide whether to switch printing on; on failure the stored seals stay as they were.
bool PharmacySealsCard::finishRequest(const SealsResult &answer, const QString &success)
{
    // Cleared before the answer is examined, so the tile's buttons work again after a failure too.
    busy_.reset();
    render();
    if (answer.isLeft()) {
        startDetached(AppSnackBar::danger(_failureText(answer.failure()), std::nullopt, this), this);
        return false;
    }
    _apply(answer.value(), true);
    startDetached(AppSnackBar::success(success, std::nullopt, this), this);
    return true;
}

QCoro::Task<void> PharmacySealsCard::_remove(SealKind kind)
{
    QPointer<PharmacySealsCard> self(this);
    const QString label = _kindLabel(kind);
    ConfirmDialogArgs args;
    args.confirmText = tx(u"حذف", u"Remove", u"Kaldır");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    // Word order differs between the languages, so each has its own full sentence around the
    // label. Any language other than English and Turkish gets the Arabic one.
    const QString question = activeLanguage() == AppLanguage::English
                                 ? QStringLiteral("Remove the ") + label + QStringLiteral("? It will no longer print on invoices.")
                             : activeLanguage() == AppLanguage::Turkish
                                 ? label + QStringLiteral(" kaldırılsın mı? Artık faturalarda basılmayacak.")
                                 : QStringLiteral("حذف ") + label + QStringLiteral("؟ لن يُطبع على الفواتير بعد الآن.");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::warning, question, args);
    // self is tested before inputs_ because the card may be gone by the time the dialog is
    // answered, and the members with it.
    if (!confirmed || !self || !inputs_.service)
        co_return;
    busy_ = kind;
    render();
    // The seal stays stored until the answer arrives, so a failed removal shows the old picture
    // again.
    const SealsResult answer = co_await inputs_.service->remove(inputs_.organizationId, kind);
    if (self)
        finishRequest(answer, tx(u"تم حذف الصورة", u"Image removed", u"Görsel kaldırıldı"));
}

// Picks a file, checks its size, sends it and, on success, asks the owner to print the new seal.
// It stops without a message when there is no picker or service, or when no file was chosen.
QCoro::Task<void> PharmacySealsCard::_upload(SealKind kind)
{
    QPointer<PharmacySealsCard> self(this);
    if (!inputs_.pickImage || !inputs_.service)
        co_return;
    const std::optional<QString> file = co_await inputs_.pickImage(this);
    if (!file || !self)
        co_return;
    // Checked before the tile turns busy, so a file that is too large needs no request and no
    // reset. A file of exactly the limit passes.
    if (QFileInfo(*file).size() > kMaxUploadBytes) {
        startDetached(AppSnackBar::warning(tx(u"الصورة أكبر من 2 ميغابايت", u"The image is larger than 2 MB", u"Görsel 2 MB'tan büyük"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    // Set only after the picker has closed, so an open picker does not lock the tile.
    busy_ = kind;
    render();
    const SealsResult answer = co_await inputs_.service->upload(inputs_.organizationId, kind, *file);
    // finishRequest uses the card's members, so the test of self has to come first.
    if (!self || !finishRequest(answer, tx(u"تم حفظ الصورة", u"Image saved", u"Görsel kaydedildi")))
        co_return;
    // Runs after _apply has passed on the new pair, so the owner knows the seal before it is asked
    // to print it.
    const auto &changed = kind == SealKind::stamp ? inputs_.onPrintStampChanged : inputs_.onPrintSignatureChanged;
    if (changed)
        changed(true);
}

QString PharmacySealsCard::_kindLabel(SealKind kind)
{
    return kind == SealKind::stamp ? tx(u"الختم", u"Stamp", u"Kaşe") : tx(u"التوقيع", u"Signature", u"İmza");
}

// Only the reason decides the text. An unknown reason leaves the switch and gets the general
// sentence at the end.
QString PharmacySealsCard::_failureText(const SealFailure &failure)
{
    switch (failure.reason) {
    case SealFailureReason::notManager:
        return tx(u"فقط مدير الصيدلية يستطيع ذلك", u"Only the pharmacy manager can do this",
                  u"Bunu yalnızca eczane yöneticisi yapabilir");
    case SealFailureReason::invalidImage:
        return tx(u"الصورة غير مقبولة: PNG أو JPG أو WEBP حتى 2 ميغابايت", u"Image not accepted: PNG, JPG or WEBP up to 2 MB",
                  u"Görsel kabul edilmedi: en fazla 2 MB PNG, JPG veya WEBP");
    case SealFailureReason::offline:
        return tx(u"تحتاج اتصالاً بالإنترنت لهذه العملية", u"You need an internet connection for this",
                  u"Bunun için internet bağlantısı gerekiyor");
    case SealFailureReason::serverUnavailable:
        // The same text as the invoices'.
        return manualInvoiceFailureText(ManualInvoiceFailure{ManualInvoiceFailureReason::serverUnavailable, std::nullopt});
    case SealFailureReason::unknown:
        break;
    }
    return tx(u"تعذّر حفظ الصورة", u"Could not save the image", u"Görsel kaydedilemedi");
}
