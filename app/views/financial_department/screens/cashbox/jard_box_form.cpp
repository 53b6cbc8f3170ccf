/*
 * Lets the user type the counted amount of each wallet and hands the host a full snapshot after an
 * edit. JardBoxForm makes one line edit and one _BoxRow per box key and finds them again by that
 * key, so typed text survives when the host passes new parameters. The row listens to textChanged
 * to redraw its own badge, while the form listens to textEdited, which only user input fires, to
 * report. Texts the form sets itself are therefore reported by an explicit _emit(), put off to the
 * next turn of the event loop.
 */
#include "views/financial_department/screens/cashbox/jard_box_form.h"
#include "core/forms/input_rule.h"

#include "views/financial_department/screens/cashbox/cashbox_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// The form creates the field and passes it in ready filled; the row adds the labels around it and
// watches its focus and text.
_BoxRow::_BoxRow(CashboxBox box, QLineEdit *field, bool showExpected, std::optional<double> prefill,
                 std::optional<QString> prefillLabel, QWidget *parent)
    : QWidget(parent), box_(std::move(box)), field_(field), showExpected_(showExpected), prefill_(prefill),
      prefillLabel_(std::move(prefillLabel))
{
    setObjectName(QStringLiteral("jard_row_") + box_.key());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("jard_row_title"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    column->addWidget(title_);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("jard_row_subtitle"));
    column->addWidget(subtitle_);
    auto *fieldRow = new QHBoxLayout;
    // As a Qt child the field is now destroyed with the row. The form keeps a raw pointer to it,
    // so it must drop that entry whenever it deletes the row.
    field_->setParent(this);
    fieldRow->addWidget(field_, 1);
    auto *suffix = new QLabel(CashboxTexts::kCurrencySign, this);
    fieldRow->addWidget(suffix);
    column->addLayout(fieldRow);
    auto *expectedRow = new QHBoxLayout;
    expected_ = new QLabel(this);
    expected_->setObjectName(QStringLiteral("jard_row_expected"));
    expectedRow->addWidget(expected_, 1);
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("jard_row_badge"));
    expectedRow->addWidget(badge_);
    column->addLayout(expectedRow);
    prefillLine_ = new QLabel(this);
    prefillLine_->setObjectName(QStringLiteral("jard_row_prefill"));
    column->addWidget(prefillLine_);
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, [this] { _onCtrl(); });
    render();
}

// The typed number is kept and only measured against the new figures: with 100 typed, an expected
// amount going from 100 to 120 changes the difference from 0 to -20.
void _BoxRow::setParameters(CashboxBox box, bool showExpected, std::optional<double> prefill, std::optional<QString> prefillLabel)
{
    box_ = std::move(box);
    showExpected_ = showExpected;
    prefill_ = prefill;
    prefillLabel_ = std::move(prefillLabel);
    render();
}

void _BoxRow::_onCtrl()
{
    const std::optional<double> now = JardBoxForm::parseAmount(field_->text());
    // Going from "5.0" to "5.00" alters the text but not the number, so the row is not drawn
    // again.
    if (now == _parsed)
        return;
    _parsed = now;
    render();
}

