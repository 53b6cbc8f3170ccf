/*
 * Three modal dialogs of the student pages, each shown by a coroutine that suspends in
 * ModalLayer::open until the dialog is closed. Buttons end a dialog through ModalLayer::close, and
 * a value handed over there comes back to the opener as the QVariant of the co_await. The reject
 * dialog is the one whose opener reads that value; the message dialog and the card viewer just
 * wait for the end. The card viewer also starts a picture request while it is built, and its
 * callback switches the page from loading to the image or to the failure text.
 */
#include "views/students/widgets/student_dialogs.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/zoomable_image_view.h"
#include "views/students/widgets/student_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Gives a card its fallback object name only when the caller set none, so "student_message_dialog"
// survives the call.
QWidget *dialogCard(QWidget *content)
{
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("student_dialog") : content->objectName());
    // A plain QWidget paints no background of its own; without the fill, whatever lies behind the
    // card would show through.
    content->setAutoFillBackground(true);
    return content;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    title->setWordWrap(true);
    return title;
}

} // namespace

// The strings are taken by value, so the coroutine frame holds its own copies whatever happens to
// the caller's while the dialog is open.
QCoro::Task<void> showStudentMessageDialog(QWidget *context, QString title, QString message, QString buttonText)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("student_message_dialog"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(titleLabel(title, card));
    auto *body = new QLabel(message, card);
    body->setObjectName(QStringLiteral("student_message_body"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *ok = new QPushButton(buttonText, card);
    ok->setObjectName(QStringLiteral("student_message_ok"));
    // The card is the context object of the connection, so the lambda cannot run with a destroyed
    // card. The value true is not read by the co_await below.
    QObject::connect(ok, &QPushButton::clicked, card, [card] { ModalLayer::close(card, true); });
    column->addWidget(ok, 0, Qt::AlignTrailing);
    ModalLayer::Options options;
    options.maxWidth = 420;
    // With the barrier and Escape both switched off, the wait ends through the button, so the
    // message has to be acknowledged.
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    co_await ModalLayer::open(context, dialogCard(card), options);
}

// Builds the form from top to bottom: title, field, help text, a row with error and counter, then
// the actions. The error label starts hidden and is filled by submit(), while the counter follows
// each change of the field.
_RejectReasonDialog::_RejectReasonDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reject_reason_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    column->addWidget(titleLabel(tx(u"رفض طلب الطالب", u"Reject student request", u"Öğrenci talebini reddet"), this));
    column->addWidget(new QLabel(StudentTexts::reason(), this));
    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("reject_reason_field"));
    // Three text lines of the field's own font plus 16 pixels for frame and margins; longer
    // reasons scroll inside the field.
    field_->setFixedHeight(field_->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(field_);
    auto *help = new QLabel(tx(u"يظهر للطالب ليتمكن من تصحيح المشكلة وإعادة إرسال الطلب.",
                               u"Shown to the student so they can fix the problem and send the request again.",
                               u"Öğrenciye gösterilir; sorunu düzeltip talebi yeniden gönderebilir."),
                            this);
    help->setWordWrap(true);
    column->addWidget(help);
    auto *row = new QHBoxLayout;
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("reject_reason_error"));
    error_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    error_->hide();
    // The error takes the stretch, which keeps the counter at the trailing edge when the error is
    // shown.
    row->addWidget(error_, 1);
    counter_ = new QLabel(QStringLiteral("0/%1").arg(kMaxLength), this);
    counter_->setObjectName(QStringLiteral("reject_reason_counter"));
    row->addWidget(counter_, 0, Qt::AlignTrailing);
    column->addLayout(row);
    // At most 500 characters: what goes beyond is not taken.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        // The length is counted in UTF-16 units, as QString does, so many emoji count as two.
        // Pasting 510 units into an empty field keeps the first 500 and the counter reads 500/500.
        QString text = field_->toPlainText();
        if (text.size() > kMaxLength) {
            text.truncate(kMaxLength);
            // setPlainText emits textChanged again; the blocker keeps this handler from being
            // entered a second time from within itself.
            const QSignalBlocker block(field_);
            field_->setPlainText(text);
            // setPlainText puts the cursor at the start, so it is moved to the end to let typing
            // go on there.
            QTextCursor cursor = field_->textCursor();
            cursor.movePosition(QTextCursor::End);
            field_->setTextCursor(cursor);
        }
        counter_->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxLength));
    });
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(StudentTexts::cancel(), this);
    cancel->setObjectName(QStringLiteral("reject_reason_cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    auto *reject = new QPushButton(tx(u"رفض", u"Reject", u"Reddet"), this);
    reject->setObjectName(QStringLiteral("reject_reason_submit"));
    connect(reject, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(cancel);
    actions->addWidget(reject);
    column->addLayout(actions);
    field_->setFocus();
}

// Whitespace alone counts as no reason: the dialog then stays open and shows the error. Otherwise
// the trimmed text becomes the result that open() reads.
void _RejectReasonDialog::submit()
{
    const QString reason = field_->toPlainText().trimmed();
    if (reason.isEmpty()) {
        error_->setText(tx(u"الرجاء إدخال السبب", u"Please enter a reason", u"Lütfen bir gerekçe girin"));
        error_->show();
        return;
    }
    ModalLayer::close(this, reason);
}

// Maps the untyped dialog result to an optional: an invalid or empty value, as when the dialog
// closes without a reason, becomes nullopt.
QCoro::Task<std::optional<QString>> _RejectReasonDialog::open(QWidget *context)
{
    auto *dialog = new _RejectReasonDialog;
    dialog->setAutoFillBackground(true);
    ModalLayer::Options options;
    options.maxWidth = 480;
    QPointer<_RejectReasonDialog> guard(dialog);
    // The queued call runs once control is back in the event loop, after ModalLayer::open below
    // has been started, so the focus is asked for again when the dialog has been handed to the
    // layer. The guard covers a dialog destroyed before then.
    QMetaObject::invokeMethod(
        dialog, [guard] { if (guard) guard->field()->setFocus(); }, Qt::QueuedConnection);
    const QVariant result = co_await ModalLayer::open(context, dialog, options);
    if (!result.isValid() || result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

// The image, the loading indicator and the failure panel share the space under the bar, and one of
// them is visible at a time. The image and the panel start hidden, matching the initial state
// Loading.
StudentCardViewer::StudentCardViewer(QString url, QString title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("student_card_viewer"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    auto *bar = new QHBoxLayout;
    auto *heading = titleLabel(title, this);
    heading->setObjectName(QStringLiteral("student_card_viewer_title"));
    bar->addWidget(heading, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("student_card_viewer_close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    bar->addWidget(close);
    column->addLayout(bar);
    view_ = new ZoomableImageView(5, this);
    view_->setObjectName(QStringLiteral("student_card_viewer_image"));
    view_->setMinimumSize(320, 240);
    view_->hide();
    column->addWidget(view_, 1);
    loading_ = new CustomLoadingWidget(40, QColor(), this);
    column->addWidget(loading_, 1, Qt::AlignCenter);
    failed_ = new QWidget(this);
    failed_->setObjectName(QStringLiteral("student_card_viewer_failed"));
    auto *failedColumn = new QVBoxLayout(failed_);
    failedColumn->addWidget(ImageHelper::appSvgLabel(QStringLiteral("info-circle"), ColorsManager::grayLight500(), 48, failed_),
                            0, Qt::AlignCenter);
    auto *failedText = new QLabel(tx(u"تعذّر تحميل صورة البطاقة. تحقّق من الاتصال.",
                                     u"The card image could not be loaded. Check your connection.",
                                     u"Kart görüntüsü yüklenemedi. Bağlantınızı kontrol edin."),
                                  failed_);
    failedText->setWordWrap(true);
    failedText->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(failedText);
    failed_->hide();
    column->addWidget(failed_, 1);
    QPointer<StudentCardViewer> self(this);
    // The request comes last in the constructor, so the callback finds all three widgets created
    // however early it runs. Loaded and Failed are both final: nothing here fetches again, and a
    // new try means a new viewer.
    NetworkPictureLoader::instance().fetch(QUrl(url), this, [self](const std::optional<QImage> &image) {
        if (!self)
            return;
        self->loading_->hide();
        if (image) {
            self->state_ = State::Loaded;
            self->view_->setImage(*image);
            self->view_->show();
        } else {
            self->state_ = State::Failed;
            self->failed_->show();
        }
    });
}

// Returns to the caller when the viewer is closed, whether or not the picture had arrived; the
// dialog's result is dropped.
QCoro::Task<void> StudentCardViewer::open(QWidget *context, QString url, QString title)
{
    ModalLayer::Options options;
    options.margins = QMargins(16, 16, 16, 16);
    co_await ModalLayer::open(context, new StudentCardViewer(url, title), options);
}
