#pragma once

#include <QCheckBox>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CustomCrudBtn;
class AppTappable;
class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// Severity of a confirmation; the order is part of the contract (colour and icon go by it).
enum class ConfirmKind { info, warning, danger };
QString toString(ConfirmKind kind);  // "ConfirmKind.info", …

// One label and value line of the confirmation dialog's details box.
struct ConfirmDetail {
    QString label;
    QString value;
    bool highlighted = false;
};

// The named inputs of AppConfirmDialog::show.
struct ConfirmDialogArgs {
    std::optional<QString> message;
    QList<ConfirmDetail> details;
    std::optional<QString> warningNote;
    std::optional<QString> confirmText;
    std::optional<QString> cancelText;
    std::optional<QString> confirmCheckLabel;
    bool acknowledgeOnly = false;
};

// The one confirmation dialog: true only when the user confirmed; Cancel, Escape and a click
// outside give false.
class AppConfirmDialog {
public:
    AppConfirmDialog() = delete;
    static QCoro::Task<bool> show(QWidget *context, ConfirmKind kind, QString title, ConfirmDialogArgs args = {});
};

// The acknowledgement box: a 22 × 22 check box drawn in the accent colour; reported to
// accessibility as a check box.
class AckBox : public QCheckBox {
    Q_OBJECT
public:
    AckBox(QColor color, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {22, 23}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor color_;
};

// The dialog's card: icon, title, message, details, warning note, acknowledgement row, buttons.
class ConfirmDialogBody : public QWidget {
    Q_OBJECT
public:
    ConfirmDialogBody(ConfirmKind kind, QString title, ConfirmDialogArgs args, bool desktop, QWidget *parent = nullptr);

    bool gateOpen() const { return !args_.confirmCheckLabel || acknowledged_; }
    bool enterConfirms() const;
    QColor confirmColor() const;
    bool isAcknowledged() const { return acknowledged_; }
    bool isClosed() const { return closed_; }
    void toggleAcknowledged();
    // Closes with the result once; a confirmation is refused while the gate is shut.
    void finish(bool confirmed);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void applyGate();
    void retranslate();

    ConfirmKind kind_;
    QString title_;
    ConfirmDialogArgs args_;
    bool desktop_;
    bool acknowledged_ = false;
    bool closed_ = false;
    QWidget *content_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    CustomCrudBtn *confirm_ = nullptr;
    CustomCrudBtn *cancel_ = nullptr;
    QGraphicsOpacityEffect *confirmOpacity_ = nullptr;
    AckBox *ackBox_ = nullptr;
};

// The kind's icon in its accent colour: help outline, error outline or warning triangle.
class ConfirmKindIcon : public QWidget {
    Q_OBJECT
public:
    ConfirmKindIcon(ConfirmKind kind, QColor color, int size, QWidget *parent = nullptr);
    ConfirmKind kind() const { return kind_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ConfirmKind kind_;
    QColor color_;
    int size_;
};
