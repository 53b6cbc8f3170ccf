/*
 * Loads one payment by its id, shows its details with an amount and a notes field, and records a
 * refund of it after a confirmation. The whole page is made anew by build at each change of state,
 * and loading_, error_, payment_ and processing_ decide what it shows. Typed text outlives the
 * widgets in amountText_ and notesText_. The coroutines hold a QPointer to the screen and test it
 * after a wait, since the screen may be gone by then. Amounts are compared in whole cents.
 */
#include "views/payment/screens/refund_screen.h"

#include "core/widgets/layout_clear.h"
#include "views/payment/screens/payment_history_screen.h"
#include "core/routers/navigation_routes.h"

#include "core/forms/app_text_form_field.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "services/money/money_db.h"
#include "services/payments/payments_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/payment/widgets/payment_details_sheet.h"
#include "views/shell/desktop_layout.h"
#include "views/payment/widgets/payment_view_helpers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A missing text and an empty one count as the same, so an empty id is never looked up and an
// empty name or note gets no row.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QString title()
{
    return tx(u"مردود الدفع", u"Payment yield", u"Ödeme getirisi");
}

// Rounds to the nearest cent, which removes the error of binary fractions: 19.99 * 100 gives
// 1998.9999999999998 as a double and becomes 1999, where a plain cast would give 1998.
qint64 cents(double v)
{
    return std::llround(v * 100);
}
} // namespace