bool _BoxRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_ && event->type() == QEvent::FocusIn && !field_->text().isEmpty()) {
        // After the click that gave the focus has placed the cursor.
        QPointer<QLineEdit> field(field_);
        // The row as context cancels the call if it is destroyed first. The field is held weakly
        // and asked for its focus again, since focus may have moved on by then.
        QTimer::singleShot(0, this, [field] {
            if (field && field->hasFocus())
                field->selectAll();
        });
    }
    // The event is only observed, so the field still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void _BoxRow::changeEvent(QEvent *event)
{
    // The expected label and the badge word are looked up in render(), so drawing again is enough
    // to change their language.
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void _BoxRow::render()
{
    ++renders_;
    title_->setText(box_.emoji + QLatin1Char(' ') + box_.label);
    const bool hasSubtitle = box_.subtitle && !box_.subtitle->isEmpty();
    subtitle_->setVisible(hasSubtitle);
    subtitle_->setText(hasSubtitle ? *box_.subtitle : QString());
    expected_->setVisible(showExpected_);
    // Hidden first, so a badge from the previous drawing cannot remain when the amount is absent
    // or matches.
    badge_->setVisible(false);
    if (showExpected_) {
        expected_->setText(CashboxTexts::expectedLabel() + QStringLiteral(": ") + CurrencyHelper::formatAmount(box_.expected));
        if (_parsed) {
            // Counted minus expected: 110 against 100 gives 10, which is shown signed with the
            // "over" word. 95 gives -5 and shows the signed amount alone.
            const double difference = *_parsed - box_.expected;
            const int state = CashboxLook::state(difference);
            if (state != 0) {
                QString text = CashboxLook::signedAmount(difference);
                if (state > 0)
                    text += QStringLiteral(" · ") + CashboxTexts::over();
                const QColor c = CashboxLook::color(difference);
                badge_->setText(text);
                badge_->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:2px 6px;")
                                          .arg(CashboxLook::colorCss(c), CashboxLook::colorCss(c, 0.12)));
                badge_->setVisible(true);
            }
        }
    }
    // The prefill line needs both an amount and a label, and gives way to the expected line when
    // that is shown.
    const bool prefillShown = !showExpected_ && prefill_ && prefillLabel_;
    prefillLine_->setVisible(prefillShown);
    if (prefillShown)
        prefillLine_->setText(*prefillLabel_ + QStringLiteral(": ") + CurrencyHelper::formatAmount(*prefill_));
}

