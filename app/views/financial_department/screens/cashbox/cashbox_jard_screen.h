#pragma once

#include "models/money/cashbox_count_models.h"
#include "services/money/cashbox_counts_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomButton;
class JardBoxForm;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
namespace syncdb {
class Watch;
}

// One past count in the history: its time, note and total; expanding it loads its lines once.
class _HistoryRow : public QWidget {
    Q_OBJECT
public:
    _HistoryRow(CashboxCountModel count, QWidget *parent = nullptr);
    void _toggle();
    bool expanded() const { return expanded_; }
    int loads() const { return loads_; }

private:
    QCoro::Task<void> load();
    void renderBody();

    CashboxCountModel count_;
    bool expanded_ = false;
    bool loading_ = false;
    std::optional<QList<CashboxCountLineModel>> lines_;
    std::optional<QString> error_;
    int loads_ = 0;
    QLabel *chevron_ = nullptr;
    QWidget *body_ = nullptr;
};

// The newest 50 ordinary counts of the pharmacy, live.
class _HistoryList : public QWidget {
    Q_OBJECT
public:
    _HistoryList(QString organizationId, QWidget *parent = nullptr);
    QList<_HistoryRow *> rows() const;

private:
    void show(const QList<CashboxCountModel> &counts);
    QVBoxLayout *layout_ = nullptr;
};

// Recording an ordinary count ("Record Over / Short") and the history of counts.
class CashboxJardScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashboxJardScreen(bool autoOpenEntry = false, QWidget *parent = nullptr);

    QCoro::Task<void> _openEntry();
    QCoro::Task<void> _refreshExpected();
    QCoro::Task<void> _save();
    void _closeEntry();
    bool _anyLineShortage() const;
    bool _canSave() const;
    bool entryOpen() const { return entryOpen_; }
    const QList<CashboxBox> &boxes() const { return boxes_; }
    JardBoxForm *form() const { return form_; }

protected:
    // A language switch makes the page again while no count is being entered; an open entry keeps
    // what was typed.
    void changeEvent(QEvent *event) override;

private:
    void build();
    QCoro::Task<bool> _confirmIfSyncIncomplete();
    void renderEntry();
    void renderControls();

    bool autoOpenEntry_;
    std::optional<QString> organizationId_;
    bool entryOpen_ = false;
    bool loading_ = false;
    bool saving_ = false;
    QList<CashboxBox> boxes_;
    CashboxAmounts counted_;
    QPointer<syncdb::Watch> triggers_;
    CashboxCountsService counts_;

    QVBoxLayout *entryLayout_ = nullptr;
    QWidget *entry_ = nullptr;
    JardBoxForm *form_ = nullptr;
    QPlainTextEdit *note_ = nullptr;
    QLabel *noteLabel_ = nullptr;
    QLabel *reasonWarning_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *saveButton_ = nullptr;
};
