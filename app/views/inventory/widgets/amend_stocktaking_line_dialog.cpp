/*
 * Lets the user correct the count of one stocktaking line in two separate steps, neither of which
 * sends the correction anywhere itself. In the first, collect() reads the product's packaging
 * ratios, shows the input form and hands back a JSON request body, or nothing when the form was
 * cancelled. In the second, confirm() takes a preview of the correction's effect and yields true
 * only after the user applies it; a blocked preview shows its message instead. Both the form and
 * the sheet report through the value they close the modal layer with: a string from the form, a
 * bool from the sheet. A result of another type counts as a cancel.
 */
#include "views/inventory/widgets/amend_stocktaking_line_dialog.h"

#include "bindings/registry.h"
#include "core/forms/input_rule.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "core/utils/row_values.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/inventory/widgets/ledger_range_error.h"
#include "views/inventory/widgets/stocktaking_server_dialogs.h"
#include "views/organization_products/widgets/live_cost_price_suggestion.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <syncdb/database.h>

#include <cmath>

namespace {

// Wrapping is on because several callers pass whole sentences. The label belongs to the given
// parent, and its object name is what it can be looked up by.
QLabel *text(const QString &value, const QString &name, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(value, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A label at the start and its value at the end of one line.
QWidget *_ReadOnlyRow(const QString &label, const QString &value, bool emphasised, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(label, row);
    if (!emphasised)
        l->setStyleSheet(QStringLiteral("color:#97A2B0;font-size:12px;"));
    h->addWidget(l, 1);
    auto *v = new QLabel(value, row);
    // The value label gets a name of its own, so the row "amend_system" holds its number in
    // "amend_system_value".
    v->setObjectName(name + QStringLiteral("_value"));
    QFont f = v->font();
    f.setWeight(emphasised ? QFont::Bold : QFont::DemiBold);
    v->setFont(f);
    if (emphasised)
        v->setStyleSheet(QStringLiteral("color:#0277BF;"));
    h->addWidget(v);
    return row;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The start value of a price field: empty for none or 0, the integer text when whole, else the
// shortest decimal text.
QString _decimal(std::optional<double> value)
{
    // None and 0 both give an empty field, and _submit() reads an empty price field as no price
    // given. A stored price of 0 therefore goes out as absent unless the user types a number.
    if (!value || *value == 0)
        return {};
    // The bound keeps the cast to long long in range and stays where a double still holds whole
    // numbers exactly. So 12.0 becomes "12", while 12.5 goes on to the last line and becomes
    // "12.5".
    if (std::floor(*value) == *value && std::fabs(*value) < 1e15)
        return QString::number(static_cast<long long>(*value));
    return QString::number(*value, 'f', QLocale::FloatingPointShortest);
}

// A count of 0 leaves the field empty, and _parse() reads an empty field as 0 again, so nothing is
// lost by the round trip.
QString wholeOrEmpty(int value) { return value == 0 ? QString() : QString::number(value); }

QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }

} // namespace

// Gives a quantity with at most three decimals and no trailing zeros: 2.5 goes through "2.500" to
// "2.5", and a third becomes "0.333". It needs no form instance, which lets the confirmation sheet
// format its numbers the same way.
QString _AmendLineForm::_formatQty(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    QString s = QString::number(value, 'f', 3);
    // The text has a decimal point at this stage, so the loop stops there and can't eat zeros of
    // the whole part: 100.0004 becomes "100.000", then "100.", then "100".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative value such as -0.0004 is rounded to "-0.000" and trimmed to "-0"; the sign
    // is dropped here.
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

// Reads a number field without ever failing: a comma counts as the decimal point, so "2,5" is 2.5,
// and empty or unreadable text is 0. A text with both marks, such as "1,234.5", turns into
// "1.234.5" and is read as 0.
double _AmendLineForm::_parse(const QString &value)
{
    QString t = value.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Fills the fields from the line's stored counts and prices. All input fields are created whatever
// the ratios are, so the other methods can use them without null checks.
_AmendLineForm::_AmendLineForm(StocktakingProductModel line, _PackagingRatios ratios, QWidget *parent)
    : QWidget(parent), line_(std::move(line)), ratios_(ratios)
{
    setObjectName(QStringLiteral("amend_line_form"));
    auto *column = new QVBoxLayout(this);
    auto *title = text(tx(u"تعديل جرد هذا الصنف", u"Amend this item's count", u"Bu ürünün sayımını düzelt"),
                       QStringLiteral("amend_title"), this, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *name = text(line_.productName.value_or(QString()), QStringLiteral("amend_product"), this);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color:#0277BF;"));
    column->addWidget(name);
    auto *note = text(tx(u"أدخل الكمية التي كانت فعلاً على الرف لحظة الجرد — لا الكمية الموجودة الآن. كل ما بيع بعد الاعتماد يبقى كما هو.",
                         u"Enter what was ACTUALLY on the shelf when the count was taken — not what is on the shelf now. "
                         u"Anything sold since the approval stays sold.",
                         u"Sayım yapıldığı anda rafta GERÇEKTEN bulunan miktarı girin — şu anda rafta olanı değil. Onaydan "
                         u"sonra satılanlar satılmış kalır."),
                      QStringLiteral("amend_note"), this);
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("background:rgba(2,119,191,0.06);border-radius:8px;padding:8px;font-size:12px;"));
    column->addWidget(note);
    column->addWidget(_ReadOnlyRow(tx(u"الكمية الدفترية وقت الجرد", u"System quantity at count time", u"Sayım anındaki sistem miktarı"),
                                   _formatQty(line_.productsCount), false, QStringLiteral("amend_system"), this));
    column->addWidget(_ReadOnlyRow(tx(u"المجرود حالياً", u"Counted (current)", u"Sayılan (mevcut)"),
                                   _formatQty(line_.productsCountInStock), false, QStringLiteral("amend_counted"), this));
    column->addWidget(divider(this));
    column->addWidget(text(tx(u"الجرد المصحَّح", u"Corrected count", u"Düzeltilmiş sayım"), QStringLiteral("amend_caption"), this));
    auto *counts = new QHBoxLayout;
    _packs = numberField(QStringLiteral("amend_packs"), tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"),
                         wholeOrEmpty(line_.productPacksCount));
    counts->addWidget(_packs);
    _strips = numberField(QStringLiteral("amend_strips"), tx(u"عدد الشرائط", u"Number of Strips", u"Şerit Sayısı"),
                          wholeOrEmpty(line_.productStripsCount));
    // A ratio of 0 means the product isn't counted in this unit. The hidden field keeps its text,
    // so _countedTotal() and _submit() apply the same test to leave it out; the three places have
    // to agree.
    _strips->setVisible(ratios_.stripsPerBox > 0);
    counts->addWidget(_strips);
    _pills = numberField(QStringLiteral("amend_pills"), tx(u"عدد الحبات", u"Number of Pills", u"Hap Sayısı"),
                         wholeOrEmpty(line_.productPillsCount));
    _pills->setVisible(ratios_.pillsPerBox > 0);
    counts->addWidget(_pills);
    column->addLayout(counts);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(tx(u"الإجمالي المصحَّح", u"Corrected total", u"Düzeltilmiş toplam"), this), 1);
    total_ = text(QString(), QStringLiteral("amend_total_value"), this, true);
    total_->setStyleSheet(QStringLiteral("color:#0277BF;"));
    totalRow->addWidget(total_);
    column->addLayout(totalRow);
    // The form judges both ranges itself; the lines show its verdict.
    quantityError_ = new LedgerRangeError(
        [this]() -> std::optional<QString> {
            // No value means there is nothing to report. _submit() asks the same function, so the
            // message and the refusal follow one rule.
            if (_quantityFitsLedger())
                return std::nullopt;
            return tx(u"الكمية أكبر من أن تُسجَّل — تأكّد أنها ليست باركوداً",
                      u"Quantity is too large to record — check it isn't a barcode",
                      u"Miktar kaydedilemeyecek kadar büyük — barkod olmadığını kontrol edin");
        },
        {}, this);
    quantityError_->setObjectName(QStringLiteral("amend_quantity_error"));
    column->addWidget(quantityError_);
    column->addWidget(divider(this));
    auto *prices = new QHBoxLayout;
    auto *costColumn = new QVBoxLayout;
    _cost = numberField(QStringLiteral("amend_cost"), tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"),
                        _decimal(line_.costPrice));
    costColumn->addWidget(_cost);
    costError_ = new LedgerRangeError(
        [this]() -> std::optional<QString> {
            if (_costFitsLedger())
                return std::nullopt;
            return tx(u"سعر التكلفة أكبر من أن يُسجَّل — تأكّد أنه ليس باركوداً",
                      u"Cost price is too large to record — check it isn't a barcode",
                      u"Maliyet fiyatı kaydedilemeyecek kadar büyük — barkod olmadığını kontrol edin");
        },
        {}, this);
    costError_->setObjectName(QStringLiteral("amend_cost_error"));
    costColumn->addWidget(costError_);
    prices->addLayout(costColumn);
    auto *sellColumn = new QVBoxLayout;
    _sell = numberField(QStringLiteral("amend_sell"), tx(u"السعر للجمهور", u"Public Price", u"Halka Açık Fiyat"),
                        _decimal(line_.sellPrice));
    sellColumn->addWidget(_sell);
    // The suggestion arrives after the form is built and may be replaced later. This empty host
    // keeps its place under the public price meanwhile.
    suggestionHost_ = new QWidget(this);
    suggestionHost_->setObjectName(QStringLiteral("amend_suggestion_host"));
    new QVBoxLayout(suggestionHost_);
    suggestionHost_->layout()->setContentsMargins(0, 0, 0, 0);
    sellColumn->addWidget(suggestionHost_);
    prices->addLayout(sellColumn);
    column->addLayout(prices);
    auto *hint = text(tx(u"اترك السعر فارغاً للإبقاء على المخزَّن. أي سعر غيّرته فاتورة شراء لاحقة لا يُستبدل.",
                         u"Leave a price empty to keep the stored one. A price changed by a later purchase is never "
                         u"overwritten.",
                         u"Kayıtlı fiyatı korumak için alanı boş bırakın. Sonraki bir alışın değiştirdiği fiyatın üzerine "
                         u"asla yazılmaz."),
                      QStringLiteral("amend_hint"), this);
    hint->setStyleSheet(QStringLiteral("color:#97A2B0;font-size:12px;"));
    column->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(cancelText(), this);
    cancel->setObjectName(QStringLiteral("amend_cancel"));
    // No result is passed on cancel, and collect() turns anything but a string into an empty
    // answer.
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    buttons->addWidget(cancel);
    auto *review = new QPushButton(tx(u"مراجعة", u"Review", u"İncele"), this);
    review->setObjectName(QStringLiteral("amend_review"));
    connect(review, &QPushButton::clicked, this, [this] {
        if (InputRule::refuseSave(this))
            return;
        // The body travels as text, because the modal's result is a QVariant and collect()
        // recognises a submitted form by its string type. When _submit() refuses, the form stays
        // open with what was entered.
        if (const std::optional<nlohmann::ordered_json> body = _submit())
            ModalLayer::close(this, QString::fromStdString(body->dump()));
    });
    buttons->addWidget(review);
    column->addLayout(buttons);
    // The public price isn't connected, since neither the total nor a range check depends on it.
    // The connections come after the total label and both error lines exist, because refresh()
    // touches all three.
    for (MyTextField *field : {_packs, _strips, _pills, _cost})
        connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The start values were set before the connections, so the first total and verdicts need this
    // explicit call.
    refresh();

    // The product's pricing for the live suggestion, once, while the form is shown.
    if (!line_.productId.isEmpty() && !line_.organizationId.isEmpty()) {
        // The values go in as parameters, so that they live in the coroutine's frame: captures would
        // stay in the lambda, which is gone once this constructor returns.
        const auto load = [](QPointer<_AmendLineForm> self, QString org, QString product) -> QCoro::Task<void> {
            // Used when the registry holds no service. Being static, it outlives the suspended
            // coroutine, so the pointer chosen below stays valid across the wait.
            static PurchasingItemsService fallback;
            PurchasingItemsService *purchasing =
                Registry::hasInstance() && Registry::instance().isRegistered<PurchasingItemsService>()
                    ? &Registry::instance().get<PurchasingItemsService>()
                    : &fallback;
            const std::optional<OrganizationProduct> context = co_await purchasing->sellPriceSuggestionContextFor(org, product);
            // The form can be closed while the query runs; the guarded pointer is then null and
            // the answer is dropped.
            if (self && context)
                self->setSuggestionContext(context);
        };
        startDetached(load(QPointer<_AmendLineForm>(this), line_.organizationId, line_.productId), this);
    }
}

// The start text is set here, before the constructor connects the change signal, so filling a
// field doesn't call refresh() on a half-built form.
MyTextField *_AmendLineForm::numberField(const QString &name, const QString &caption, const QString &start)
{
    MyTextField::Args args;
    args.hintText = caption;
    args.keyboardType = TextKeyboard::decimal;
    auto *field = new MyTextField(args, this);
    field->setObjectName(name);
    field->setText(start);
    return field;
}

// Replaces the current suggestion with one for the given product, or just removes it when there is
// no context.
void _AmendLineForm::setSuggestionContext(std::optional<OrganizationProduct> context)
{
    _suggestionContext = std::move(context);
    delete suggestion_;
    // Cleared before the early return, so that the member never points at the deleted widget.
    suggestion_ = nullptr;
    if (!_suggestionContext)
        return;
    // Unlike _parse(), this keeps "no cost" apart from a cost of zero: an empty field gives no
    // value, while "0" gives 0.
    const LiveCostPriceSuggestion::CostParser parse = [](const QString &value) -> std::optional<double> {
        QString t = value.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    };
    // The callback is held by another widget, so it watches the price field through a guarded
    // pointer instead of relying on the order in which the two are destroyed.
    QPointer<MyTextField> sell = _sell;
    suggestion_ = new LiveCostPriceSuggestion(*_suggestionContext, _cost, parse, [sell](double price) {
        // Written in the same form as the start value: a price of 12.50 appears as "12.5", and a
        // price of 0 empties the field.
        if (sell)
            sell->setText(_decimal(price));
    }, suggestionHost_);
    suggestionHost_->layout()->addWidget(suggestion_);
}

// The corrected count in boxes, with strips and pills as fractions of one. With 10 strips and 100
// pills per box, 2 boxes, 3 strips and 5 pills give 2 + 0.3 + 0.05 = 2.35. More strips than a box
// holds are fine: 15 of them add 1.5. The ratio tests also prevent a division by zero.
double _AmendLineForm::_countedTotal() const
{
    double total = _parse(_packs->text());
    if (ratios_.stripsPerBox > 0)
        total += _parse(_strips->text()) / ratios_.stripsPerBox;
    if (ratios_.pillsPerBox > 0)
        total += _parse(_pills->text()) / ratios_.pillsPerBox;
    return total;
}

// The corrected total is judged together with the system quantity at count time, not alone, so the
// same entry can get a different verdict on another line.
bool _AmendLineForm::_quantityFitsLedger() const
{
    return StocktakingMath::differenceFitsLedger(_countedTotal(), line_.productsCount);
}

// An empty cost is checked as 0 here, although _submit() sends it as absent.
bool _AmendLineForm::_costFitsLedger() const { return StocktakingMath::costFitsLedger(_parse(_cost->text())); }

void _AmendLineForm::refresh()
{
    total_->setText(_formatQty(_countedTotal()));
    quantityError_->refresh();
    costError_->refresh();
}

// Turns the fields into the request body, or gives no value, which keeps the form open. The checks
// run again here rather than relying on what the error lines last showed.
std::optional<nlohmann::ordered_json> _AmendLineForm::_submit()
{
    const double total = _countedTotal();
    // The sum is judged, not the single fields: 1 box and -15 strips at 10 per box give 1 - 1.5 =
    // -0.5, which is refused.
    if (total < 0) {
        const QString message = tx(u"الكمية المصحَّحة لا يمكن أن تكون سالبة.", u"The corrected quantity cannot be negative.",
                                   u"Düzeltilmiş miktar negatif olamaz.");
        startDetached(AppSnackBar::info(message, std::nullopt, this), window());
        return std::nullopt;
    }
    // No message is raised here, because the error lines under the fields carry the reason.
    if (!_quantityFitsLedger() || !_costFitsLedger())
        return std::nullopt;
    // Separates an empty price, which means keep the stored one, from a typed "0", which is sent
    // as 0.
    const auto optionalPrice = [](const MyTextField *field) {
        return field->text().trimmed().isEmpty() ? std::nullopt : std::optional<double>(_parse(field->text()));
    };
    // The total goes along with the counts it was made from. For a product with strips, an empty
    // strips field is passed as 0; for one without, the argument has no value, so "none counted"
    // and "not applicable" stay distinct. The same holds for pills.
    return StocktakingLineAmendmentApi::body(
        total, _parse(_packs->text()),
        ratios_.stripsPerBox > 0 ? std::optional<double>(_parse(_strips->text())) : std::nullopt,
        ratios_.pillsPerBox > 0 ? std::optional<double>(_parse(_pills->text())) : std::nullopt, optionalPrice(_cost),
        optionalPrice(_sell));
}

// Shows the previewed effect and closes with true or false. The sheet calculates no quantities;
// its figures come from the preview it was given.
_AmendConfirmSheet::_AmendConfirmSheet(StocktakingLineAmendmentPreview preview, QWidget *parent)
    : QWidget(parent), preview_(std::move(preview))
{
    setObjectName(QStringLiteral("amend_confirm_sheet"));
    auto *column = new QVBoxLayout(this);
    auto *title = text(tx(u"تأكيد التصحيح", u"Confirm the correction", u"Düzeltmeyi onayla"),
                       QStringLiteral("amend_confirm_title"), this, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    if (!preview_.productName.trimmed().isEmpty()) {
        auto *name = text(preview_.productName, QStringLiteral("amend_confirm_product"), this);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color:#0277BF;"));
        column->addWidget(name);
    }
    const auto fmt = &_AmendLineForm::_formatQty;
    column->addWidget(_ReadOnlyRow(tx(u"المجرود حالياً", u"Counted (current)", u"Sayılan (mevcut)"), fmt(preview_.countedOld),
                                   false, QStringLiteral("amend_confirm_old"), this));
    column->addWidget(_ReadOnlyRow(tx(u"الجرد المصحَّح", u"Corrected count", u"Düzeltilmiş sayım"), fmt(preview_.countedNew),
                                   false, QStringLiteral("amend_confirm_new"), this));
    column->addWidget(divider(this));
    column->addWidget(_ReadOnlyRow(tx(u"الرصيد الآن", u"On hand now", u"Şu anki stok"), fmt(preview_.onHandBefore), false,
                                   QStringLiteral("amend_confirm_before"), this));
    column->addWidget(_ReadOnlyRow(tx(u"الرصيد بعد التصحيح", u"On hand after the correction", u"Düzeltmeden sonraki stok"),
                                   fmt(preview_.onHandAfter), true, QStringLiteral("amend_confirm_after"), this));
    if (preview_.movesNoStock()) {
        auto *note = text(tx(u"هذا التصحيح لا يغيّر أي كمية — يعدّل تفاصيل الصنف فقط.",
                             u"This correction changes no quantity — only the item's details.",
                             u"Bu düzeltme hiçbir miktarı değiştirmiyor — yalnızca ürün ayrıntılarını."),
                          QStringLiteral("amend_no_stock_note"), this);
        note->setStyleSheet(QStringLiteral("color:#97A2B0;"));
        column->addWidget(note);
    }
    if (preview_.openCountingLines > 0) {
        const QString n = QString::number(preview_.openCountingLines);
        const QString names = preview_.openCountingSessions.join(QStringLiteral("، "));
        QString line;
        // The sentence is assembled per language because the number opens it in English but stands
        // inside it in Turkish and Arabic. Arabic is the default branch.
        switch (activeLanguage()) {
        case AppLanguage::English:
            line = n + QStringLiteral(" line(s) in stocktakings still being counted will be re-based: ") + names;
            break;
        case AppLanguage::Turkish:
            line = QStringLiteral("Hâlâ sayımı süren sayımlardaki ") + n + QStringLiteral(" satır yeniden hesaplanacak: ") + names;
            break;
        default:
            line = QStringLiteral("سيُعاد ضبط ") + n + QStringLiteral(" سطراً في جرد ما زال قيد العدّ: ") + names;
        }
        column->addWidget(text(line, QStringLiteral("amend_rebased"), this));
    }
    for (const StocktakingAmendmentWarning &warning : preview_.warnings) {
        auto *box = text(QStringLiteral("⚠ ") + warning.message, QStringLiteral("amend_warning"), this);
        box->setStyleSheet(QStringLiteral("background:rgba(247,85,85,0.08);color:#F75555;border-radius:8px;padding:8px;"));
        column->addWidget(box);
    }
    if (preview_.goesNegative()) {
        // The checkbox exists only when the correction would leave negative stock. Otherwise the
        // apply button is enabled from the start.
        auto *ack = new QCheckBox(tx(u"أفهم أن هذا يترك رصيد الصنف بالسالب، وأريد المتابعة.",
                                     u"I understand this leaves the item with negative stock, and I want to continue.",
                                     u"Bunun ürünü negatif stokta bırakacağını anlıyorum ve devam etmek istiyorum."),
                                  this);
        ack->setObjectName(QStringLiteral("amend_ack"));
        // The apply button is created further down. That is fine because the box can't be toggled
        // by the user before the constructor has returned.
        connect(ack, &QCheckBox::toggled, this, [this](bool on) {
            _acknowledged = on;
            apply_->setEnabled(!preview_.goesNegative() || _acknowledged);
        });
        column->addWidget(ack);
    }
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(cancelText(), this);
    cancel->setObjectName(QStringLiteral("amend_confirm_cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this, false); });
    buttons->addWidget(cancel);
    apply_ = new QPushButton(tx(u"تنفيذ التصحيح", u"Apply correction", u"Düzeltmeyi uygula"), this);
    apply_->setObjectName(QStringLiteral("amend_apply"));
    apply_->setEnabled(!preview_.goesNegative());
    connect(apply_, &QPushButton::clicked, this, [this] {
        // The condition is tested again on the click, so closing with true depends on the
        // acknowledgement itself and not merely on the button's enabled state.
        if (!preview_.goesNegative() || _acknowledged)
            ModalLayer::close(this, true);
    });
    buttons->addWidget(apply_);
    column->addLayout(buttons);
}

// Reads how many strips and pills a box of the product holds. A missing row or a failed query
// yields the default ratios instead of an error, so the form can still open.
QCoro::Task<_PackagingRatios> AmendStocktakingLineDialog::_packagingRatios(QString productId)
{
    try {
        const QString sql =
            QStringLiteral("SELECT product_strips_count, product_pills_count FROM products WHERE id = ? LIMIT 1");
        const QVariantList params{productId};
        const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
        if (!row)
            co_return _PackagingRatios{};
        const auto ratio = [&row](const char *key) {
            // Brings the stored value to either 0 or a whole number of at least 1: 10.9 becomes
            // 10, while null, 0.5 and -3 become 0. This is why the form only has to test for
            // greater than zero.
            const std::optional<double> v = RowValues::toOptionalDouble(row->value(QString::fromLatin1(key)));
            const double whole = v ? std::trunc(*v) : 0;
            return whole < 1 ? 0.0 : whole;
        };
        co_return _PackagingRatios{ratio("product_strips_count"), ratio("product_pills_count")};
    } catch (const std::exception &) {
    }
    co_return _PackagingRatios{};
}

// Runs the input step and returns the request body, or no value when the user cancels or the
// screen disappears first.
QCoro::Task<std::optional<nlohmann::ordered_json>> AmendStocktakingLineDialog::collect(QWidget *context,
                                                                                        StocktakingProductModel line)
{
    // The ratio query suspends this coroutine, and the screen may be destroyed in the meantime; a
    // raw pointer could not show that.
    QPointer<QWidget> screen(context);
    const _PackagingRatios ratios = co_await _packagingRatios(line.productId);
    if (!screen)
        co_return std::nullopt;
    // Created only after the screen was found alive, because it has no parent yet and an early
    // return would leave it without an owner. The line is moved from here, so its product id has
    // to be read before this point.
    auto *form = new _AmendLineForm(std::move(line), ratios);
    const QVariant result = co_await CustomAlertMixin::showAlert(screen.data(), form, 0.45);
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    // The ordered JSON type keeps the keys in the sequence the form wrote them.
    co_return nlohmann::ordered_json::parse(result.toString().toStdString());
}

QCoro::Task<void> AmendStocktakingLineDialog::_showBlocked(QWidget *context, QString message)
{
    const QString title = tx(u"لا يمكن تعديل هذا الجرد", u"This count cannot be amended", u"Bu sayım düzeltilemez");
    co_await showStocktakingBlockedDialog(context, title, message);
}

// Runs the confirmation step. A caller can treat false as "do not apply" whether the preview was
// blocked, the user cancelled or the sheet closed without an answer.
QCoro::Task<bool> AmendStocktakingLineDialog::confirm(QWidget *context, StocktakingLineAmendmentPreview preview)
{
    // Checked before the preview is moved into the sheet. A blocked correction offers no apply
    // button at all.
    if (preview.blocked) {
        const QString message = preview.blockMessage.value_or(QString());
        co_await _showBlocked(context, message);
        co_return false;
    }
    auto *sheet = new _AmendConfirmSheet(std::move(preview));
    const QVariant result = co_await CustomAlertMixin::showAlert(context, sheet, 0.42);
    // The type is tested first because a QVariant of another kind can also convert to true; only a
    // real bool from the sheet counts as consent.
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}