JardBoxForm::JardBoxForm(QList<CashboxBox> boxes, bool showExpected, OnChanged onChanged, std::optional<CashboxAmounts> prefill,
                         std::optional<QString> prefillLabel, QWidget *parent)
    : QWidget(parent), boxes_(std::move(boxes)), showExpected_(showExpected), onChanged_(std::move(onChanged)),
      prefill_(std::move(prefill)), prefillLabel_(std::move(prefillLabel))
{
    setObjectName(QStringLiteral("JardBoxForm"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    for (const CashboxBox &box : boxes_) {
        const QString key = box.key();
        // Two boxes with the same key share one field and row, those of the first.
        if (_controllers.contains(key))
            continue;
        QLineEdit *field = makeField(box);
        // Read back from the field, because setParameters() later compares this with the field's
        // text to tell whether the user changed it.
        _seeded.insert(key, field->text());
        rows_.insert(key, new _BoxRow(box, field, showExpected_, prefillOf(key), prefillLabel_, this));
    }
    relayout();
    if (_hasAnyPrefill()) {
        // Waits for the event loop so the host is not called back while it is still constructing
        // the form.
        QTimer::singleShot(0, this, [this] { _emit(); });
    }
}

std::optional<double> JardBoxForm::parseAmount(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A decimal comma reads as the point while it is typed, as the save reads it: the difference and
    // the reason a shortage needs follow the figure meant. A text the field refuses ("1,000") reads as none.
    if (t.contains(QLatin1Char(','))) {
        if (InputRule::refusal(InputKind::amount, t))
            return std::nullopt;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString JardBoxForm::twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

std::optional<double> JardBoxForm::prefillOf(const QString &key) const
{
    // An absent key is kept apart from a prefill of 0, which is a real amount and fills the field
    // with "0.00".
    if (!prefill_ || !prefill_->contains(key))
        return std::nullopt;
    return prefill_->value(key);
}

// A prefill wins over the expected amount: with 40 prefilled and 50 expected the field starts at
// "40.00". With neither to show it starts empty.
QString JardBoxForm::_initialFor(const CashboxBox &box) const
{
    if (const std::optional<double> p = prefillOf(box.key()))
        return twoDecimals(*p);
    if (showExpected_)
        return twoDecimals(box.expected);
    return QString();
}

bool JardBoxForm::_hasAnyPrefill() const
{
    if (prefill_ && !prefill_->isEmpty())
        return true;
    // Shown expected amounts count too, because they fill the fields and the host has to hear of
    // them.
    return showExpected_;
}

QLineEdit *JardBoxForm::makeField(const CashboxBox &box)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("jard_field_") + box.key());
    // Only digits and the decimal point get in, typed or pasted; anything else is refused with its reason.
    InputRule::attach(field, InputKind::amount);
    InputRule::limitDecimals(field, InputRule::moneyDecimals);
    field->setPlaceholderText(QStringLiteral("0.00"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QFont f = field->font();
    f.setBold(true);
    f.setPixelSize(18);
    field->setFont(f);
    field->setText(_initialFor(box));
    _controllers.insert(box.key(), field);
    connect(field, &QLineEdit::textEdited, this, [this] { _emit(); });
    return field;
}

void JardBoxForm::relayout()
{
    // takeAt() hands over the layout item only; deleting it leaves the row widget alive, ready to
    // be added again in the order of boxes_.
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    for (const CashboxBox &box : boxes_)
        if (_BoxRow *row = rows_.value(box.key()))
            if (layout_->indexOf(row) < 0)
                layout_->addWidget(row);
}

CashboxAmounts JardBoxForm::_snapshot() const
{
    CashboxAmounts snapshot;
    for (const CashboxBox &box : boxes_) {
        const QLineEdit *field = _controllers.value(box.key());
        snapshot.insert(box.key(), field ? parseAmount(field->text()).value_or(0) : 0);
    }
    return snapshot;
}

void JardBoxForm::_emit()
{
    if (onChanged_)
        onChanged_(_snapshot());
}

void JardBoxForm::setParameters(QList<CashboxBox> boxes, bool showExpected, std::optional<CashboxAmounts> prefill,
                                std::optional<QString> prefillLabel)
{
    // The members are replaced first because makeField(), prefillOf() and _hasAnyPrefill() below
    // read them.
    boxes_ = std::move(boxes);
    showExpected_ = showExpected;
    prefill_ = std::move(prefill);
    prefillLabel_ = std::move(prefillLabel);
    QSet<QString> keys;
    for (const CashboxBox &box : boxes_)
        keys.insert(box.key());
    // Removal: a box that is gone loses its field.
    for (const QString &key : _controllers.keys()) {
        if (keys.contains(key))
            continue;
        // keys() returned a separate list, so removing entries does not disturb the loop.
        _controllers.remove(key);
        _seeded.remove(key);
        // The host may call in from onChanged_, while a field of this very row is still emitting
        // its signal, so the row is deleted later rather than at once.
        if (_BoxRow *row = rows_.take(key))
            row->deleteLater();
    }
    // Addition, and the rows' new parameters.
    bool added = false;
    QHash<QString, QString> planned;
    for (const CashboxBox &box : boxes_) {
        const QString key = box.key();
        if (!_controllers.contains(key)) {
            QLineEdit *field = makeField(box);
            _seeded.insert(key, field->text());
            rows_.insert(key, new _BoxRow(box, field, showExpected_, prefillOf(key), prefillLabel_, this));
            added = true;
            continue;
        }
        rows_.value(key)->setParameters(box, showExpected_, prefillOf(key), prefillLabel_);
        // Seeded expected amounts follow the new figures while the user has not changed them.
        if (!showExpected_ || prefillOf(key))
            continue;
        const QString text = twoDecimals(box.expected);
        // No seed to compare, or the same figure as before, means there is nothing to replace.
        if (!_seeded.contains(key) || _seeded.value(key) == text)
            continue;
        // With a seed of "100.00" and 120 now expected, a field still reading "100.00" is planned
        // for "120.00". A typed "90" stays, and so does "100", since the texts are compared and
        // not the numbers.
        if (_controllers.value(key)->text().trimmed() != _seeded.value(key))
            continue;
        planned.insert(key, text);
    }
    relayout();
    if (planned.isEmpty() && !(added && _hasAnyPrefill()))
        return;
    QTimer::singleShot(0, this, [this, planned] {
        for (auto it = planned.constBegin(); it != planned.constEnd(); ++it) {
            QLineEdit *field = _controllers.value(it.key());
            // A box removed between planning and this turn has no field any more.
            if (!field)
                continue;
            // setText() fires textChanged, so the row updates its badge, but not textEdited; the
            // host gets one snapshot after the loop instead of one per field.
            field->setText(it.value());
            // The new text becomes the seed; otherwise the field would look edited by the user at
            // the next change and stop following.
            _seeded.insert(it.key(), it.value());
        }
        _emit();
    });
}
