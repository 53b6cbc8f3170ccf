/*
 * Builds a dialog showing a customer's latest payment and latest invoice as two cards. show
 * creates the dialog, starts _load and then opens the modal layer, so the spinner drawn by the
 * constructor can be on screen while the two rows are read. _load stores the results in the public
 * fields, clears loading and calls redraw, which rebuilds the body from those fields. The static
 * helpers turn raw ids, timestamps, payment types and JSON texts into display values, and rows
 * without a useful value are mostly left out.
 */
#include "views/pos/widgets/customer_last_transactions_dialog.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/modal_layer.h"
#include "services/pos/credit_limit_service.h"

#include "core/widgets/custom_loading_widget.h"
#include "views/reports/widgets/report_filter_chips.h"
#include "views/sync/first_sync_gate.h"

#include <QHBoxLayout>
#include "core/utils/detach.h"
#include "core/utils/display_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Goes through text, so a number and a numeric string take the same path: "12.50" becomes 12.5. A
// null, empty or unreadable value is formatted as 0 and raises no error.
QString money(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return CurrencyHelper::formatAmount(ok ? d : 0.0);
}

// A missing key, a null and a blank text all come back as an empty string, which callers use as
// the sign to leave a row out.
QString text(const QVariantMap &m, const char *key) { return m.value(QLatin1String(key)).toString().trimmed(); }
} // namespace

// Shortens what DisplayNumber::of returns, not the raw id. Up to 12 characters stay whole; 13 or
// more become the first 8 plus an ellipsis, so a 13-character number shows as 9 characters.
QString CustomerLastTransactionsDialog::_shortId(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("—");
    const QString shown = DisplayNumber::of(id);
    return shown.size() > 12 ? shown.left(8) + QStringLiteral("…") : shown;
}

QString CustomerLastTransactionsDialog::_formatIso(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("—");
    // With the trailing Z removed the text parses as local time, so the hour is printed as stored:
    // T09:30:15Z shows 09:30. The format with milliseconds is tried first, then the plain one, and
    // a text that neither can read is returned unchanged.
    QString t = value;
    if (t.endsWith(QLatin1Char('Z')))
        t.chop(1);
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : value;
}

// Matches without regard to case. An unknown type is returned in its original spelling, so it
// still appears on the card.
QString CustomerLastTransactionsDialog::_paymentTypeLabel(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("cash"))
        return tx(u"نقداً", u"Cash", u"Nakit");
    if (t == QLatin1String("bank") || t == QLatin1String("bank_transfer"))
        return tx(u"بنكي", u"Bank", u"Banka");
    if (t == QLatin1String("check") || t == QLatin1String("bank_check"))
        return tx(u"شيك", u"Check", u"Çek");
    return type;
}

// Reads a JSON object that may have been encoded as a string once or twice, and gives an empty map
// for anything else, so callers can look up keys without checking for failure.
QVariantMap CustomerLastTransactionsDialog::_decodeBlob(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return {};
    QVariant current = *value;
    // Three passes cover an object inside two layers of quoting: the first two passes strip the
    // quotes and the third parses the object, which the final return hands over. A plain object is
    // parsed in the first pass and returned at the top of the second. The bound also ends the loop
    // for a bare number, which never turns into a map.
    for (int pass = 0; pass < 3; ++pass) {
        if (current.typeId() == QMetaType::QVariantMap)
            return current.toMap();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(current.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            // A JSON text inside a JSON text is a quoted string: unwrap it once more.
            const QJsonDocument wrapped = QJsonDocument::fromJson("[" + current.toString().toUtf8() + "]", &error);
            if (error.error != QJsonParseError::NoError || !wrapped.isArray())
                return {};
            current = wrapped.array().first().toVariant();
            continue;
        }
        current = doc.isObject() ? QVariant(doc.object().toVariantMap()) : doc.toVariant();
    }
    return current.typeId() == QMetaType::QVariantMap ? current.toMap() : QVariantMap();
}

