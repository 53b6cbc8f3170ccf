#pragma once

#include "services/money/cashbox_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The three fields of one new account under its bank.
struct _AccountDraft {
    QLineEdit *name = nullptr;
    QLineEdit *holder = nullptr;
    QLineEdit *number = nullptr;
    // The trimmed name and number are both filled.
    bool complete() const;
};

// The sheet in which the manager ticks banks of the master list and describes one new account under
// each; Save creates them and closes the sheet with true, Cancel closes it with false.
class AddBankSheet : public QWidget {
    Q_OBJECT
public:
    AddBankSheet(QString organizationId, QString title, QWidget *parent = nullptr);

    // Opens the sheet over the context's window; true when accounts were added.
    static QCoro::Task<bool> open(QWidget *context, QString organizationId, QString title);

    void toggle(const QString &bankId);
    bool canSave() const;
    QCoro::Task<void> save();
    bool loading() const { return loading_; }

private:
    QCoro::Task<void> load();
    void render();
    void renderState();
    _AccountDraft &draftFor(const QString &bankId);

    QString organizationId_;
    QString title_;
    QList<BankPickOption> banks_;
    QSet<QString> ticked_;
    QHash<QString, _AccountDraft> drafts_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QString> loadError_;
    QVBoxLayout *bodyLayout_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QWidget *drafts_holder_ = nullptr;
};
