#pragma once

#include "models/reports/party_statement.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QString>
#include <QWidget>

#include <memory>

class CustomLoadingWidget;
class Header;
class PartyStatementBinding;
class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StatementClosingLine;
class StatementHeaderBand;
class StatementTableFrame;

// The account statement of one customer or supplier: the header band, the Simple / Detailed toggle,
// the export menu, the period chips and the statement table with its closing line. The statement
// state lives in the report controller of the party kind; the screen only binds to it. Embedded (the
// supplier page's tab) it is the body and the export overlay alone.
class PartyStatementScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    PartyStatementScreen(PartyStatementKind kind, QString partyId, QString name, bool embedded, QWidget *parent = nullptr);
    ~PartyStatementScreen() override;
    static PartyStatementScreen *customer(QString customerId, QString name);
    static PartyStatementScreen *supplier(QString supplierId, QString name, bool embedded = false);

    PartyStatementKind kind() const { return kind_; }
    QString partyId() const { return partyId_; }
    bool embedded() const { return embedded_; }
    bool canExport() const { return canExport_; }
    PartyStatementBinding &binding() const { return *_binding; }
    // The table shown, if any.
    StatementTableFrame *table() const { return table_; }
    void readRoleGates() override;

    // The screen's parts (tests drive them).
    QMenu *exportMenu() const { return menu_; }
    void chooseExport(const QString &format);
    void tapPreset(const QString &key);
    void tapToggle(bool detailed);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_body();
    QWidget *_exportButton();
    QWidget *_errorState();
    QWidget *_rangeBar();
    QPushButton *_rangeChip(const QString &key);
    QCoro::Task<void> _pickRange();
    QWidget *_segmentedToggle();
    void bindController();
    void retranslate();
    void refreshHeaderBand();
    void refreshContent();
    void refreshRange();
    void refreshToggle();
    void refreshExport();
    void refreshOverlay();
    void refreshFrame();

    PartyStatementKind kind_;
    QString partyId_;
    QString name_;
    bool embedded_;
    std::unique_ptr<PartyStatementBinding> _binding;
    bool canExport_ = false;

    Header *desktopHeader_ = nullptr;
    QWidget *appBar_ = nullptr;
    QLabel *appBarTitle_ = nullptr;
    StatementHeaderBand *band_ = nullptr;
    QPushButton *simple_ = nullptr;
    QPushButton *detailed_ = nullptr;
    QWidget *exportSlot_ = nullptr;
    QToolButton *exportButton_ = nullptr;
    CustomLoadingWidget *exportBusy_ = nullptr;
    QMenu *menu_ = nullptr;
    QList<QPushButton *> chips_;
    QLabel *periodLine_ = nullptr;
    QStackedWidget *content_ = nullptr;
    QWidget *errorPage_ = nullptr;
    QLabel *errorTitle_ = nullptr;
    QLabel *errorText_ = nullptr;
    QPushButton *retry_ = nullptr;
    QLabel *empty_ = nullptr;
    QWidget *tablePage_ = nullptr;
    QVBoxLayout *tableColumn_ = nullptr;
    StatementTableFrame *table_ = nullptr;
    bool tableDetailed_ = false;
    StatementClosingLine *closing_ = nullptr;
    QWidget *overlay_ = nullptr;
    QWidget *body_ = nullptr;
};
