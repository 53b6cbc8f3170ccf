/*
 * Draws a form text field as a rounded box with its own fill and border, then lets the base line
 * edit paint the text over it. Every setting sits in args_: the setters change it there and run
 * _applyLook, which pushes the values to the line edit and rebuilds the icons at both ends. Typed
 * text passes the formatters handed to the base at construction and the validator that
 * _applyInputRule keeps in step with the input kind. Enter arrives in _submit, which calls the
 * owner's callback or moves the focus through the form. The border colour and the validation mark
 * are worked out from the current state whenever they are needed.
 */
#include "core/widgets/my_text_field.h"

#include "core/forms/form_focus_group.h"
#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/responsive.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {
AppTextFormField::Options optionsFor(const MyTextField::Args &args, std::function<void(const QString &)> submit)
{
    AppTextFormField::Options o;
    o.inputAction = args.textInputAction;
    o.inputFormatters = MyTextField::builtInFormatters(args);
    o.validator = args.validator;
    o.onChanged = args.onChanged;
    o.onFieldSubmitted = std::move(submit);
    // A hint function wins over the fixed hintText, even when it returns an empty string.
    o.placeholder = args.hint ? args.hint() : args.hintText;
    return o;
}

// Drawn at twice the size for sharp edges: the pixmap is 46 by 46 pixels with a ratio of 2, so the
// coordinates below run from 0 to 23.
QIcon markIcon(bool valid)
{
    QPixmap pm(23 * 2, 23 * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(valid ? argb(0xFF07BD74) : argb(0xFFF75555));
    p.drawEllipse(QRectF(1, 1, 21, 21));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (valid) {
        p.drawPolyline(QPolygonF({QPointF(6.5, 11.5), QPointF(10, 15), QPointF(16.5, 8)}));
    } else {
        p.drawLine(QPointF(8, 8), QPointF(15, 15));
        p.drawLine(QPointF(15, 8), QPointF(8, 15));
    }
    return QIcon(pm);
}

QIcon textIcon(const QString &text, const QColor &color, bool desktop)
{
    QFont f;
    setFontPixelSize(f, desktop ? 13 : 12);
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    // Measured with the font the painter uses below. The 8 extra units leave about 4 on each side
    // of the centred text: an advance of 30 gives w = 38 and a pixmap 76 by 48 pixels.
    const int w = fm.horizontalAdvance(text) + 8;
    QPixmap pm(w * 2, 24 * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, 0, w, 24), Qt::AlignCenter, text);
    return QIcon(pm);
}
}

// The base is built before args_ exists, so optionsFor reads the parameter, which is moved from
// afterwards. The submit lambda reads args_ and so must not run until construction is over.
MyTextField::MyTextField(Args args, QWidget *parent)
    : AppTextFormField(optionsFor(args, [this](const QString &t) { _submit(t); }), parent), args_(std::move(args))
{
    // Kept in hintText because _applyLook reads the placeholder from there.
    if (args_.hint)
        args_.hintText = args_.hint();
    setFrame(false);
    setMinimumHeight(48);
    focusField()->setEnabled(!args_.readOnly);
    connect(focusField(), &FormFocusField::actionChanged, this, [this] { update(); });
    _applyInputRule();
    _applyLook();
}

QList<AppTextFormField::Formatter> MyTextField::builtInFormatters(const Args &args)
{
    QList<Formatter> list;
    if (args.isDate) {
        list << &DateInputFormatter::formatEditUpdate;
    } else if (inputKindOf(args)) {
        // What the kind cannot hold is refused by the field's input rule, with its reason.
        list << &ArabicDigitsInputFormatter::formatEditUpdate;
    }
    // The caller's formatters are listed after the built-in one.
    list << args.inputFormatters;
    return list;
}

