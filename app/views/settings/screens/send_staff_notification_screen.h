#pragma once

#include "models/notifications/staff_notification.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CustomButton;
class CustomTabsWidget;
class GrowingColumnLayout;
class LabeledTextField;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

// The pharmacies a staff notice goes to: all listed ones, or the ticked ones (kept in the order
// they were ticked, also while "all" is chosen). Immutable.
struct StaffNotificationSelection {
    bool allPharmacies = true;
    QStringList chosenIds;

    // The ids sent to, in the order of the target list.
    QStringList resolve(const QList<StaffNotificationTarget> &targets) const;
    // The people reached: the distinct recipients when every chosen target lists all of its own,
    // else the sum of the counts; 0 with nothing chosen.
    int recipients(const QList<StaffNotificationTarget> &targets) const;
    StaffNotificationSelection toggle(const QString &id) const;
    StaffNotificationSelection withAll(bool flag) const;
    bool operator==(const StaffNotificationSelection &) const = default;
};

// The settings page "Notify staff": a notice (title and message) to the staff of the pharmacies the
// user manages, and the list of notices sent. The server decides who may send and to whom.
class SendStaffNotificationScreen : public QWidget {
    Q_OBJECT
public:
    using FetchTargets = std::function<QCoro::Task<std::optional<QList<StaffNotificationTarget>>>()>;
    using Send = std::function<QCoro::Task<StaffNotificationSendResult>(QString title, QString body, QStringList ids)>;
    using FetchHistory = std::function<QCoro::Task<std::optional<QList<StaffNotificationHistoryItem>>>()>;

    SendStaffNotificationScreen(bool inSettingsPane, FetchTargets fetchTargets, Send send, FetchHistory fetchHistory,
                                QWidget *parent = nullptr);

    static constexpr int kTitleMax = 120;
    static constexpr int kMessageMax = 1000;
    // The sent notices laid out per event-loop turn: at most so many, and no more once so many
    // milliseconds have gone.
    static constexpr int kHistorySlice = 40;
    static constexpr int kHistorySliceMs = 6;

    int tab() const { return tab_; }
    const StaffNotificationSelection &selection() const { return selection_; }
    const std::optional<QList<StaffNotificationTarget>> &targets() const { return targets_; }
    const std::optional<QList<StaffNotificationHistoryItem>> &history() const { return history_; }
    bool targetsFailed() const { return targetsFailed_; }
    bool targetsRefused() const { return targetsRefused_; }
    bool historyFailed() const { return historyFailed_; }
    bool historyRefused() const { return historyRefused_; }
    bool isSending() const { return sending_; }
    LabeledTextField *titleField() const { return title_; }
    QPlainTextEdit *messageField() const { return message_; }
    QLabel *reachLine() const { return reach_; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _loadHistory();
    void _openTab(int index);
    QCoro::Task<void> _submit();
    void setSelection(StaffNotificationSelection selection);

private:
    void renderComposer();
    void renderHistory();
    void appendHistory(int from, int generation);
    QWidget *historyCard(const StaffNotificationHistoryItem &item, QWidget *parent) const;
    QWidget *notice(const QString &icon, const QString &text, std::function<void()> retry, QWidget *parent) const;
    QWidget *targetRow(const StaffNotificationTarget &target, bool tappable, QWidget *parent);

    FetchTargets fetchTargets_;
    Send send_;
    FetchHistory fetchHistory_;
    int tab_ = 0;
    StaffNotificationSelection selection_;
    std::optional<QList<StaffNotificationTarget>> targets_;
    bool targetsFailed_ = false;
    bool targetsRefused_ = false;
    std::optional<QList<StaffNotificationHistoryItem>> history_;
    bool historyFailed_ = false;
    bool historyRefused_ = false;
    bool sending_ = false;
    // The newest load of each list wins; an older answer that arrives later is dropped.
    int targetsGeneration_ = 0;
    int historyGeneration_ = 0;

    CustomTabsWidget *tabs_ = nullptr;
    QWidget *composer_ = nullptr;
    QWidget *composerState_ = nullptr;
    QVBoxLayout *composerStateLayout_ = nullptr;
    QWidget *form_ = nullptr;
    LabeledTextField *title_ = nullptr;
    QPlainTextEdit *message_ = nullptr;
    QWidget *targetsBox_ = nullptr;
    QVBoxLayout *targetsLayout_ = nullptr;
    QLabel *reach_ = nullptr;
    CustomButton *sendButton_ = nullptr;
    QWidget *sent_ = nullptr;
    QVBoxLayout *sentLayout_ = nullptr;
    GrowingColumnLayout *historyColumn_ = nullptr; // the sent notices' column while it is shown
};
