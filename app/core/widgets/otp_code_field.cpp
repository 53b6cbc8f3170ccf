#include "core/widgets/otp_code_field.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/arabic_digits_input_formatter.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

namespace {
QString digitsOnly(const QString &text)
{
    QString out;
    for (QChar c : ArabicDigitsInputFormatter::convert(text))
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}
}

OtpCodeField::OtpCodeField(std::function<void(const QString &)> onChanged, int length, QWidget *parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->setDirection(QBoxLayout::LeftToRight);
    setLayoutDirection(Qt::LeftToRight);  // the boxes read left to right in every language
    row->addStretch();
    for (int i = 0; i < length; ++i) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("otp_box_%1").arg(i));
        b->setFixedSize(56, 64);
        b->setAlignment(Qt::AlignCenter);
        b->setContextMenuPolicy(Qt::NoContextMenu);
        b->setInputMethodHints(Qt::ImhDigitsOnly);
        b->installEventFilter(this);
        QFont f = b->font();
        setFontPixelSize(f, 22);
        f.setWeight(QFont::ExtraBold);
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:1px solid %2;border-radius:10px;color:%3;}"
                                        "QLineEdit:focus{border:2px solid %4;}")
                             .arg(ColorsManager::grayLight100().name(QColor::HexArgb),
                                  ColorsManager::grayLight300().name(QColor::HexArgb),
                                  ColorsManager::blackLight900().name(QColor::HexArgb),
                                  ColorsManager::brandBlue().name(QColor::HexArgb)));
        boxes_ << b;
        _prev << QString();
        row->addWidget(b);
    }
    row->addStretch();
}

QString OtpCodeField::_code() const
{
    return _prev.join(QString());
}

void OtpCodeField::_setBox(int i, const QString &digit)
{
    _prev[i] = digit;
    boxes_[i]->setText(digit);
    boxes_[i]->setCursorPosition(int(digit.size()));
}

void OtpCodeField::focusBox(int i)
{
    boxes_[i]->setFocus(Qt::OtherFocusReason);
    boxes_[i]->setCursorPosition(int(boxes_[i]->text().size()));
}

void OtpCodeField::dropFocus(int i)
{
    boxes_[i]->clearFocus();
}

void OtpCodeField::_onOtpChanged(int i, const QString &text)
{
    const int n = int(text.size());
    if (n == 0) {
        _setBox(i, QString());
        if (i > 0)
            focusBox(i - 1);
    } else if (n == 1 || (n == 2 && !_prev[i].isEmpty())) {
        QString digit = text;
        if (n == 2) {
            digit = QString(text.back());
            for (QChar c : text)
                if (QString(c) != _prev[i]) {
                    digit = QString(c);
                    break;
                }
        }
        _setBox(i, digit);
        if (i + 1 < length())
            focusBox(i + 1);
        else
            dropFocus(i);
    } else {
        _distribute(i, text);
    }
    if (onChanged_)
        onChanged_(_code());
}

void OtpCodeField::_distribute(int start, const QString &text)
{
    int box = start;
    for (int k = 0; k < text.size() && box < length(); ++k, ++box)
        _setBox(box, QString(text[k]));
    if (box < length())
        focusBox(box);
    else
        dropFocus(length() - 1);
}

bool OtpCodeField::eventFilter(QObject *watched, QEvent *event)
{
    const int i = boxes_.indexOf(qobject_cast<QLineEdit *>(watched));
    if (i < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        QLineEdit *b = boxes_[i];
        QTimer::singleShot(0, b, [b] { b->setCursorPosition(int(b->text().size())); });
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool isPaste = key->matches(QKeySequence::Paste);
    if (event->type() == QEvent::ShortcutOverride) {
        // keep Ctrl+V and friends for the box instead of application shortcuts
        if (isPaste || key->key() == Qt::Key_Backspace) {
            event->accept();
            return true;
        }
        return false;
    }
    if (isPaste) {
        const QString pasted = digitsOnly(QApplication::clipboard()->text());
        if (!pasted.isEmpty())
            _onOtpChanged(i, _prev[i] + pasted);
        return true;
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        _onOtpChanged(i, QString());
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Left
        || key->key() == Qt::Key_Right || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return
        || key->key() == Qt::Key_Enter)
        return false;
    const QString typed = digitsOnly(key->text());
    if (!typed.isEmpty())
        _onOtpChanged(i, _prev[i] + typed);
    return true;  // only digits ever enter a box
}

void OtpCodeField::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!focusedOnce_ && !boxes_.isEmpty()) {
        focusedOnce_ = true;
        focusBox(0);
    }
}
