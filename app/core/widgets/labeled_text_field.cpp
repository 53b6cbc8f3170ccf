/*
 * Stacks a label, an input and a message line, and remembers the last answer of the validator.
 * args_ holds the settings, and fieldArgs() turns them into the input's own, with closures that
 * report back to this widget. A typed change runs the caller's onChanged, then validate(), whose
 * answer is stored by the validator closure; refresh() then hands the input its new settings and
 * showMessage() updates the line. CustomShapeTextField only fills in its settings before the base
 * is built.
 */
#include "core/widgets/labeled_text_field.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/field_message_line.h"

#include <QLabel>
#include <QVBoxLayout>

LabeledTextField::LabeledTextField(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_ = new QLabel(args_.label, this);
    label_->setObjectName(QStringLiteral("labeled_field_label"));
    QFont lf = label_->font();
    setFontPixelSize(lf, args_.labelFontSize);
    if (args_.labelColor.isValid())
        lf.setWeight(QFont::DemiBold);
    label_->setFont(lf);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, args_.labelColor.isValid() ? args_.labelColor : ColorsManager::blackLight900());
    label_->setPalette(lp);
    label_->setWordWrap(args_.wrapLabel);
    // A wrapped label gets room for two lines at most; its height is taken from the font set
    // above.
    if (args_.wrapLabel)
        label_->setMaximumHeight(QFontMetrics(lf).lineSpacing() * 2);
    column->addWidget(label_);
    column->addSpacing(7);
    // fieldArgs() runs here before error_ exists, which works because it only creates the closures
    // and calls none of them.
    field_ = new MyTextField(fieldArgs(), this);
    field_->setObjectName(QStringLiteral("labeled_field_input"));
    column->addWidget(field_);
    error_ = new FieldMessageLine(this);
    error_->setObjectName(QStringLiteral("labeled_field_error"));
    error_->hide();
    column->addWidget(error_);
    // The line's room is its look's from the start: the first message takes no more.
    error_->wearErrorLook();
    // A message that stands is asked again whenever the value changes (also when it is set, not typed).
    connect(field_, &QLineEdit::textChanged, this, [this] {
        // Only a message that already stands is checked again here, so a value set by code in an
        // unchecked field brings up no error.
        if (lastMessage_)
            validate();
        else
            showMessage();
    });
    // A refused keystroke says why under the field for as long as the refusal stands.
    connect(field_, &MyTextField::inputRefused, this, [this] { showMessage(); });
}

// Called again on each refresh(). The closures capture this and read args_ when they run, so they
// see later changes to it.
MyTextField::Args LabeledTextField::fieldArgs()
{
    MyTextField::Args a;
    a.hintText = args_.isDate ? QStringLiteral("DD/MM/YYYY") : args_.hint;
    a.keyboardType = args_.isDate ? std::optional<TextKeyboard>(TextKeyboard::number) : args_.keyboardType;
    a.inputKind = args_.inputKind;
    a.textInputAction = args_.textInputAction;
    a.maxLines = args_.maxLines;
    a.isDate = args_.isDate;
    a.inputFormatters = args_.inputFormatters;
    a.validator = [this](const QString &text) -> std::optional<QString> {
        const std::optional<QString> answer = args_.validator ? args_.validator(text) : std::nullopt;
        // The answer is stored here and not in validate(), so a check run directly on the input,
        // as in setTexts(), is recorded too. Without a validator the content counts as valid.
        lastMessage_ = answer;
        isValid_ = !answer.has_value();
        return answer;
    };
    a.onChanged = [this](const QString &text) {
        // The caller hears of the new text first, so a validator that reads the caller's state
        // sees it already updated.
        if (args_.onChanged)
            args_.onChanged(text);
        interacted_ = true;
        validate();
    };
    a.onTap = args_.onTap;
    a.onSubmitted = args_.onFieldSubmitted;
    a.nextFocusNode = args_.nextFocusNode;
    a.readOnly = args_.isDate ? false : args_.readOnly;
    a.selectAllOnFocus = args_.selectAllOnFocus;
    a.isPassword = args_.isPassword;
    a.obscureText = args_.obscureText;
    a.onSuffixTap = args_.onSuffixIconTap;
    a.prefixIcon = args_.prefixIcon;
    a.suffixIcon = args_.suffixIcon;
    a.suffixIconColor = args_.suffixColor;
    a.suffixText = args_.suffixText;
    a.textColor = args_.textColor;
    a.fillColor = args_.fillColor;
    a.topPadding = args_.contentPaddingTop;
    // Without iconPadding the input keeps its own default gaps; with it, the gap before the text
    // is still 0 when there is no prefix icon.
    if (args_.iconPadding) {
        a.prefixGap = args_.prefixIcon.isEmpty() ? 0 : *args_.iconPadding;
        a.suffixEndPadding = *args_.iconPadding;
    }
    if (args_.plainBorder == true)
        a.borderColor = ColorsManager::grayScaleLight100();
    // isValid_ is an optional: this asks whether a check has run, not whether it passed. After a
    // failed check false is handed on, and before the first one neither setting is touched.
    if (args_.trackValidity && isValid_) {
        a.isValid = isValid_;
        a.showValidationIcon = args_.showValidationIcon;
    }
    return a;
}

