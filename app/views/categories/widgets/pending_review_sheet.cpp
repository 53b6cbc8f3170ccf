/*
 * Shows a read-only sheet listing the field changes of a product edit that is still pending. The
 * static show function picks the sheet's look and passes a builder that constructs the widget from
 * copies of the edit and product name. The constructor does all the layout work once, turning JSON
 * keys into localized labels and JSON values into plain text through the two free functions.
 * Nothing refreshes afterwards, so a changed edit or language needs a new sheet.
 */
#include "views/categories/widgets/pending_review_sheet.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/app_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor kAmber = QColor::fromRgba(0xFFF4A261);
const QColor kMuted = QColor::fromRgba(0xFF97A2B0);

// Plain text format matters because product names and pending values are data: with Qt's automatic
// detection, a value such as "<b>x</b>" could render as markup. An invalid color leaves the
// label's default text color in place.
QLabel *textLabel(const QString &text, int px, int weight, QColor color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace

QString catalogFieldLabel(const QString &fieldName)
{
    // Columns run key, English, Turkish, Arabic, whereas tx takes Arabic, English, Turkish. A null
    // Turkish entry falls back to the Arabic text, so "dosage_form_id" passes its Arabic label
    // twice.
    struct Row {
        const char16_t *key, *en, *tr, *ar;
    };
    static const Row rows[] = {
        {u"name", u"Item Name", u"Ürün Adı", u"اسم الصنف"},
        {u"description", u"Description", u"Açıklama", u"الوصف"},
        {u"category_id", u"Item Group", u"Ürün Grubu", u"مجموعة الصنف"},
        {u"dosage_form_id", u"Dosage Form", nullptr, u"شكل الجرعة"},
        {u"product_strips_count", u"Strips Count", nullptr, u"عدد الشرائط"},
        {u"product_pills_count", u"Pills Count", nullptr, u"عدد الحبوب"},
        {u"bar_code", u"Barcode", u"Barkod", u"الباركود"},
        {u"qr_code", u"QR Code", u"QR Kodu", u"رمز QR"},
        {u"alternative_barcodes", u"Add alternative barcode", u"Alternatif barkod ekle", u"إضافة باركود بديل"},
    };
    for (const Row &row : rows) {
        if (fieldName == QStringView(row.key))
            return tx(row.ar, row.en, row.tr ? row.tr : row.ar);
    }
    // A key without a row is shown as it stands, so a new field still appears, only untranslated.
    return fieldName;
}

// Strings are unwrapped first because dump would put JSON quotes around them. Other values appear
// as compact JSON: 12 becomes "12", a null "null", and a list ["a","b"] keeps its brackets and
// quotes.
QString pendingFieldValueText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString PendingReviewSheet::titleText()
{
    const QString ar = QStringLiteral("عندك تعديل قيد المراجعة على هذا الصنف");
    // The Arabic text also fills the Turkish slot.
    return tx(ar, u"You have an edit under review on this product", ar);
}

QString PendingReviewSheet::noDetailsText()
{
    const QString ar = QStringLiteral("لا تفاصيل مسجّلة لهذا الطلب");
    return tx(ar, u"No details recorded for this request", ar);
}

QString PendingReviewSheet::noteText()
{
    const QString ar = QStringLiteral("بيانات الصنف مشتركة مع كل الصيدليات، فتعديلها بيتراجع قبل ما ينزل. بيوصلك الرد لما تتم المراجعة.");
    return tx(ar, u"Product details are shared with every pharmacy, so an edit is reviewed before it lands. You will hear the verdict.", ar);
}

PendingReviewSheet::PendingReviewSheet(QString productName, PendingProductEdit pendingEdit, QWidget *parent) : QWidget(parent)
{
    // Must be null or a JSON object: it.key() below throws for arrays and scalars. The reference
    // need only last through the constructor, since the labels hold their own strings.
    const nlohmann::ordered_json &fields = pendingEdit.values;
    setObjectName(QStringLiteral("pending_review_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *glass = textLabel(QStringLiteral("⌛"), 20, QFont::Normal, kAmber, this);
    glass->setWordWrap(false);
    heading->addWidget(glass, 0, Qt::AlignTop);
    auto *title = textLabel(titleText(), 15, QFont::Bold, kAmber, this);
    title->setObjectName(QStringLiteral("pending_review_title"));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto *name = textLabel(productName, 14, QFont::DemiBold, ColorsManager::blackLight900(), this);
    name->setObjectName(QStringLiteral("pending_review_name"));
    column->addWidget(name);

    // True for a JSON null as well as for an object without keys.
    if (fields.empty()) {
        auto *none = textLabel(noDetailsText(), 13, QFont::Normal, kMuted, this);
        none->setObjectName(QStringLiteral("pending_review_empty"));
        column->addWidget(none);
    } else {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 3);
        int row = 0;
        // ordered_json iterates in insertion order, so rows follow the order in which the edit's
        // keys were stored. The row counter places both labels and numbers their object names: the
        // first field gives pending_review_label_0 and pending_review_value_0.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QString field = QString::fromStdString(it.key());
            const nlohmann::ordered_json &value = it.value();
            auto *label = textLabel(catalogFieldLabel(field), 13, QFont::DemiBold, kMuted, this);
            label->setObjectName(QStringLiteral("pending_review_label_%1").arg(row));
            auto *text = textLabel(pendingFieldValueText(value), 13, QFont::Normal, ColorsManager::blackLight900(), this);
            text->setObjectName(QStringLiteral("pending_review_value_%1").arg(row));
            grid->addWidget(label, row, 0, Qt::AlignTop);
            grid->addWidget(text, row, 1, Qt::AlignTop);
            ++row;
        }
        column->addLayout(grid);
    }

    auto *note = new QWidget(this);
    note->setObjectName(QStringLiteral("pending_review_note"));
    // Lets a plain QWidget paint its style sheet background. The selector names this object so the
    // tint and radius do not cascade to the label inside.
    note->setAttribute(Qt::WA_StyledBackground);
    QColor fill = kAmber;
    fill.setAlphaF(0.10);
    note->setStyleSheet(QStringLiteral("#pending_review_note { background: rgba(%1,%2,%3,%4); border-radius: 10px; }")
                            .arg(fill.red()).arg(fill.green()).arg(fill.blue()).arg(fill.alphaF()));
    auto *noteColumn = new QVBoxLayout(note);
    noteColumn->setContentsMargins(10, 10, 10, 10);
    // The trailing underscore keeps the local from hiding the noteText() method called in its own
    // initializer.
    auto *noteText_ = textLabel(noteText(), 12, QFont::Normal, ColorsManager::blackLight900(), note);
    noteText_->setObjectName(QStringLiteral("pending_review_note_text"));
    noteColumn->addWidget(noteText_);
    column->addWidget(note);
}

QCoro::Task<void> PendingReviewSheet::show(QWidget *context, PendingProductEdit pendingEdit, QString productName)
{
    AppSheet::Options options;
    // Read once on opening, so a theme switch does not recolor a sheet already shown.
    options.backgroundColor = isDarkMode() ? QColor::fromRgba(0xFF181D25) : QColor(Qt::white);
    options.cornerRadius = 20;
    // Named: a temporary function object inside the awaited call is destroyed twice by GCC 12.
    const AppSheet::SheetBuilder builder = [pendingEdit, productName](bool) -> QWidget * {
        return new PendingReviewSheet(productName, pendingEdit);
    };
    co_await AppSheet::show(context, builder, options);
}
