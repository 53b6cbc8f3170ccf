/*
 * Shows an invoice's discount, percent and tax inputs above its totals and leaves the arithmetic
 * to the owner. The owner passes a list of figures to setTotals(): the last goes to the grand
 * total row, the ones before it to a list that reuses its rows, so the grand total must come last.
 * Input travels the other way through the exposed line edits, and putText() writes texts back
 * without disturbing the field in use.
 */
#include "views/pos/widgets/invoice_status_section.h"

#include "core/forms/input_rule.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/quiet_updates.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// --- BuildRow ---

BuildRow::BuildRow(Quantities figure, QString currencySuffix, QWidget *parent) : QWidget(parent)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("build_row_label"));
    QFont f = label_->font();
    f.setPixelSize(14);
    label_->setFont(f);
    amount_ = new QLabel(this);
    amount_->setObjectName(QStringLiteral("build_row_amount"));
    line->addWidget(label_);
    line->addStretch(1);
    line->addWidget(amount_);
    // The first values go through setFigure() like later ones, so both are formatted alike.
    setFigure(figure, currencySuffix);
}

void BuildRow::setFigure(const Quantities &figure, const QString &currencySuffix)
{
    // Every render of the cart passes here: only what changed is set again.
    putLabel(label_, figure.label);
    restyle(label_, QStringLiteral("color: %1;").arg(ColorsManager::grayLight700().name()));
    putLabel(amount_, _formatAmount(figure.amount, currencySuffix));
}

// Rounds to two decimals first and then drops the sign of a zero: -0.004 becomes "-0.00" and is
// shown as "0.00", while -0.01 keeps its sign. With the suffix " TL ", 1234.5 reads "1234.50 TL".
QString BuildRow::_formatAmount(double value, const QString &currencySuffix)
{
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    const QString suffix = currencySuffix.trimmed();
    return suffix.isEmpty() ? text : text + QLatin1Char(' ') + suffix;
}

QString BuildRow::labelText() const { return label_->text(); }
QString BuildRow::amountText() const { return amount_->text(); }

// --- CustomQuantitiesList ---

CustomQuantitiesList::CustomQuantitiesList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("custom_quantities_list"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 0, 16, 0);
}

void CustomQuantitiesList::setFigures(const QList<Quantities> &figures, const QString &currencySuffix)
{
    // The last figure belongs to the grand total row. Five figures give four rows; an empty list
    // would give -1 and is raised to 0.
    const int shown = std::max<qsizetype>(0, figures.size() - 1);
    // The spacing is chosen on each call, so a switch between the desktop and the smaller layout
    // is taken up with the next figures.
    const int spacing = Responsive::isDesktop(this) ? 17 : 8;
    if (column_->spacing() != spacing)
        column_->setSpacing(spacing);
    // Surplus rows go from the end, so row i keeps showing figure i under the name totals_row_i.
    // Deleting a widget also takes it out of its layout.
    while (rows_.size() > shown)
        delete rows_.takeLast();
    for (int i = 0; i < shown; ++i) {
        if (i < rows_.size()) {
            // Rows already there are refilled in place; new widgets are made only when the list
            // grows.
            rows_[i]->setFigure(figures[i], currencySuffix);
            continue;
        }
        auto *row = new BuildRow(figures[i], currencySuffix, this);
        row->setObjectName(QStringLiteral("totals_row_%1").arg(i));
        column_->addWidget(row);
        rows_.append(row);
    }
}

// --- InvoiceStatusSection ---