// The first match decides: a date has no kind, then an explicit inputKind, then the keyboard type.
// A date field with a phone keyboard gives none, while a decimal keyboard alone gives amount.
// Keyboards outside the four cases, or none set, leave the input without a rule.
std::optional<InputKind> MyTextField::inputKindOf(const Args &args)
{
    if (args.isDate)
        return std::nullopt;
    if (args.inputKind)
        return args.inputKind;
    switch (args.keyboardType.value_or(TextKeyboard::text)) {
    case TextKeyboard::number:
        return InputKind::count;
    case TextKeyboard::decimal:
        return InputKind::amount;
    case TextKeyboard::signedNumber:
        return InputKind::signedAmount;
    case TextKeyboard::phone:
        return InputKind::phone;
    default:
        return std::nullopt;
    }
}

void MyTextField::_applyInputRule()
{
    const std::optional<InputKind> kind = inputKindOf(args_);
    // The cast tells a rule set here from a validator of another type, which is left alone when
    // there is no kind.
    auto *current = qobject_cast<InputRuleValidator *>(const_cast<QValidator *>(validator()));
    if (!kind) {
        if (current) {
            setValidator(nullptr);
            current->deleteLater();
        }
        return;
    }
    // Keeping the validator for an unchanged kind also keeps its one connection; going on would
    // connect refusalShown again at each setArgs.
    if (current && current->kind() == *kind)
        return;
    if (current)
        current->deleteLater();
    InputRuleValidator *rule = InputRule::attach(this, *kind);
    connect(rule, &InputRuleValidator::refusalShown, this, [this](const QString &reason) {
        if (!reason.isEmpty())
            emit inputRefused(reason);
        // The border and a validation mark follow the refusal, once the key that brought it is handled.
        update();
        if (args_.showValidationIcon)
            QMetaObject::invokeMethod(this, [this] { _applyLook(); }, Qt::QueuedConnection);
    });
}

void MyTextField::setArgs(Args args)
{
    // Compared before the move below overwrites the old value.
    const bool readOnlyChanged = args.readOnly != args_.readOnly;
    args_ = std::move(args);
    if (readOnlyChanged)
        focusField()->setEnabled(!args_.readOnly);
    _applyInputRule();
    _applyLook();
}

void MyTextField::setValid(std::optional<bool> valid)
{
    args_.isValid = valid;
    _applyLook();
}

void MyTextField::setObscureText(bool obscure)
{
    args_.obscureText = obscure;
    _applyLook();
}

bool MyTextField::_isPasswordOrEmail() const
{
    return args_.isPassword || args_.keyboardType == TextKeyboard::email;
}

// The caller's action wins. Otherwise an unset maxLines counts as 1 and gives done in the last
// field and next elsewhere; maxLines of 3 gives newline, on which _submit moves no focus.
FormFocusAction MyTextField::_resolvedAction() const
{
    if (args_.textInputAction)
        return *args_.textInputAction;
    if (args_.maxLines.value_or(1) == 1)
        return focusField()->isLastField() ? FormFocusAction::done : FormFocusAction::next;
    return FormFocusAction::newline;
}

// Multiline needs a set maxLines other than 1, a newline action and a plain or unset keyboard
// type. So maxLines 4 alone gives multiline, with a done action it gives text, and with an email
// keyboard it stays email.
TextKeyboard MyTextField::_effectiveKeyboardType() const
{
    if (args_.isDate)
        return TextKeyboard::number;
    if (args_.maxLines && *args_.maxLines != 1 && _resolvedAction() == FormFocusAction::newline
        && (!args_.keyboardType || *args_.keyboardType == TextKeyboard::text))
        return TextKeyboard::multiline;
    return args_.keyboardType.value_or(TextKeyboard::text);
}

// One suffix at most, in this order: validation mark, text, icon. While the mark is asked for, an
// unset isValid counts as invalid, and a shown refusal turns even a valid field's mark into the
// cross.
MyTextField::SuffixKind MyTextField::suffixKind() const
{
    if (args_.showValidationIcon)
        return args_.isValid == true && InputRule::shownRefusal(this).isEmpty() ? SuffixKind::validValid
                                                                                : SuffixKind::validInvalid;
    // A text of blanks alone falls through to the icon.
    if (!args_.suffixText.trimmed().isEmpty())
        return SuffixKind::text;
    if (!args_.suffixIcon.isEmpty())
        return args_.isPassword ? SuffixKind::eye : SuffixKind::asset;
    return SuffixKind::none;
}

