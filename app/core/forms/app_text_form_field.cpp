/*
 * Two text inputs for forms. The single-line one leaves Enter to a FormFocusField and sends each
 * user edit through the formatters before it reports the change. The multi-line one handles Enter
 * itself and sets its own fixed height: text, font, show and layout changes lead to fitHeight,
 * which counts wrapped lines, stores the clamped count in shownLines_ and takes the pixel height
 * from sizeHint. The line range has to be in order before that count, so the constructor ends with
 * setLineRange.
 */
#include "core/forms/app_text_form_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

AppTextFormField::AppTextFormField(Options options, QWidget *parent) : QLineEdit(parent), options_(std::move(options))
{
    setReadOnly(false);
    setEchoMode(QLineEdit::Normal);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setEnabled(options_.enabled);
    if (options_.maxLength > 0)
        setMaxLength(options_.maxLength);
    setPlaceholderText(options_.placeholder);
    // A submit handler takes over what Enter does, so the field advances by itself only without
    // one; a newline action also turns this off. The last field still gives up the focus.
    const bool advance = !options_.onFieldSubmitted
                         && (!options_.inputAction || *options_.inputAction == FormFocusAction::next
                             || *options_.inputAction == FormFocusAction::done);
    focus_ = new FormFocusField(this, options_.enabled, options_.onFieldSubmitted, advance);
    connect(this, &QLineEdit::textEdited, this, &AppTextFormField::applyFormatters);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!formatting_)
            lastValue_ = TextEditValue::collapsed(text, cursorPosition());
    });
}

FormFocusAction AppTextFormField::resolvedAction() const
{
    return options_.inputAction.value_or(focus_->action());
}

std::optional<QString> AppTextFormField::validate()
{
    error_ = options_.validator ? options_.validator(text()) : std::nullopt;
    return error_;
}

void AppTextFormField::applyFormatters(const QString &edited)
{
    TextEditValue value = TextEditValue::collapsed(edited, cursorPosition());
    // Formatters run in list order: each gets the same old value, and the result of the one before
    // as its new value.
    for (const Formatter &format : options_.inputFormatters)
        value = format(lastValue_, value);
    // The text is written back only when a formatter changed it, as setText clears the undo
    // history and moves the cursor to the end. It does not emit textEdited, so the formatters do
    // not run again.
    if (value.text != edited) {
        formatting_ = true;
        setText(value.text);
        setCursorPosition(std::clamp(value.selectionEnd, 0, int(value.text.size())));
        formatting_ = false;
    }
    lastValue_ = value;
    if (options_.onChanged)
        options_.onChanged(value.text);
}

// ---------------------------------------------------------------------------------------------
// Multi-line


AppMultiLineTextFormField::AppMultiLineTextFormField(Options options, QWidget *parent)
    : QPlainTextEdit(parent), options_(std::move(options))
{
    setPlaceholderText(options_.placeholder);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyTextDirection();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &AppMultiLineTextFormField::fitHeight);
    if (options_.textDirection == Qt::LayoutDirectionAuto)
        connect(this, &QPlainTextEdit::textChanged, this, &AppMultiLineTextFormField::applyTextDirection);
    // A new width can change the wrapping without any change of text; this signal catches that
    // case.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &AppMultiLineTextFormField::fitHeight);
    setLineRange(options_.minLines, options_.maxLines);
}

void AppMultiLineTextFormField::applyTextDirection()
{
    if (!options_.textDirection)
        return;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(*options_.textDirection);
    // The plain text layout takes its alignment as it stands (a leading one is not mirrored), and one
    // for all paragraphs. With each paragraph in its own direction the text stands on the side its
    // first letters ask for, as a text box of automatic direction does; empty, on the widget's.
    Qt::LayoutDirection side = *options_.textDirection;
    if (side == Qt::LayoutDirectionAuto) {
        const QString text = toPlainText();
        side = text.trimmed().isEmpty() ? layoutDirection() : (text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    }
    option.setAlignment((side == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    // Setting the option lays the document out again, and in automatic mode this runs on each text
    // change, so an unchanged option is not set.
    if (option.textDirection() != document()->defaultTextOption().textDirection() ||
        option.alignment() != document()->defaultTextOption().alignment())
        document()->setDefaultTextOption(option);
}

void AppMultiLineTextFormField::setLineRange(int minLines, int maxLines)
{
    // Keeps the bounds valid for std::clamp, which needs low <= high: 0 and 0 become 1 and 1, 5
    // and 3 become 5 and 5.
    options_.minLines = std::max(1, minLines);
    options_.maxLines = std::max(options_.minLines, maxLines);
    fitHeight();
}

void AppMultiLineTextFormField::setText(const QString &text)
{
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void AppMultiLineTextFormField::fitHeight()
{
    // Wrapped lines of every paragraph, as laid out at the current width.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // With maxLines 4, paragraphs of 1, 3 and 1 wrapped lines make 5: four are shown and the
    // scroll bar is allowed.
    const int shown = std::clamp(lines, options_.minLines, options_.maxLines);
    setVerticalScrollBarPolicy(lines > options_.maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A new height can bring the layout signal back here; leaving when nothing differs ends that
    // loop. A new font changes the height with the same line count, so both are compared.
    if (shown == shownLines_ && height() == sizeHint().height())
        return;
    shownLines_ = shown;
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

QSize AppMultiLineTextFormField::sizeHint() const
{
    const int line = fontMetrics().lineSpacing();
    const QMargins m = contentsMargins();
    const int frame = int(document()->documentMargin() * 2);
    return {QPlainTextEdit::sizeHint().width(), shownLines_ * line + frame + m.top() + m.bottom()};
}

void AppMultiLineTextFormField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter goes to the editor whatever the action. Without a submit handler, plain Enter is
    // still swallowed.
    if (enter && options_.inputAction != FormFocusAction::newline && !(event->modifiers() & Qt::ShiftModifier)) {
        if (options_.onFieldSubmitted)
            options_.onFieldSubmitted(text());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AppMultiLineTextFormField::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    fitHeight();
    if (options_.autofocus) {
        // Cleared so that only the first show takes the focus, not each later one.
        options_.autofocus = false;
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

void AppMultiLineTextFormField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
    // The editor gives the text the widget's direction when the language changes it: the field's
    // own direction stands.
    if (event->type() == QEvent::LayoutDirectionChange)
        applyTextDirection();
}
