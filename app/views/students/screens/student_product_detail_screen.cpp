/*
 * Builds the page of one product from its catalogue row: a header with picture and chips, a table
 * of general information and a section of active ingredients. The header and the table are filled
 * from the row map in the constructor, so they never wait. The ingredients section starts its own
 * request as it is built, shows a spinner, and puts cards or a short text in its place when the
 * answer arrives. Small helpers at the top give these parts the same label and card look.
 */
#include "views/students/screens/student_product_detail_screen.h"

#include "core/widgets/calendar_arrow.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/active_ingredients/active_ingredients_service.h"
#include "views/active_ingredients/screens/active_ingredient_details_screen.h"
#include "views/students/widgets/student_app_bar.h"
#include "views/students/widgets/student_product_parts.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Wrapping is on for every label made here, so a long name grows in height instead of widening the
// page. The parent may be null, as for the empty text in showIngredients(), when another widget
// takes the label over later.
QLabel *text(const QString &value, QWidget *parent, int px = 14, bool bold = false)
{
    auto *l = new QLabel(value, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A title above a bordered card holding its elements.
QWidget *section(const QString &title, const QString &name, QWidget *body, QWidget *parent)
{
    auto *wrap = new QWidget(parent);
    wrap->setObjectName(name);
    auto *column = new QVBoxLayout(wrap);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(text(title, wrap, 16, true));
    auto *card = new QFrame(wrap);
    card->setObjectName(name + QStringLiteral("_card"));
    // The id selector keeps the border on the card alone; a rule without it would also reach the
    // labels inside. For the name "student_general" it becomes "#student_general_card", so the
    // object name and this pattern must change together.
    card->setStyleSheet(QStringLiteral("#%1_card { border: 1px solid #E0E6EB; border-radius: 12px; }").arg(name));
    auto *inner = new QVBoxLayout(card);
    // The layout gives the body its parent, so a caller may create it without one, as the
    // constructor does with the information grid.
    inner->addWidget(body);
    column->addWidget(card);
    return wrap;
}

// A small label above a value.
QWidget *miniField(const QString &label, const QString &value, const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *l = text(label, w, 11);
    l->setStyleSheet(QStringLiteral("color: #78909C;"));
    column->addWidget(l);
    auto *v = text(value, w, 13, true);
    // The name goes on the value label, not on the wrapper, and repeats for each ingredient card.
    v->setObjectName(name);
    column->addWidget(v);
    return w;
}

// Keeps every ingredient card in the same shape: a missing value or one of spaces only becomes
// "-", and " 5 mg " becomes "5 mg".
QString orDash(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty() ? value->trimmed() : QStringLiteral("-");
}

} // namespace

// Trimming comes before the comparisons, so " _ " also counts as no value, while " Syrup " gives
// "Syrup". The comparison is case-sensitive, so "NULL" stays as text, and a number 0 is shown as
// "0".
std::optional<QString> StudentProductDetailScreen::rowValue(const QVariant &value)
{
    // QVariantMap::value() returns an invalid variant for an absent key, so a row without the
    // column is treated like one holding null.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString t = value.toString().trimmed();
    if (t.isEmpty() || t == QLatin1String("null") || t == QLatin1String("_"))
        return std::nullopt;
    return t;
}

_IngredientsSection::_IngredientsSection(QString productId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("student_ingredients"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    spinner_ = new CustomLoadingWidget(28, QColor(), this);
    spinner_->setObjectName(QStringLiteral("student_ingredients_loading"));
    column_->addWidget(spinner_, 0, Qt::AlignCenter);
    // A QCoro task starts running at once, so load() begins inside this constructor. column_ and
    // spinner_ must already exist by then, as showIngredients() uses both.
    startDetached(load(productId), this);
}

// The id is taken by value because the coroutine goes on after the constructor has returned; a
// reference to its argument would no longer be valid.
QCoro::Task<void> _IngredientsSection::load(QString productId)
{
    // The page can be closed before the service answers. The guarded pointer turns null then, and
    // the result is dropped.
    QPointer<_IngredientsSection> self(this);
    const QList<ActiveIngredient> ingredients = co_await ActiveIngredientsService::getForProduct(productId);
    if (self)
        self->showIngredients(ingredients);
}

// Meant to run once for each section, as load() does: it adds to the column without clearing it,
// so a second call would show the cards twice.
void _IngredientsSection::showIngredients(const QList<ActiveIngredient> &ingredients)
{
    // Hiding is enough, as a hidden widget takes no space in the layout.
    spinner_->hide();
    if (ingredients.isEmpty()) {
        auto *empty = text(tx(u"لا توجد مواد فعّالة مسجّلة لهذا الصنف.", u"No active ingredients recorded for this product.",
                              u"Bu ürün için kayıtlı etkin madde yok."),
                           nullptr, 13);
        empty->setObjectName(QStringLiteral("student_ingredients_empty"));
        column_->addWidget(new FirstSyncGate(empty, true, true, this));
        return;
    }
    for (const ActiveIngredient &ingredient : ingredients) {
        auto *body = new QWidget;
        auto *grid = new QGridLayout(body);
        grid->addWidget(ImageHelper::appSvgLabel(QStringLiteral("ntf_verified"), ColorsManager::brandBlue(), 20, body), 0, 0);
        auto *name = text(orDash(ingredient.name), body, 14, true);
        name->setObjectName(QStringLiteral("student_ingredient_name"));
        name->setStyleSheet(QStringLiteral("color: #0277BF;"));
        grid->addWidget(name, 0, 1);
        grid->addWidget(text(forwardChevron(layoutDirection()), body, 18), 0, 2);
        auto *fields = new QHBoxLayout;
        fields->addWidget(miniField(tx(u"القوة", u"power", u"güç"), orDash(ingredient.strength),
                                    QStringLiteral("student_ingredient_strength"), body));
        fields->addWidget(miniField(tx(u"الوحدة", u"Unit", u"Birim"), orDash(ingredient.unit),
                                    QStringLiteral("student_ingredient_unit"), body));
        // The fields start in column 1 and span two columns, so they line up under the name and
        // leave the icon's column free.
        grid->addLayout(fields, 1, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        body->setObjectName(QStringLiteral("student_ingredient_card"));
        // Asks the style to draw the sheet's box for this plain QWidget.
        body->setAttribute(Qt::WA_StyledBackground, true);
        body->setStyleSheet(QStringLiteral("#student_ingredient_card { border: 1px solid #E0E6EB; border-radius: 10px; }"));
        // The click handler runs long after the list has gone, so it captures an ingredient of its
        // own.
        const ActiveIngredient opened = ingredient;
        column_->addWidget(new AppTappable(body, [opened] { ActiveIngredientDetailsScreen::open(opened, true); }, {}, this));
    }
}

// The header title, the bar title and the name row all come from the same labels object, so they
// agree.
StudentProductDetailScreen::StudentProductDetailScreen(QVariantMap row, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentProductDetailScreen"));
    const StudentProductLabels labels(row);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new StudentAppBar(StudentAppBar::Args{true, {}, {}}, this);
    bar->setTitle(labels.title());
    outer->addWidget(bar);
    QVBoxLayout *column = studentScrollingColumn(this, outer, 760);
    // The widgets below are created with the scrolling body as parent, since their layout lives
    // there and not on the page itself.
    QWidget *content = column->parentWidget();

    // The header: picture, title and chips.
    auto *header = new QFrame(content);
    header->setObjectName(QStringLiteral("student_product_header"));
    header->setStyleSheet(QStringLiteral("#student_product_header { border: 1px solid #E0E6EB; border-radius: 14px; }"));
    auto *headerRow = new QHBoxLayout(header);
    std::optional<QString> image = labels.image();
    // A picture that is not a web reference is dropped here, and the image widget is then built
    // without one.
    if (image && !ImageHelper::isWebReference(*image))
        image.reset();
    headerRow->addWidget(new StudentProductImage(image, 64, header), 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout;
    auto *title = text(labels.title(), header, 17, true);
    title->setObjectName(QStringLiteral("student_product_title"));
    headerText->addWidget(title);
    const QList<StudentChipData> chips = labels.chips();
    if (!chips.isEmpty()) {
        auto *chipRow = new QWidget(header);
        chipRow->setObjectName(QStringLiteral("student_product_chips"));
        auto *flow = new QHBoxLayout(chipRow);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(6);
        for (const StudentChipData &chip : chips)
            flow->addWidget(new StudentMetaChip(chip.icon, chip.label, chipRow));
        // The stretch takes the spare width, so the chips keep their own size at the leading edge.
        flow->addStretch(1);
        headerText->addWidget(chipRow);
    }
    headerRow->addLayout(headerText, 1);
    column->addWidget(header);

    // General information: rows without a value take no space.
    auto *info = new QWidget;
    auto *grid = new QGridLayout(info);
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    // The key only forms the object name, such as "student_row_barcode". The title is the one
    // value that skips rowValue(), so the name row is present for every product.
    const struct {
        const char *key;
        QString label;
        std::optional<QString> value;
    } rows[] = {
        {"name", tx(u"الاسم", u"Name", u"Ad"), labels.title()},
        {"company", tx(u"شركة", u"Company", u"Şirket"), rowValue(row.value(QStringLiteral("company")))},
        {"dosage_form", tx(u"شكل الجرعة", u"Dosage Form", u"Farmasötik form"), rowValue(row.value(QStringLiteral("dosage_form_label")))},
        {"category", tx(u"التصنيف", u"Category", u"Kategori"), rowValue(row.value(QStringLiteral("category_label")))},
        {"barcode", tx(u"الباركود", u"Barcode", u"Barkod"), rowValue(row.value(QStringLiteral("bar_code")))},
        {"strips", tx(u"عدد الشرائط", u"Strips Count", u"Şerit sayısı"), rowValue(row.value(QStringLiteral("product_strips_count")))},
        {"pills", tx(u"عدد الحبوب", u"Pills Count", u"Tablet sayısı"), rowValue(row.value(QStringLiteral("product_pills_count")))},
        {"description", tx(u"الوصف", u"Description", u"Açıklama"), rowValue(row.value(QStringLiteral("description")))},
    };
    // Counts the rows shown, not the rows in the table. Without a company, the name takes grid row
    // 0 and the dosage form takes row 1, with no gap between them.
    int line = 0;
    for (const auto &r : rows) {
        if (!r.value)
            continue;
        auto *label = text(r.label, info, 13);
        label->setStyleSheet(QStringLiteral("color: #78909C;"));
        grid->addWidget(label, line, 0, Qt::AlignTop);
        auto *value = text(*r.value, info, 14);
        value->setObjectName(QStringLiteral("student_row_") + QString::fromLatin1(r.key));
        // Lets the user select a value, such as the barcode, and copy it.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, line, 1);
        ++line;
    }
    column->addWidget(section(tx(u"معلومات عامة", u"General information", u"Genel bilgiler"), QStringLiteral("student_general"),
                              info, content));
    // A missing or null id becomes an empty string; the section is still built and asks the
    // service with that.
    const QString productId = row.value(QStringLiteral("id")).isNull() ? QString() : row.value(QStringLiteral("id")).toString();
    column->addWidget(section(tx(u"المواد الفعّالة", u"Active ingredients", u"Etkin maddeler"),
                              QStringLiteral("student_active_ingredients"), new _IngredientsSection(productId), content));
    column->addStretch(1);
}
