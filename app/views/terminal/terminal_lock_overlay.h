#pragma once

#include "core/utils/observable.h"
#include "services/terminal/terminal_operator_service.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class LabeledTextField;

// True while the acting operator asks for a manager's approval: the picker then lists managers.
Observable<bool> &terminalOverridePickerRequested();

// The message shown for a sign-in result in the active language ("" for ok).
QString terminalSignInMessage(const TerminalSignInResult &result);

// The PIN pad's keyboard target: digits (Arabic-Indic digits too), Backspace, Enter and Escape.
class TerminalPinPad : public QWidget {
    Q_OBJECT
public:
    explicit TerminalPinPad(QWidget *parent = nullptr);
signals:
    void digit(QChar d);
    void backspace();
    void submit();
    void escape();
protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The operator picker card: the candidate list, the PIN step and the enrolment form.
class TerminalPicker : public QWidget {
    Q_OBJECT
public:
    enum class Step { list, pin, enroll };
    TerminalPicker(TerminalOperatorService &service, bool overrideMode, QWidget *parent = nullptr);

    Step step() const { return step_; }
    bool busy() const { return busy_; }
    QString pin() const { return pin_; }
    std::optional<QString> error() const { return error_; }

    void chooseCandidate(const TerminalCandidate &candidate);
    void startEnroll(const TerminalCandidate &candidate, bool changing);
    void backToList();
    void typeDigit(QChar d);
    void deleteDigit();
    void submitPin();
    void submitEnroll();
    void reload();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setCandidates(QList<TerminalCandidate> list);
    void refresh();
    void rebuildRows();
    QWidget *buildList();
    QWidget *buildPin();
    QWidget *buildEnroll();
    void showResult(const TerminalSignInResult &result);

    TerminalOperatorService &service_;
    bool override_;
    Step step_ = Step::list;
    std::optional<QList<TerminalCandidate>> candidates_;
    std::optional<TerminalCandidate> selected_;
    QString pin_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool reloading_ = false;
    bool changingPin_ = false;
    std::optional<QString> notice_;
    bool showPassword_ = false;

    QStackedWidget *pages_ = nullptr;
    // list
    QPushButton *listBack_ = nullptr;
    QLabel *listTitle_ = nullptr;
    QLabel *listSubtitle_ = nullptr;
    QPushButton *reloadButton_ = nullptr;
    QLabel *notice_label_ = nullptr;
    QWidget *rows_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QLabel *listError_ = nullptr;
    // pin
    QLabel *pinName_ = nullptr;
    QLabel *pinSubtitle_ = nullptr;
    QLabel *dots_ = nullptr;
    QLabel *pinError_ = nullptr;
    TerminalPinPad *pad_ = nullptr;
    QList<QPushButton *> keys_;
    QPushButton *okKey_ = nullptr;
    // enroll
    QLabel *enrollName_ = nullptr;
    QLabel *enrollSubtitle_ = nullptr;
    QLabel *enrollExplain_ = nullptr;
    LabeledTextField *password_ = nullptr;
    LabeledTextField *newPin_ = nullptr;
    LabeledTextField *confirm_ = nullptr;
    QLabel *enrollError_ = nullptr;
    QPushButton *enrollSubmit_ = nullptr;
};

// Covers the whole window while the terminal is locked or a manager's approval is asked for.
class TerminalLockOverlay : public QWidget {
    Q_OBJECT
public:
    explicit TerminalLockOverlay(QWidget *parent = nullptr);
    TerminalPicker *picker() const { return picker_; }
    static bool locked();
    static bool overrideRequested();

private:
    void refresh();
    QPointer<TerminalPicker> picker_;
    std::optional<bool> pickerMode_;
    QWidget *holder_ = nullptr;
};

// Wraps the page content: while covered the pages take no input or focus; a new operator makes
// them read the role, permissions and names again (operatorChanged).
class TerminalContentGate : public QWidget {
    Q_OBJECT
public:
    explicit TerminalContentGate(QWidget *parent = nullptr);
    bool covered() const;
signals:
    void operatorChanged();
private:
    void refresh();
    std::optional<TerminalOperator> remembered_;
};