// Without an id there is nothing to wait for, so loading_ is cleared before build and the page
// asks for a payment. With an id, build runs before the load starts, so that the spinner is up
// while the query runs.
RefundScreen::RefundScreen(std::optional<QString> paymentId, QWidget *parent) : QWidget(parent), paymentId_(std::move(paymentId))
{
    setObjectName(QStringLiteral("RefundScreen"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    if (!present(paymentId_))
        loading_ = false;
    build();
    if (present(paymentId_))
        startDetached(_loadPayment(), this);
}

RefundScreen::~RefundScreen() = default;

// Returns the message to show, or nullopt when the text is acceptable. With a net amount of 50,
// "50" and "50.004" pass (both 5000 cents) and "50.01" fails (5001).
std::optional<QString> RefundScreen::validateAmount(const QString &text, double netAmount)
{
    if (text.isEmpty())
        return tx(u"الرجاء إدخال مبلغ المردود", u"Please enter the payout amount", u"Lütfen ödeme tutarını girin");
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(value > 0))
        return tx(u"الرجاء إدخال مبلغ صحيح", u"Please enter a valid amount", u"Lütfen geçerli bir tutar girin");
    // In whole cents: the net amount itself passes and one cent more fails, whatever the doubles say.
    if (cents(value) > cents(netAmount))
        return tx(u"المبلغ لا يمكن أن يكون أكبر من", u"The amount cannot be greater than", u"Tutar bundan büyük olamaz") +
            QLatin1Char(' ') + CurrencyHelper::formatAmount(netAmount);
    return std::nullopt;
}

QString RefundScreen::_formatDate(const QDateTime &date)
{
    return formatPaymentDate(date);
}

// The match ignores case; a direction not listed here is shown just as it is stored.
QString RefundScreen::_getDirectionArabic(const QString &direction)
{
    const QString d = direction.toLower();
    if (d == QLatin1String("payment"))
        return tx(u"دفعة", u"batch", u"grup");
    if (d == QLatin1String("return"))
        return tx(u"مردود", u"Return", u"Geri dönmek");
    if (d == QLatin1String("incoming"))
        return tx(u"وارد", u"Incoming", u"Gelen");
    if (d == QLatin1String("outgoing"))
        return tx(u"صادر", u"Issued", u"Veriliş");
    return direction;
}

QString RefundScreen::_getPaymentTypeArabic(const QString &type)
{
    return paymentTypeArabic(type);
}

// A missing discount counts as 0, and so does the whole result without a payment. An amount of 100
// with a discount of 15 gives 85, which is both the amount first offered and the upper limit of
// the refund.
double RefundScreen::netAmount() const
{
    return payment_ ? payment_->amount - payment_->discount.value_or(0) : 0;
}

// Ends in one of three states: the payment's form, the prompt to choose a payment when the id
// finds none, or the error text when the query throws. loading_ must be cleared in each of them,
// as build shows the spinner as long as it is set.
QCoro::Task<void> RefundScreen::_loadPayment()
{
    QPointer<RefundScreen> self(this);
    try {
        const std::optional<Payment> found = co_await PaymentsService::getPaymentById(*paymentId_);
        if (!self)
            co_return;
        payment_ = found;
        loading_ = false;
        // Offers the full net amount, such as "85.00". It has to be set before build, which puts
        // amountText_ into the new field; no field exists yet that could overwrite it.
        if (payment_)
            amountText_ = QString::number(netAmount(), 'f', 2);
        build();
        // The name comes after the form is shown, so a slow or failing lookup does not hold the
        // form back.
        if (payment_)
            co_await _loadPartyName();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        error_ = tx(u"فشل في تحميل بيانات الدفعة", u"Failed to load batch data", u"Toplu veriler yüklenemedi") +
            QStringLiteral(": ") + QString::fromUtf8(e.what());
        loading_ = false;
        build();
    }
}

// Adds the party's name to a page that is already up. A failure stays silent, because the name is
// only extra information and the refund does not need it.
QCoro::Task<void> RefundScreen::_loadPartyName()
{
    QPointer<RefundScreen> self(this);
    // The customer wins if the payment carries both ids; with neither, no query runs.
    const bool customer = present(payment_->customerId);
    if (!customer && !present(payment_->supplierId))
        co_return;
    const QString table = customer ? QStringLiteral("customers") : QStringLiteral("suppliers");
    const QString id = customer ? *payment_->customerId : *payment_->supplierId;
    try {
        const QVariantList params{id};
        // The table name is put into the text because a placeholder can stand only for a value; it
        // is one of the two literals above, while the id is bound. The left join still returns the
        // row when its user is missing.
        const syncdb::Rows rows = co_await MoneyDb::getAll(
            nullptr, QStringLiteral("SELECT u.name AS name FROM %1 t LEFT JOIN users u ON u.id = t.user_id WHERE t.id = ? LIMIT 1").arg(table),
            params);
        if (!self || rows.isEmpty())
            co_return;
        const std::optional<QString> name = RowValues::toOptionalText(rows.first().value(QStringLiteral("name")));
        (customer ? customerName_ : supplierName_) = name;
        // The user may have begun to type while the query ran; build carries that text over to the
        // new fields.
        build();
    } catch (...) {
        // The row is left out.
    }
}

// Validates, asks, then writes the refund in one transaction. On success it leaves for the
// history; on failure it shows the reason and gives the form back with its text.
QCoro::Task<void> RefundScreen::_processRefund()
{
    QPointer<RefundScreen> self(this);
    if (!payment_ || !amount_)
        co_return;
    // The field's message is set on each try, so a message from an earlier try disappears once the
    // amount is valid.
    const std::optional<QString> invalid = amount_->validate();
    amountError_->setText(invalid.value_or(QString()));
    amountError_->setVisible(invalid.has_value());
    if (invalid)
        co_return;
    // Read once, so the dialog and the check before the write use the same limit.
    const double net = netAmount();
    bool numeric = false;
    const double typed = amount_->text().toDouble(&numeric);
    const std::optional<QString> party = present(customerName_) ? customerName_ : (present(supplierName_) ? supplierName_ : std::nullopt);
    ConfirmDialogArgs args;
    args.message = tx(u"سيُسجَّل مرتجع يعكس هذه الدفعة، ولا يمكن التراجع عنه من التطبيق.",
                      u"A refund reversing this payment will be recorded. It cannot be undone from the app.",
                      u"Bu ödemeyi tersine çeviren bir iade kaydedilecek. Uygulamadan geri alınamaz.");
    args.details << ConfirmDetail{tx(u"الدفعة الأصلية", u"Original payment", u"Orijinal ödeme"), CurrencyHelper::formatAmount(net)};
    if (numeric)
        args.details << ConfirmDetail{tx(u"مبلغ المرتجع", u"Refund amount", u"İade tutarı"), CurrencyHelper::formatAmount(typed), true};
    if (party)
        args.details << ConfirmDetail{tx(u"الطرف", u"Party", u"Taraf"), *party};
    if (numeric && cents(typed) > cents(net))
        args.warningNote = tx(u"تنبيه: مبلغ المرتجع أكبر من الدفعة الأصلية.", u"Warning: the refund amount exceeds the original payment.",
                              u"Uyarı: iade tutarı orijinal ödemeden büyük.");
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"تأكيد مرتجع الدفعة", u"Confirm payment refund", u"Ödeme iadesini onayla"), args);
    // The screen may be destroyed while the dialog is open, so self is tested before the members
    // below are touched.
    if (!confirmed || !self)
        co_return;
    // The rebuild swaps the button for a disabled one with a spinner, so a second click cannot
    // start a second refund. It also replaces amount_, which is why the amount is read from
    // amountText_ from here on.
    processing_ = true;
    build();
    try {
        const QString text = amountText_;
        bool ok = false;
        const double amount = text.toDouble(&ok);
        // The exceptions thrown here are caught below, so these checks end in the same message and
        // the same reset of the form as a failed write. The cent limit is tested again on the text
        // that is really written.
        if (!ok)
            throw std::runtime_error(tx(u"الرجاء إدخال مبلغ صحيح", u"Please enter a valid amount", u"Lütfen geçerli bir tutar girin").toStdString());
        if (cents(amount) > cents(net))
            throw std::runtime_error(PaymentsService::refundTooLargeMessage().toStdString());
        // Notes made of nothing but spaces are stored as no notes.
        const QString trimmed = notesText_.trimmed();
        const std::optional<QString> notes = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        // The id, notes and amount are captured by value, so the body reads nothing from the
        // screen while the transaction runs.
        const QString id = payment_->id;
        // A named body: a lambda temporary inside the co_await expression is destroyed twice by g++ 12.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [notes, id, amount](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            // Here tx is the write context, which hides the translation function of that name.
            // Handing it on makes the refund part of this transaction.
            co_await PaymentsService::createRefund(notes, id, tx, amount);
        };
        co_await PowerSyncManager::db().writeTransaction(body);
        // The refund is already written at this point; if the screen has gone, only the navigation
        // and the message are left out.
        if (!self)
            co_return;
        // Back to the first page of the stack; this screen goes with the others.
        while (AppNavigator::canPop())
            AppNavigator::pop();
        // The pops may have removed this screen, so the jump is tied to the application object and
        // the message to no widget. Tied to the screen, they could end with it.
        QCoro::connect(NavigationRoutes::jump(new PaymentHistoryScreen), QCoreApplication::instance(), [](const QVariant &) {});
        startDetached(AppSnackBar::success(tx(u"تم إنشاء المردود بنجاح", u"The return has been created successfully", u"تم إنشاء المردود بنجاح")));
        // Returns before the reset below, which would touch a screen that is on its way out.
        co_return;
    } catch (const std::exception &e) {
        if (self)
            startDetached(AppSnackBar::danger(tx(u"خطأ", u"mistake", u"hata"),
                                              tx(u"فشل في إنشاء المردود", u"Failed to create returns", u"İade oluşturulamadı") +
                                                  QStringLiteral(": ") + QString::fromUtf8(e.what()),
                                              self),
                          self);
    }
    // Reached only after a failure: the button becomes active again, and the typed text is still
    // there for another try.
    if (self) {
        processing_ = false;
        build();
    }
}