InvoiceStatusSection::InvoiceStatusSection(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("invoice_status_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomDivider(std::nullopt, this));

    // The inner line edit is named after its field with _input added, so the two can be looked up
    // apart, as with pos_tax and pos_tax_input.
    const auto makeField = [this](const QString &name, const QString &hint, const QString &suffix, FormFocusAction action,
                                  QWidget *next, std::function<void(const QString &)> submitted = nullptr) {
        LabeledTextField::Args a;
        a.hint = hint;
        a.suffixText = suffix;
        a.keyboardType = TextKeyboard::decimal;
        a.textInputAction = action;
        a.nextFocusNode = next;
        a.onFieldSubmitted = std::move(submitted);
        auto *field = new LabeledTextField(a, this);
        field->setObjectName(name);
        field->field()->setObjectName(name + QStringLiteral("_input"));
        return field;
    };
    // Enter moves discount → percent (when shown) → tax, and ends editing in the tax field.
    tax_ = makeField(QStringLiteral("pos_tax"), QStringLiteral("0%"), {}, FormFocusAction::done, nullptr, [this](const QString &) {
        // tax_ is read through this when Enter is pressed, by which time the assignment around
        // this lambda has finished.
        tax_->field()->clearFocus();
    });
    // The fields are made in reverse focus order, since each needs the line edit that Enter moves
    // to. A target supplied in args_ takes precedence.
    percent_ = makeField(QStringLiteral("pos_discount_percent"), QStringLiteral("0%"), {}, FormFocusAction::next,
                         args_.discountPercentNext ? args_.discountPercentNext.data() : tax_->field());
    // With no target supplied and the percent hidden, Enter goes from the discount straight to the
    // tax, so focus is not sent to a hidden field.
    QWidget *afterDiscount = args_.discountNext ? args_.discountNext.data()
                             : args_.showDiscountPercent ? static_cast<QWidget *>(percent_->field()) : tax_->field();
    discount_ = makeField(QStringLiteral("pos_discount"), QStringLiteral("0.00"), args_.currencySuffix, FormFocusAction::next,
                          afterDiscount);
    // The discount is money: two decimals at most.
    InputRule::limitDecimals(discount_->field(), InputRule::moneyDecimals);
    // A hidden percent field still exists, because discountPercentField() and retranslate() use it
    // without a check.
    percent_->setVisible(args_.showDiscountPercent);

    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(16, 8, 16, 0);
    fields->setSpacing(16);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(discount_, 1);
    top->addWidget(percent_, 1);
    fields->addLayout(top);
    fields->addWidget(tax_);
    column->addLayout(fields);
    column->addSpacing(Responsive::isDesktop(this) ? 21 : 8);
    list_ = new CustomQuantitiesList(this);
    column->addWidget(list_);
    column->addWidget(new CustomDivider(20, this));
    auto *grand = new QHBoxLayout;
    grand->setContentsMargins(16, 0, 16, 0);
    grand_ = new BuildRow({}, args_.currencySuffix, this);
    grand_->setObjectName(QStringLiteral("totals_grand_total"));
    grand->addWidget(grand_);
    column->addLayout(grand);
    retranslate();
}

QLineEdit *InvoiceStatusSection::discountField() const { return discount_->field(); }
QLineEdit *InvoiceStatusSection::discountPercentField() const { return percent_->field(); }
QLineEdit *InvoiceStatusSection::taxField() const { return tax_->field(); }

// QLineEdit::setText() moves the cursor to the end and clears the undo history, which would hinder
// someone typing. A text refused because the field has focus is not kept for later; the caller has
// to offer it again.
void InvoiceStatusSection::putText(QLineEdit *field, const QString &text)
{
    if (field->text() != text && !field->hasFocus())
        field->setText(text);
}

// A single figure leaves the list empty and fills the grand total alone. An empty list removes the
// rows and sets the grand total to a default figure.
void InvoiceStatusSection::setTotals(const QList<Quantities> &totals, const QString &currencySuffix)
{
    args_.currencySuffix = currencySuffix;
    list_->setFigures(totals, currencySuffix);
    grand_->setFigure(totals.isEmpty() ? Quantities{} : totals.last(), currencySuffix);
}

void InvoiceStatusSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Covers the three field labels. The labels of the totals arrive as text inside the figures, so
// they change language with the next setTotals().
void InvoiceStatusSection::retranslate()
{
    discount_->labelWidget()->setText(tx(u"الخصم", u"Discount", u"İndirim"));
    percent_->labelWidget()->setText(tx(u"نسبة الخصم%", u"Discount %", u"İndirim %"));
    tax_->labelWidget()->setText(tx(u"الضريبة", u"Tax", u"Vergi"));
}