std::optional<QString> LabeledTextField::validate()
{
    // A read-only field shows a value the user cannot change: there is nothing to check in it.
    const std::optional<QString> answer = args_.readOnly ? std::nullopt : field_->validate();
    // The validator is not run for a read-only field, so a message from an earlier check has to be
    // dropped here.
    if (args_.readOnly)
        lastMessage_.reset();
    // The input's settings carry the validity, so they are sent again after each check; this also
    // updates the message line.
    refresh();
    return answer;
}

void LabeledTextField::showMessage()
{
    const std::optional<QString> message = InputRule::messageOf(field_, lastMessage_);
    error_->setText(message.value_or(QString()));
    // A check without words (a required field of no message) marks the field, but takes no line.
    error_->setVisible(message && !message->isEmpty());
}

void LabeledTextField::setTexts(const QString &label, const QString &hint)
{
    // args_ is changed as well as the widgets, since the next refresh() builds the input's
    // settings from it and would bring the old hint back.
    args_.label = label;
    args_.hint = hint;
    label_->setText(label);
    // The field's own settings are kept (a password shown stays shown); only the hint changes.
    MyTextField::Args a = field_->args();
    a.hintText = args_.isDate ? QStringLiteral("DD/MM/YYYY") : hint;
    field_->setArgs(std::move(a));
    // The input is asked directly because validate() ends in refresh(), which would replace the
    // settings just kept.
    if (lastMessage_)
        field_->validate();
    showMessage();
}

void LabeledTextField::refresh()
{
    MyTextField::Args a = fieldArgs();
    field_->setArgs(std::move(a));
    showMessage();
}

// Static, as it runs before the base class is constructed. A validator or keyboard type given by
// the caller is kept, but the label's size and colour and the fill colour are overwritten.
CustomShapeTextField::Args CustomShapeTextField::shaped(Args args, const QString &requiredMessage)
{
    if (!args.validator)
        args.validator = [requiredMessage](const QString &text) -> std::optional<QString> {
            // Only an empty text fails: one made of spaces passes this check.
            if (text.isEmpty())
                return requiredMessage;
            return std::nullopt;
        };
    // Four lines or more give a multiline keyboard and, below, the top padding; three lines or no
    // maxLines give the plain text one.
    if (!args.keyboardType)
        args.keyboardType = args.maxLines.value_or(1) > 3 ? TextKeyboard::multiline : TextKeyboard::text;
    if (args.maxLines.value_or(1) > 3)
        args.contentPaddingTop = 16;
    args.labelFontSize = 14;
    args.labelColor = ColorsManager::blackLight900();
    args.fillColor = ColorsManager::lightGray50();
    return args;
}

CustomShapeTextField::CustomShapeTextField(Args args, QString requiredMessage, QWidget *parent)
    : LabeledTextField(shaped(std::move(args), requiredMessage), parent)
{
}