// Replaces the whole page for the present state. The order matters: the texts are saved from the
// old fields, the pointers are cleared, and only then does the layout lose its widgets.
void RefundScreen::build()
{
    // While the spinner, the error or the prompt is shown there is no field, and the saved text
    // stays as it was.
    if (amount_)
        amountText_ = amount_->text();
    if (notes_)
        notesText_ = notes_->toPlainText();
    // _buildPaymentDetails sets these again, but the other states do not; left alone, they would
    // point to removed widgets and the next build would read them.
    amount_ = nullptr;
    notes_ = nullptr;
    amountError_ = nullptr;
    clearLayout(outer_);
    outer_->addWidget(new DesktopLayout(new DesktopPageScaffold(title(), _buildBody(), {}, std::nullopt, nullptr, true)));
}

// The tests run in order of precedence: loading, then error, then payment. The last branch serves
// both a screen opened without an id and an id that found no payment.
QWidget *RefundScreen::_buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // Shared by the error and the prompt. An empty hint leaves the main text in its normal size,
    // as for the error; with a hint, the main text becomes a bold heading above it.
    auto centred = [column, body](const QString &icon, const QColor &color, const QString &text, const QString &hint, const QString &name) {
        column->addStretch(1);
        auto *glyph = new QLabel(icon, body);
        // HexArgb keeps the alpha in the style text: the half-transparent blue of the prompt
        // begins with "#80", where the default name would drop it and paint the full colour.
        glyph->setStyleSheet(QStringLiteral("font-size:80px;color:%1;").arg(color.name(QColor::HexArgb)));
        glyph->setAlignment(Qt::AlignCenter);
        column->addWidget(glyph);
        auto *main = new QLabel(text, body);
        main->setObjectName(name);
        main->setAlignment(Qt::AlignCenter);
        main->setWordWrap(true);
        column->addWidget(main);
        if (!hint.isEmpty()) {
            main->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
            auto *h = new QLabel(hint, body);
            h->setObjectName(QStringLiteral("refundEmptyHint"));
            h->setAlignment(Qt::AlignCenter);
            h->setStyleSheet(QStringLiteral("color:grey;"));
            column->addWidget(h);
        }
        column->addStretch(1);
    };
    if (loading_) {
        column->addStretch(1);
        column->addWidget(CashboxWidgets::spinner(body, QStringLiteral("refundLoading")), 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (error_) {
        centred(QStringLiteral("⚠"), Qt::red, *error_, QString(), QStringLiteral("refundError"));
    } else if (payment_) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(_buildPaymentDetails());
    } else {
        QColor primary = ColorsManager::brandBlue();
        primary.setAlphaF(0.5);
        centred(QStringLiteral("🧾"), primary, title(),
                tx(u"الرجاء اختيار دفعة للمردود", u"Please select a payment for return", u"Lütfen iade için bir ödeme seçin"),
                QStringLiteral("refundEmptyTitle"));
    }
    return body;
}

