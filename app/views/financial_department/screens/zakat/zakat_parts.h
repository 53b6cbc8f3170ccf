#pragma once

#include "core/forms/app_text_form_field.h"
#include "core/widgets/wrapped_label.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// The small display parts the zakat screen is built from.

// A rounded, bordered panel: the title in bold (when given) over its parts, stretched to its width.
class ZakatCard : public QFrame {
    Q_OBJECT
public:
    explicit ZakatCard(const std::optional<QString> &title, QWidget *parent = nullptr);
    void add(QWidget *part);
    QVBoxLayout *column() const { return column_; }
    QLabel *titleLabel() const { return title_; }

private:
    QVBoxLayout *column_;
    QLabel *title_ = nullptr;
};

// One row: the label takes the free width, the value stands at the end ("line_label", "line_value").
class ZakatLine : public QWidget {
    Q_OBJECT
public:
    ZakatLine(const QString &label, const QString &value, bool emphasised, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setValue(const QString &value);
    QString label() const;
    QString value() const;

private:
    QLabel *label_;
    QLabel *value_;
};

// A short note in size 12, in the given colour or the secondary grey.
class ZakatHint : public WrappedLabel {
    Q_OBJECT
public:
    explicit ZakatHint(const QString &text, std::optional<QColor> colour = std::nullopt, QWidget *parent = nullptr);
    void setColour(std::optional<QColor> colour);
};

// An amber strip: the icon, the text and, when an action is given, a text button running it
// ("notice_text", "notice_action").
class ZakatNotice : public QFrame {
    Q_OBJECT
public:
    ZakatNotice(const QString &text, const QString &iconName, std::optional<QString> actionLabel = std::nullopt,
                std::function<void()> action = {}, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;
    QPushButton *actionButton() const { return action_; }

    static QColor amber() { return QColor::fromRgba(0xFFF4A261); }

private:
    QLabel *text_;
    QPushButton *action_ = nullptr;
};

// A labelled number field with the hint "0" that lets through only digits and "." (and "-" when
// negative amounts are allowed) and passes its whole text to the callback on every edit; with a help
// text, an information button (keyed `helpKey`) opens an acknowledge-only dialog with it. The field
// itself is the given one: the screen keeps it across redraws, so that typing never loses a key.
class ZakatMoneyBox : public QWidget {
    Q_OBJECT
public:
    ZakatMoneyBox(const QString &label, AppTextFormField *field, std::optional<QString> help = std::nullopt,
                  const QString &helpKey = QString(), QWidget *parent = nullptr);
    void setLabel(const QString &label, std::optional<QString> help = std::nullopt);
    AppTextFormField *field() const { return field_; }
    QToolButton *helpButton() const { return help_; }

    // The standard amount field of a box: key, change callback, whether "-" is allowed.
    static AppTextFormField *makeField(const QString &key, std::function<void(const QString &)> onChanged, bool allowNegative,
                                       QWidget *parent);

private:
    QLabel *label_;
    AppTextFormField *field_;
    QToolButton *help_ = nullptr;
    QString labelText_;
    std::optional<QString> helpText_;
};

// The sheet asking which wallet pays: the picker and the button that closes the sheet with the chosen
// wallet's id (a QVariant of the option's index), disabled until one is chosen.
class ZakatWalletSheet : public QWidget {
    Q_OBJECT
public:
    explicit ZakatWalletSheet(QList<WalletOption> options, QWidget *parent = nullptr);
    const std::optional<WalletOption> &chosen() const { return chosen_; }
    void choose(const WalletOption &option);

private:
    QList<WalletOption> options_;
    std::optional<WalletOption> chosen_;
    WalletPickerField *field_;
    QPushButton *continue_;
};