QString MyTextField::suffixAsset() const
{
    switch (suffixKind()) {
    case SuffixKind::eye:
        // The password icon follows the state: "eye" while the text is hidden, the caller's icon
        // while it is readable.
        return args_.obscureText ? QStringLiteral("eye") : args_.suffixIcon;
    case SuffixKind::asset:
        return args_.suffixIcon;
    default:
        return {};
    }
}

// An error or a shown refusal outranks everything. Green needs both the focus and a valid verdict;
// an invalid verdict by itself leaves the ordinary border.
QColor MyTextField::currentBorderColor() const
{
    if (hasError() || !InputRule::shownRefusal(this).isEmpty())
        return argb(0xFFF75555);
    if (hasFocus()) {
        if (args_.isValid == true)
            return argb(0xFF07BD74);
        return args_.borderColor.isValid() ? args_.borderColor : themed(0xFF1F252F, 0xFFF5F5F5);
    }
    return args_.borderColor.isValid() ? args_.borderColor : themed(0xFF1F252F, 0xFFF4F4F4);
}

void MyTextField::_applyLook()
{
    setReadOnly(args_.readOnly);
    setEchoMode(args_.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    setPlaceholderText(args_.hintText);
    QFont f = font();
    setFontPixelSize(f, 14);
    setFont(f);
    QPalette pal = palette();
    // The base paints after paintEvent has drawn the box, so an opaque base colour would cover the
    // fill.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, args_.textColor.isValid() ? args_.textColor : ColorsManager::grayLight400());
    pal.setColor(QPalette::PlaceholderText, themed(0xFF2E3640, 0xFFE0E0E0));
    pal.setColor(QPalette::Highlight, ColorsManager::brandBlue());
    // A palette that differs sends PaletteChange at once, and changeEvent may then run this whole
    // method before the next line. The actions are removed after this point, so those made by that
    // inner run go too instead of doubling.
    setPalette(pal);

    if (prefixAction_) {
        removeAction(prefixAction_);
        prefixAction_->deleteLater();
        prefixAction_ = nullptr;
    }
    if (suffixAction_) {
        removeAction(suffixAction_);
        // Deleted later, not here: onSuffixTap may call setObscureText, which arrives here while
        // this very action is still emitting triggered.
        suffixAction_->deleteLater();
        suffixAction_ = nullptr;
    }
    const int start = args_.prefixIcon.isEmpty() ? 16 : int(args_.prefixGap);
    setTextMargins(start, int(args_.topPadding.value_or(0)), 0, 4);
    if (!args_.prefixIcon.isEmpty()) {
        prefixAction_ = addAction(QIcon(ImageHelper::appSvgImage(args_.prefixIcon, args_.prefixIconColor.isValid()
                                                                     ? std::optional<QColor>(args_.prefixIconColor)
                                                                     : std::nullopt, 25, 25)),
                                  QLineEdit::LeadingPosition);
        prefixAction_->setObjectName(QStringLiteral("prefix"));
    }
    // The gray fallback serves the text suffix; an icon without a colour of its own is requested
    // with no colour.
    const QColor suffixColor = args_.suffixIconColor.isValid() ? args_.suffixIconColor : ColorsManager::grayLight400();
    switch (suffixKind()) {
    case SuffixKind::validValid:
    case SuffixKind::validInvalid:
        suffixAction_ = addAction(markIcon(suffixKind() == SuffixKind::validValid), QLineEdit::TrailingPosition);
        break;
    case SuffixKind::text:
        suffixAction_ = addAction(textIcon(args_.suffixText.trimmed(), suffixColor, Responsive::isDesktop(this)),
                                  QLineEdit::TrailingPosition);
        break;
    case SuffixKind::eye:
    case SuffixKind::asset:
        suffixAction_ = addAction(QIcon(ImageHelper::appSvgImage(suffixAsset(), args_.suffixIconColor.isValid()
                                                                     ? std::optional<QColor>(args_.suffixIconColor)
                                                                     : std::nullopt, 24, 24)),
                                  QLineEdit::TrailingPosition);
        // The connection goes with the action, so rebuilding leaves no second handler. The
        // callback is looked up at the tap, so a later setArgs takes effect.
        connect(suffixAction_, &QAction::triggered, this, [this] {
            if (args_.onSuffixTap)
                args_.onSuffixTap();
        });
        break;
    case SuffixKind::none:
        break;
    }
    if (suffixAction_)
        suffixAction_->setObjectName(QStringLiteral("suffix"));
    update();
}

// onSubmitted replaces all the rest, even in a read-only field. Without it, next and done take the
// same path: to nextFocusNode if set, else to the following field, and the form is submitted when
// that move fails.
void MyTextField::_submit(const QString &text)
{
    if (args_.onSubmitted) {
        args_.onSubmitted(text);
        return;
    }
    if (args_.readOnly)
        return;
    const FormFocusAction action = _resolvedAction();
    if (action != FormFocusAction::next && action != FormFocusAction::done)
        return;
    if (args_.nextFocusNode) {
        advanceFormFocus(this, args_.nextFocusNode);
        return;
    }
    if (!_moveFocus(true))
        submitFormFocus(this);
}

// False when there is no neighbour in that direction or the focus could not be moved; _submit
// relies on this to know when to submit.
bool MyTextField::_moveFocus(bool forward)
{
    QWidget *target = forward ? FormFocusGroup::root().nextAfter(this) : FormFocusGroup::root().previousBefore(this);
    return target && advanceFormFocus(this, target);
}

void MyTextField::_handleSelectAllOnFocus()
{
    if (!args_.selectAllOnFocus || args_.readOnly)
        return;
    QPointer<MyTextField> self(this);
    // Put off until the current event is handled, since a mouse press that brings the focus goes
    // on to place the cursor and would clear the selection. Focus and text are checked again
    // because both may have changed by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->hasFocus() && !self->text().isEmpty())
            self->setSelection(0, int(self->text().size()));
    });
}