// Label and value share the width 2 to 3, so long notes wrap in the wider part. The labels are
// made without a parent and get one when the row joins column, which must therefore already belong
// to a widget.
void RefundScreen::_buildDetailRow(QVBoxLayout *column, const QString &label, const QString &value, const QString &name)
{
    auto *row = new QHBoxLayout;
    auto *l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("font-weight:bold;"));
    l->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto *v = new QLabel(value);
    v->setObjectName(name);
    v->setWordWrap(true);
    v->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    row->addWidget(l, 2, Qt::AlignTop);
    row->addWidget(v, 3, Qt::AlignTop);
    column->addLayout(row);
}

// Makes the details card and the form below it, and sets amount_, amountError_ and notes_ for
// _processRefund. It needs payment_ to be set, which _buildBody checks first. Rows for optional
// values appear only when there is something to show.
QWidget *RefundScreen::_buildPaymentDetails()
{
    const Payment &p = *payment_;
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, &column);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    QWidget *content = scroll->widget();

    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("refundDetailsCard"));
    card->setStyleSheet(QStringLiteral("QFrame#refundDetailsCard{border:1px solid %1;border-radius:12px;}").arg(ColorsManager::grayLight300().name()));
    auto *rows = new QVBoxLayout(card);
    rows->addWidget(CashboxWidgets::bold(tx(u"تفاصيل الدفعة الأصلية", u"Original payment details", u"Orijinal ödeme ayrıntıları"), card));
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    rows->addWidget(line);
    _buildDetailRow(rows, tx(u"رقم الإيصال", u"Receipt number", u"Makbuz numarası"),
                    paymentReceiptNumber(p.id), QStringLiteral("refundReceipt"));
    if (present(customerName_))
        _buildDetailRow(rows, tx(u"زبون", u"Customer", u"Müşteri"), *customerName_, QStringLiteral("refundCustomer"));
    if (present(supplierName_))
        _buildDetailRow(rows, tx(u"مورد", u"supplier", u"Tedarikçi Şirket"), *supplierName_, QStringLiteral("refundSupplier"));
    _buildDetailRow(rows, tx(u"المبلغ", u"Amount", u"Tutar"), CurrencyHelper::formatAmount(p.amount), QStringLiteral("refundAmountRow"));
    // A missing or zero discount gets no row; the test also ensures that there is a value to
    // dereference.
    if (p.discount.value_or(0) > 0)
        _buildDetailRow(rows, tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(*p.discount), QStringLiteral("refundDiscount"));
    _buildDetailRow(rows, tx(u"المبلغ الصافي", u"Net amount", u"Net tutar"), CurrencyHelper::formatAmount(netAmount()), QStringLiteral("refundNet"));
    _buildDetailRow(rows, tx(u"نوع الدفع", u"Payment Type", u"Ödeme Türü"), _getPaymentTypeArabic(p.paymentType), QStringLiteral("refundType"));
    if (present(p.direction))
        _buildDetailRow(rows, tx(u"الاتجاه", u"direction", u"yön"), _getDirectionArabic(*p.direction), QStringLiteral("refundDirection"));
    _buildDetailRow(rows, tx(u"التاريخ", u"Date", u"Tarih"), _formatDate(p.createdAt), QStringLiteral("refundDate"));
    if (present(p.notes))
        _buildDetailRow(rows, tx(u"الملاحظات", u"Notes", u"Notlar"), *p.notes, QStringLiteral("refundNotesRow"));
    column->addWidget(card);

    column->addWidget(CashboxWidgets::bold(tx(u"بيانات المردود", u"Yield data", u"Verim verileri"), content));
    column->addWidget(new QLabel(tx(u"مبلغ المردود", u"Payout amount", u"Ödeme tutarı"), content));
    const double net = netAmount();
    AppTextFormField::Options options;
    // The validator keeps its own copy of the net amount. It runs when _processRefund calls
    // validate on the field.
    options.validator = [net](const QString &text) { return validateAmount(text, net); };
    options.placeholder = tx(u"أدخل مبلغ المردود", u"Enter the payout amount", u"Ödeme tutarını girin");
    amount_ = new AppTextFormField(options, content);
    amount_->setObjectName(QStringLiteral("refundAmountField"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Filled before the signal is connected, so restoring the text does not write it back to
    // amountText_.
    amount_->setText(amountText_);
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString &t) { amountText_ = t; });
    const std::optional<QString> suffix = CurrencyHelper::suffixText();
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(amount_, 1);
    if (suffix)
        amountRow->addWidget(new QLabel(*suffix, content));
    column->addLayout(amountRow);
    amountError_ = new QLabel(content);
    amountError_->setObjectName(QStringLiteral("refundAmountError"));
    amountError_->setStyleSheet(QStringLiteral("color:#F75555;"));
    // Stays hidden until _processRefund finds the amount invalid; a rebuild hides it again, since
    // the label is new.
    amountError_->hide();
    column->addWidget(amountError_);
    column->addSpacing(16);
    // The three translations stop before the closing bracket, which is added once for all of them.
    column->addWidget(new QLabel(QStringLiteral("📝 ") + tx(u"ملاحظات (اختياري", u"Notes (optional", u"Notlar (isteğe bağlı") + QLatin1Char(')'), content));
    notes_ = new QPlainTextEdit(content);
    notes_->setObjectName(QStringLiteral("refundNotesField"));
    notes_->setPlaceholderText(tx(u"أدخل ملاحظات حول المردود", u"Enter notes about the payoff", u"Kazançla ilgili notları girin"));
    notes_->setPlainText(notesText_);
    // Room for three lines plus 16 pixels for the frame and margins: a line spacing of 17 gives 67
    // pixels.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] { notesText_ = notes_->toPlainText(); });
    column->addWidget(notes_);

    // While the refund is being written the button has no text, to leave its middle to the spinner
    // added below.
    auto *button = new QPushButton(processing_ ? QString() : tx(u"إنشاء المردود", u"Create returns", u"İade oluştur"), content);
    button->setObjectName(QStringLiteral("refundCreateButton"));
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton{background:#07BD74;color:white;font-weight:bold;font-size:16px;border-radius:10px;}"));
    button->setEnabled(!processing_);
    if (processing_) {
        auto *inner = new QHBoxLayout(button);
        auto *spin = CashboxWidgets::spinner(button, QStringLiteral("refundProcessing"));
        spin->setFixedSize(20, 20);
        inner->addWidget(spin, 0, Qt::AlignCenter);
    }
    connect(button, &QPushButton::clicked, this, [this] {
        if (!processing_)
            startDetached(_processRefund(), this);
    });
    column->addWidget(button);
    column->addStretch(1);
    return scroll;
}

// The texts are fixed when the widgets are made, so a new language needs a full build. The amount
// and notes typed so far survive it, and so does a running refund, as processing_ is kept.
void RefundScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        build();
    QWidget::changeEvent(event);
}