CustomerLastTransactionsDialog::CustomerLastTransactionsDialog(QString customerId, QColor accent, QWidget *parent)
    : QWidget(parent), customerId_(std::move(customerId)), accent_(std::move(accent))
{
    setObjectName(QStringLiteral("customer_last_transactions_dialog"));
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(tx(u"آخر معاملات الزبون", u"Customer's Last Transactions", u"Müşterinin Son İşlemleri"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    header->addWidget(title, 1);
    auto *x = new QPushButton(QStringLiteral("×"), this);
    x->setObjectName(QStringLiteral("last_transactions_x"));
    connect(x, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    header->addWidget(x);
    column->addLayout(header);
    body_ = new QVBoxLayout;
    column->addLayout(body_);
    auto *close = new QPushButton(tx(u"إغلاق", u"Close", u"Close"), this);
    close->setObjectName(QStringLiteral("last_transactions_close"));
    close->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 10px;").arg(accent_.name()));
    connect(close, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    column->addWidget(close);
    // Must come last: redraw needs body_, and since loading starts as true this first call puts up
    // the spinner.
    redraw();
}

// Completes when the awaited modal layer finishes; its result is ignored. The id and colour are
// taken by value and moved into the dialog, and context is used only before the first suspension.
QCoro::Task<void> CustomerLastTransactionsDialog::show(QWidget *context, QString customerId, QColor accent)
{
    auto *dialog = new CustomerLastTransactionsDialog(std::move(customerId), std::move(accent));
    ModalLayer::Options o;
    o.maxWidth = 520;
    o.margins = QMargins(20, 24, 20, 24);
    // The height limit comes from the layer and not from a constant: a layer 800 pixels high
    // allows 680.
    o.adjust = [](const QWidget *layer, ModalLayer::Options &options) { options.maxHeight = int(layer->height() * 0.85); };
    startDetached(dialog->_load(), dialog);
    QCoro::Task<QVariant> shown = ModalLayer::open(context, dialog, std::move(o));
    co_await std::move(shown);
}

// Reads the payment first and the invoice second into locals, and touches the dialog's fields only
// after both awaits are over.
QCoro::Task<void> CustomerLastTransactionsDialog::_load()
{
    // The user can close the dialog while a read is pending. The guarded pointer detects that, and
    // the copied id means the second read needs no member of a dialog that may be gone.
    QPointer<CustomerLastTransactionsDialog> self(this);
    const QString id = customerId_;
    std::optional<Payment> payment;
    std::optional<QVariantMap> invoice;
    bool ok = true;
    try {
        const std::optional<QVariantMap> paymentRow = co_await CustomerLastTransactionsService::lastPayment(id);
        if (paymentRow)
            payment = Payment::fromMap(*paymentRow);
        invoice = co_await CustomerLastTransactionsService::lastInvoice(id);
    } catch (...) {
        // One flag covers both reads, so if the invoice read throws, a payment that was already
        // fetched is not published either.
        ok = false;
    }
    // This check has to stand before the first member access after the awaits.
    if (!self)
        co_return;
    if (ok) {
        lastPayment = payment;
        lastInvoice = invoice;
    }
    // Cleared after a failure as well, otherwise the spinner would stay for good.
    loading = false;
    redraw();
}

// Rebuilds the body from loading, lastPayment and lastInvoice, so it can be called again after any
// change to them. The header and the close button lie outside body_ and are kept.
void CustomerLastTransactionsDialog::redraw()
{
    while (QLayoutItem *item = body_->takeAt(0)) {
        // Spacing items have no widget, and deleting the null pointer does nothing. The layout
        // item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    if (loading) {
        auto *spinner = new CustomLoadingWidget(40, accent_, this);
        spinner->setObjectName(QStringLiteral("last_transactions_loading"));
        body_->addSpacing(48);
        body_->addWidget(spinner, 0, Qt::AlignCenter);
        body_->addSpacing(48);
        return;
    }
    // Draws one card, with either its rows or the centred empty text. The name also serves as the
    // prefix for the object names of the empty label and its gate.
    auto section = [this](const QString &name, const QString &title, const QList<std::pair<QString, QString>> &rows,
                          const QString &empty) {
        auto *card = new QFrame(this);
        card->setObjectName(name);
        // The id selector keeps the border on the card itself; a rule without it would pass on to
        // the labels inside.
        card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E5E7EB; border-radius: 12px; }").arg(name));
        auto *l = new QVBoxLayout(card);
        auto *t = new QLabel(title, card);
        t->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(accent_.name()));
        l->addWidget(t);
        if (rows.isEmpty()) {
            auto *e = new QLabel(empty, card);
            e->setObjectName(name + QStringLiteral("_empty"));
            e->setAlignment(Qt::AlignCenter);
            e->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
            // Before the first download an empty card says so instead (the compact gate).
            auto *gate = new FirstSyncGate(e, true, false, card);
            gate->setObjectName(name + QStringLiteral("_gate"));
            l->addWidget(gate);
        }
        for (const auto &[label, value] : rows) {
            auto *line = new QHBoxLayout;
            line->addWidget(new QLabel(label, card), 4);
            auto *v = new QLabel(value, card);
            // Trailing follows the layout direction, so in a right-to-left layout the values move
            // to the left edge.
            v->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            v->setStyleSheet(QStringLiteral("font-weight: 600;"));
            line->addWidget(v, 5);
            l->addLayout(line);
        }
        body_->addWidget(card);
    };
    // Stays empty when there is no payment, and that is what makes section show its empty text.
    QList<std::pair<QString, QString>> pay;
    if (lastPayment) {
        const Payment &p = *lastPayment;
        pay << std::pair{tx(u"التاريخ", u"Date", u"Tarih"), p.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
        pay << std::pair{tx(u"الدفعة", u"Payment", u"Ödeme"), CurrencyHelper::formatAmount(p.amount)};
        if (!p.paymentType.trimmed().isEmpty())
            pay << std::pair{tx(u"نوع الدفع", u"Payment Type", u"Ödeme Türü"), _paymentTypeLabel(p.paymentType)};
        if (p.discount && *p.discount > 0)
            pay << std::pair{tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(*p.discount)};
        // The same four spellings are tested in _paymentTypeLabel. A new alias has to be added in
        // both places, or the label and the detail rows will disagree.
        const QString type = p.paymentType.toLower();
        // Detail fields are optional, so an empty value adds no row. An undecodable blob therefore
        // just yields no detail rows.
        auto add = [&pay](const QString &label, const QString &value) {
            if (!value.isEmpty())
                pay << std::pair{label, value};
        };
        if (type == QLatin1String("bank") || type == QLatin1String("bank_transfer")) {
            const QVariantMap b = _decodeBlob(p.bankTransferData);
            const QVariant visa = b.value(QStringLiteral("is_visa"));
            // The flag may arrive as a boolean, a number or a text, so true, 1, "1" and "true" are
            // all accepted; other values add no row.
            if (visa == QVariant(true) || visa.toString() == QLatin1String("1") || visa.toString() == QLatin1String("true"))
                pay << std::pair{tx(u"دُفع عبر بطاقة فيزا", u"Paid via Visa card", u"Visa kartı ile ödendi"), tx(u"نعم", u"Yes", u"Evet")};
            add(tx(u"البنك المرسل", u"Sending Bank", u"Gönderen Banka"), text(b, "transfer_bank"));
            add(tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka"), text(b, "receiving_bank"));
            add(tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası"), text(b, "bank_number"));
            add(tx(u"تاريخ التحويل", u"Transfer Date", u"Transfer Tarihi"), text(b, "transfer_date"));
        } else if (type == QLatin1String("check") || type == QLatin1String("bank_check")) {
            const QVariantMap c = _decodeBlob(p.bankCheckData);
            add(tx(u"رقم الشيك", u"Check Number", u"Çek Numarası"), text(c, "check_number"));
            add(tx(u"اسم حامل الشيك", u"Check Holder Name", u"Çek Sahibi Adı"), text(c, "check_holder_name"));
            add(tx(u"بنكي", u"Bank", u"Banka"), text(c, "bank_name"));
            add(tx(u"تاريخ الشيك (استحقاق)", u"Check Date (Due)", u"Çek Tarihi (Vade)"), text(c, "check_date"));
        }
        // Stands outside the branches because notes can accompany any payment type, cash included.
        add(tx(u"ملاحظات", u"Notes", u"Notlar"), p.notes.value_or(QString()).trimmed());
    }
    section(QStringLiteral("last_payment_card"), tx(u"آخر دفعة", u"Last Payment", u"Son Ödeme"), pay,
            tx(u"لا توجد دفعات سابقة", u"No previous payments", u"Önceki ödeme yok"));
    QList<std::pair<QString, QString>> inv;
    if (lastInvoice) {
        const QVariantMap &o = *lastInvoice;
        // The number picked from the row goes through DisplayNumber::of once more inside _shortId
        // before it is shortened.
        inv << std::pair{tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), _shortId(DisplayNumber::ofRow(o))};
        inv << std::pair{tx(u"التاريخ", u"Date", u"Tarih"), _formatIso(text(o, "created_at"))};
        inv << std::pair{tx(u"المجموع الفرعي", u"Subtotal", u"Ara toplam"), money(o.value(QStringLiteral("sub_total")))};
        // A missing or unreadable discount converts to 0 and so drops the row, whereas the
        // subtotal and total rows are shown in any case, as 0 if need be.
        if (o.value(QStringLiteral("discount")).toDouble() > 0)
            inv << std::pair{tx(u"الخصم", u"Discount", u"İndirim"), money(o.value(QStringLiteral("discount")))};
        inv << std::pair{tx(u"الإجمالي", u"Total", u"Toplam"), money(o.value(QStringLiteral("total")))};
        const QString buckets = text(o, "payment_buckets");
        if (!buckets.isEmpty())
            inv << std::pair{tx(u"نوع الدفع", u"Payment Type", u"Ödeme Türü"), paymentBucketsLabel(this, buckets)};
        if (!text(o, "status").isEmpty())
            inv << std::pair{tx(u"الحالة", u"Status", u"Durum"), text(o, "status")};
    }
    section(QStringLiteral("last_invoice_card"), tx(u"آخر فاتورة", u"Last Invoice", u"Son Fatura"), inv,
            tx(u"لا توجد فواتير", u"No invoices", u"Fatura yok"));
}
