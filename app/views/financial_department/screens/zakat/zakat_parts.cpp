/*
 * Builds the parts of a zakat page: cards, label and value rows, hints, notices, money boxes and
 * the sheet that asks for the paying wallet. Most parts lay out their children once in the
 * constructor and later change only text or colour through setters. A money box is put together
 * from outside: makeField creates the input, the box adopts it, and its help button opens
 * showHelp. The wallet sheet carries a small flow, in which a pick passes through choose, unlocks
 * the continue button, and that button closes the modal layer with the chosen id.
 */
#include "views/financial_department/screens/zakat/zakat_parts.h"

#include "core/forms/input_rule.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/icon_text.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/label_sides.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Works on a copy of the base font, so the family and other traits are kept and only pixel size
// and weight change.
QFont sized(const QFont &base, int px, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// The help dialog: only acknowledged.
QCoro::Task<void> showHelp(QWidget *context, QString title, QString text)
{
    ConfirmDialogArgs args;
    args.message = text;
    args.acknowledgeOnly = true;
    co_await AppConfirmDialog::show(context, ConfirmKind::info, title, args);
}

// Keeps the alpha, which QColor::name() drops by default. The notice's amber at 10 % becomes
// rgba(244, 162, 97, a) with a at about 0.1.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
} // namespace

// ---- card -------------------------------------------------------------------------------------------------

ZakatCard::ZakatCard(const std::optional<QString> &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("zakat_card"));
    // The selector names this object, so background and border stay on the card. A plain QFrame
    // rule would also reach the labels inside, since QLabel is a QFrame.
    setStyleSheet(QStringLiteral("#zakat_card { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(ColorsManager::white().name(), ColorsManager::grayLight300().name()));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 12, 14, 12);
    column_->setSpacing(8);
    // Without a title title_ stays null, so callers of titleLabel() must check it, and the first
    // added part stands at the top.
    if (title) {
        title_ = new WrappedLabel(*title, this);
        title_->setObjectName(QStringLiteral("card_title"));
        title_->setFont(sized(font(), 14, QFont::ExtraBold));
        column_->addWidget(title_);
    }
}

// Parts appear in the order they are added. The layout makes each one a child of the card, which
// then deletes it along with itself.
void ZakatCard::add(QWidget *part)
{
    column_->addWidget(part);
}

// ---- line -------------------------------------------------------------------------------------------------

ZakatLine::ZakatLine(const QString &label, const QString &value, bool emphasised, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new WrappedLabel(label, this);
    label_->setObjectName(QStringLiteral("line_label"));
    label_->setFont(sized(font(), emphasised ? 14 : 13, emphasised ? QFont::ExtraBold : QFont::Medium));
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("line_value"));
    value_->setFont(sized(font(), emphasised ? 15 : 13, emphasised ? QFont::ExtraBold : QFont::DemiBold));
    alignBySides(value_, Qt::AlignTrailing | Qt::AlignTop);
    // Only the label stretches, so a long one takes the free width while the value keeps its own.
    // Aligning both to the top keeps the value level with the label's first line when the label
    // wraps.
    row->addWidget(label_, 1, Qt::AlignTop);
    row->addWidget(value_, 0, Qt::AlignTop);
}

void ZakatLine::setLabel(const QString &label)
{
    label_->setText(label);
}

void ZakatLine::setValue(const QString &value)
{
    value_->setText(value);
}

QString ZakatLine::label() const
{
    return label_->text();
}

QString ZakatLine::value() const
{
    return value_->text();
}

// ---- hint -------------------------------------------------------------------------------------------------

ZakatHint::ZakatHint(const QString &text, std::optional<QColor> colour, QWidget *parent) : WrappedLabel(text, parent)
{
    setFont(sized(font(), 12, QFont::Normal));
    setColour(colour);
}

void ZakatHint::setColour(std::optional<QColor> colour)
{
    // the text colour of the palette: a style sheet of its own for each hint would be parsed and
    // applied to each one apart, which a screen of many hints pays for when it is first shown
    QPalette p = palette();
    // An empty colour goes back to the secondary grey; it does not keep the colour set before.
    p.setColor(QPalette::WindowText, colour.value_or(ColorsManager::grayLight500()));
    setPalette(p);
}

// ---- notice -----------------------------------------------------------------------------------------------

