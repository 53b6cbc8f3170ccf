#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class ToggleBtn;

// The permission keys of one employee in one pharmacy, as switches in three groups: sections and
// operations, report areas and restrictions. Stored keys the screen does not offer are kept and
// written back after the others. Opens in a dialog of half the window on desktop, as a page otherwise.
class EmployeePermissionsScreen : public QWidget {
    Q_OBJECT
public:
    struct ToggleItem {
        QString key;
        QString label;
    };

    // inDialog: shown in a dialog (a close control) rather than as a page (a back control).
    EmployeePermissionsScreen(QString employeeId, QString displayName, bool inDialog = true, QWidget *parent = nullptr);

    // Opens the screen over context: a dialog on desktop windows, a pushed page otherwise.
    static void open(QWidget *context, QString employeeId, QString displayName);

    static QList<ToggleItem> _buildItems();
    static QList<ToggleItem> _buildReportItems();
    static QList<ToggleItem> _buildRestrictionItems();
    // The stored value as a list of texts: a list, or a JSON array text; anything else is empty.
    static QStringList _parsePermissions(const QVariant &value);

    QCoro::Task<void> _loadStudentsGatewayFlag();
    QCoro::Task<void> _loadPermissions();

    QList<ToggleItem> _visibleItems() const;
    QList<ToggleItem> _bulkItems() const;
    bool _allSelected() const;
    void _onToggle(const QString &key);
    void _toggleAll();
    QCoro::Task<void> _save();
    // The keys to store before the kept ones: the switched-on keys in order, `reports` last and only
    // when some report area is on.
    QStringList _collect() const;
    static int grantedCount(const QStringList &collected);
    static QString confirmationMessage(int count);

    bool isOn(const QString &key) const { return switches_.value(key, false); }
    QStringList keptKeys() const { return kept_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool studentsShown() const { return studentsEnabled_; }
    QString employeeId() const { return employeeId_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void retranslate();
    void render();
    void setSwitch(const QString &key, bool on);
    QWidget *grid(const QList<ToggleItem> &items, QWidget *parent);
    QWidget *_buildRestrictionsSection(QWidget *parent);

    QString employeeId_;
    QString displayName_;
    bool inDialog_;
    QList<ToggleItem> items_, reportItems_, restrictionItems_;
    QStringList order_;
    QHash<QString, bool> switches_;
    QStringList kept_;
    bool loading_ = true;
    bool saving_ = false;
    bool studentsEnabled_ = true;
    QHash<QString, QPointer<ToggleBtn>> toggles_;
    QPointer<QWidget> studentsCell_;
    bool studentsCellShown_ = true;
    QLabel *title_ = nullptr;
    QWidget *loadingView_ = nullptr;
    QWidget *content_ = nullptr;
    QPushButton *toggleAll_ = nullptr;
    QLabel *reportHeading_ = nullptr;
    QLabel *restrictionsHeading_ = nullptr;
    QLabel *restrictionsNote_ = nullptr;
    QPushButton *save_ = nullptr;
    QWidget *saveSpinner_ = nullptr;
};
