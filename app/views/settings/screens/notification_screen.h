#pragma once

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class NotificationPreferencesService;
class QLabel;
class ToggleBtn;

// The settings page "Phone notifications": one switch per switchable notification group (per
// pharmacy, the catalogue one for the whole account), a master switch over all of them, and the
// groups that cannot be turned off.
class NotificationScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationScreen(bool inSettingsPane, QWidget *parent = nullptr);

    // The switchable groups in display order, and the locked ones.
    static const QStringList &switchableGroups();
    static const QStringList &lockedGroups();
    static QString groupTitle(const QString &group);
    static QString groupDescription(const QString &group);

    bool isLoading() const { return loading_; }
    std::optional<QString> organizationId() const { return organizationId_; }
    // The switch of a group as shown (on when missing), and the master switch.
    bool value(const QString &group) const { return state_->values.value(group, true); }
    bool allOn() const;
    ToggleBtn *toggleOf(const QString &group) const { return toggles_.value(group); }
    ToggleBtn *masterToggle() const { return master_; }

    QCoro::Task<void> _load();
    void _setGroup(const QString &group, bool value);
    QCoro::Task<void> _setAll(bool value);

private:
    // What a write needs after the page has gone: the shown values and the groups being written.
    struct WriteState {
        QHash<QString, bool> values;
        QSet<QString> writing;
        NotificationPreferencesService *service = nullptr;
        std::optional<QString> organizationId;
    };
    // Writes the group's shown value, one write at a time per group: a tap during a write is
    // written once that write ends, so two quick taps never race to insert the group's row.
    static QCoro::Task<void> _flushGroup(std::shared_ptr<WriteState> state, QString group);
    bool enabledFor(const QString &group) const;
    void buildContent();
    void render();
    QString scopeLine() const;

    bool loading_ = true;
    std::optional<QString> organizationId_;
    std::optional<QString> organizationName_;
    std::shared_ptr<WriteState> state_ = std::make_shared<WriteState>();
    QWidget *content_ = nullptr;
    QWidget *spinner_ = nullptr;
    QWidget *body_ = nullptr;
    QLabel *scope_ = nullptr;
    ToggleBtn *master_ = nullptr;
    QHash<QString, ToggleBtn *> toggles_;
};