ZakatNotice::ZakatNotice(const QString &text, const QString &iconName, std::optional<QString> actionLabel, std::function<void()> action,
                         QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("zakat_notice"));
    // Fill and border share the same amber and differ only in opacity, 10 % against 30 %, so
    // changing amber() recolours the strip, its border and the icon together.
    QColor fill = amber();
    fill.setAlphaF(0.10);
    QColor border = amber();
    border.setAlphaF(0.30);
    setStyleSheet(QStringLiteral("#zakat_notice { background: %1; border: 1px solid %2; border-radius: 10px; }").arg(rgba(fill), rgba(border)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    IconText::Options iconOptions;
    iconOptions.iconColor = amber();
    auto *icon = new IconText({}, QString(), iconName, iconOptions, this);
    row->addWidget(icon, 0, Qt::AlignTop);
    text_ = new WrappedLabel(text, this);
    text_->setObjectName(QStringLiteral("notice_text"));
    text_->setFont(sized(font(), 12, QFont::Normal));
    row->addWidget(text_, 1);
    // The button depends on the action, not on its label: a label without an action adds no button
    // and actionButton() stays null, while an action without a label gets a button with empty
    // text.
    if (action) {
        action_ = new QPushButton(actionLabel.value_or(QString()), this);
        action_->setObjectName(QStringLiteral("notice_action"));
        action_->setFlat(true);
        action_->setCursor(Qt::PointingHandCursor);
        // The handler holds its own copy of the action, so whatever the action refers to must live
        // as long as the notice can be clicked.
        connect(action_, &QPushButton::clicked, this, [action] { action(); });
        row->addWidget(action_, 0, Qt::AlignVCenter);
    }
}

void ZakatNotice::setText(const QString &text)
{
    text_->setText(text);
}

QString ZakatNotice::text() const
{
    return text_->text();
}

// ---- money box --------------------------------------------------------------------------------------------

AppTextFormField *ZakatMoneyBox::makeField(const QString &key, std::function<void(const QString &)> onChanged, bool allowNegative,
                                           QWidget *parent)
{
    AppTextFormField::Options options;
    options.placeholder = QStringLiteral("0");
    options.onChanged = std::move(onChanged);
    options.inputFormatters << &ArabicDigitsInputFormatter::formatEditUpdate;
    auto *field = new AppTextFormField(options, parent);
    field->setObjectName(key);
    // An edit that brings in what an amount cannot hold is refused as a whole, with its reason.
    InputRule::attach(field, allowNegative ? InputKind::signedAmount : InputKind::amount);
    // This only advises on-screen keyboards which layout to offer; what may be entered is decided
    // by the rule attached above.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

ZakatMoneyBox::ZakatMoneyBox(const QString &label, AppTextFormField *field, std::optional<QString> help, const QString &helpKey,
                             QWidget *parent)
    : QWidget(parent), field_(field), labelText_(label), helpText_(std::move(help))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = new WrappedLabel(label, this);
    label_->setObjectName(QStringLiteral("box_label"));
    label_->setFont(sized(font(), 12, QFont::DemiBold));
    column->addWidget(label_);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // From here the box is the field's parent and deletes it when destroyed. A screen that wants
    // to keep the field for a later box must give it another parent before this one goes away.
    field_->setParent(this);
    row->addWidget(field_, 1);
    // The button is created only when a help text is given at construction, so helpButton() may be
    // null and setLabel cannot add one later.
    if (helpText_) {
        help_ = new QToolButton(this);
        help_->setObjectName(helpKey);
        help_->setText(QStringLiteral("ⓘ"));
        help_->setAutoRaise(true);
        help_->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(ZakatNotice::amber().name()));
        help_->setToolTip(label);
        // Label and help text are read from the members at the moment of the click, so the dialog
        // shows what the latest setLabel stored.
        connect(help_, &QToolButton::clicked, this,
                [this] { startDetached(showHelp(this, labelText_, helpText_.value_or(QString())), this); });
        row->addWidget(help_);
    }
    column->addLayout(row);
    // setParent hides a widget, even one that was visible before, so the field has to be shown
    // again explicitly.
    field_->show();
}

void ZakatMoneyBox::setLabel(const QString &label, std::optional<QString> help)
{
    labelText_ = label;
    label_->setText(label);
    // On a box without a help button the help argument is ignored. With one it replaces the old
    // text even when omitted, so a caller changing just the label must pass the help again or the
    // dialog opens with an empty message.
    if (help_) {
        help_->setToolTip(label);
        helpText_ = std::move(help);
    }
}

// ---- wallet sheet -----------------------------------------------------------------------------------------

ZakatWalletSheet::ZakatWalletSheet(QList<WalletOption> options, QWidget *parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("zakat_wallet_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString title = tx(u"من أين تدفع؟", u"Pay from where?", u"Nereden ödüyorsunuz?");
    column->addWidget(new QLabel(title, this));
    // Starts with no selection, and each pick is routed to choose, so a pick in the field and a
    // direct call to choose have the same effect.
    field_ = new WalletPickerField(
        options_, std::nullopt, [this](const WalletOption &option) { choose(option); }, title, QStringLiteral("اختر المحفظة"), this);
    field_->setObjectName(QStringLiteral("zakat_wallet_field"));
    column->addWidget(field_);
    continue_ = new QPushButton(tx(u"سجّل دفع الزكاة", u"Record the zakat payment", u"Zekat ödemesini kaydet"), this);
    continue_->setObjectName(QStringLiteral("zakat_wallet_continue"));
    continue_->setEnabled(false);
    // The handler checks chosen_ itself before reading the id, so closing with a wallet does not
    // rest on the button's disabled state alone.
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (chosen_)
            ModalLayer::close(this, chosen_->id);
    });
    column->addWidget(continue_);
}

void ZakatWalletSheet::choose(const WalletOption &option)
{
    // May run repeatedly before the sheet closes; the last choice wins. The field gets the same
    // options again together with the new selection, and the button stays enabled from the first
    // choice on, as nothing here clears chosen_.
    chosen_ = option;
    field_->setOptions(options_, option);
    continue_->setEnabled(true);
}
