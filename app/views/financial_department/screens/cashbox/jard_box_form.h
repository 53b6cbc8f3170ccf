#pragma once

#include "models/money/cashbox_count_models.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// One row of the count entry form: the wallet's name, its amount field and, with expected amounts
// shown, the expected line and the over/short badge. The field belongs to the form.
class _BoxRow : public QWidget {
    Q_OBJECT
public:
    _BoxRow(CashboxBox box, QLineEdit *field, bool showExpected, std::optional<double> prefill,
            std::optional<QString> prefillLabel, QWidget *parent = nullptr);
    void setParameters(CashboxBox box, bool showExpected, std::optional<double> prefill, std::optional<QString> prefillLabel);
    std::optional<double> parsed() const { return _parsed; }
    // How many times the row was drawn again (a keystroke redraws only its own row).
    int renders() const { return renders_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _onCtrl();
    void render();

    CashboxBox box_;
    QLineEdit *field_;
    bool showExpected_;
    std::optional<double> prefill_;
    std::optional<QString> prefillLabel_;
    std::optional<double> _parsed;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QLabel *expected_ = nullptr;
    QLabel *badge_ = nullptr;
    QLabel *prefillLine_ = nullptr;
    int renders_ = 0;
};

// The panel in which the user types what each wallet holds. It owns the fields and reports a
// snapshot of all amounts (by box key) after every edit; it never touches the database.
class JardBoxForm : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const CashboxAmounts &snapshot)>;
    JardBoxForm(QList<CashboxBox> boxes, bool showExpected, OnChanged onChanged,
                std::optional<CashboxAmounts> prefill = std::nullopt, std::optional<QString> prefillLabel = std::nullopt,
                QWidget *parent = nullptr);

    // The host's rebuild with new parameters: fields are kept by key, untouched seeded fields follow
    // new expected amounts after the next turn of the event loop.
    void setParameters(QList<CashboxBox> boxes, bool showExpected, std::optional<CashboxAmounts> prefill = std::nullopt,
                       std::optional<QString> prefillLabel = std::nullopt);
    CashboxAmounts _snapshot() const;
    QLineEdit *fieldFor(const QString &key) const { return _controllers.value(key); }
    _BoxRow *rowFor(const QString &key) const { return rows_.value(key); }
    QString seededText(const QString &key) const { return _seeded.value(key); }

    // The number a field's text reads as: absent while empty or not a number.
    static std::optional<double> parseAmount(const QString &text);
    static QString twoDecimals(double value);

private:
    QString _initialFor(const CashboxBox &box) const;
    bool _hasAnyPrefill() const;
    void _emit();
    std::optional<double> prefillOf(const QString &key) const;
    QLineEdit *makeField(const CashboxBox &box);
    void relayout();

    QList<CashboxBox> boxes_;
    bool showExpected_;
    OnChanged onChanged_;
    std::optional<CashboxAmounts> prefill_;
    std::optional<QString> prefillLabel_;
    QHash<QString, QLineEdit *> _controllers;
    QHash<QString, QString> _seeded;
    QHash<QString, _BoxRow *> rows_;
    QVBoxLayout *layout_ = nullptr;
};