void MyTextField::focusInEvent(QFocusEvent *e)
{
    AppTextFormField::focusInEvent(e);
    _handleSelectAllOnFocus();
    update();
}

void MyTextField::focusOutEvent(QFocusEvent *e)
{
    AppTextFormField::focusOutEvent(e);
    update();
}

void MyTextField::mousePressEvent(QMouseEvent *e)
{
    AppTextFormField::mousePressEvent(e);
    // Runs on the press, after the base has placed the cursor, and in a read-only field too.
    if (args_.onTap)
        args_.onTap();
}

void MyTextField::changeEvent(QEvent *e)
{
    AppTextFormField::changeEvent(e);
    // A fixed hintText stays as it is; a hint function is asked again for its text in the new
    // language.
    if (e->type() == QEvent::LanguageChange && args_.hint) {
        args_.hintText = args_.hint();
        _applyLook();
    }
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
        // re-read the theme's colours, once (the look sets the palette itself)
        static thread_local bool applying = false;
        if (!applying) {
            applying = true;
            _applyLook();
            applying = false;
        }
    }
}

void MyTextField::paintEvent(QPaintEvent *e)
{
    {
        // The inner block ends this painter before the base opens its own: two painters cannot be
        // active on one widget at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool thick = hasFocus() && args_.isValid == true && !hasError();
        const qreal w = thick ? 2 : 1.5;
        QPainterPath path;
        // The pen straddles the path, so the path is inset by half its width: 1 for the thick
        // border, 0.75 for the usual one. Without that the outer half of the stroke would be cut
        // off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 8, 8);
        p.fillPath(path, args_.fillColor.isValid() ? args_.fillColor : ColorsManager::white());
        p.setPen(QPen(currentBorderColor(), w));
        p.drawPath(path);
    }
    AppTextFormField::paintEvent(e);
}
