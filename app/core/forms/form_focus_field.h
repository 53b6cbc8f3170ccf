#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

class FormFocusGroup;

// The keyboard action a field shows and runs on Enter.
enum class FormFocusAction { next, done, newline };

// Enrols one line edit in the form focus group, keeps its action (done on the last field, else next) and
// handles Enter: the submit callback, then (when advancing) the next field, or giving up the focus.
class FormFocusField : public QObject {
    Q_OBJECT
public:
    using SubmitCallback = std::function<void(const QString &)>;

    FormFocusField(QLineEdit *field, bool enabled = true, SubmitCallback onSubmitted = nullptr,
                   bool advanceOnSubmit = true, FormFocusGroup *group = nullptr);
    ~FormFocusField() override;

    FormFocusAction action() const { return isLast_ ? FormFocusAction::done : FormFocusAction::next; }
    bool isLastField() const { return isLast_; }
    void setEnabled(bool enabled);

signals:
    void actionChanged(FormFocusAction action);

private:
    void _attach();
    void _detach();
    void _onChainChanged();
    void _handleSubmitted();
    void _handleEditingComplete();

    QPointer<QLineEdit> _node;
    // The same widget as a QWidget: the field is withdrawn while its widget is being destroyed, when it
    // is no longer a QLineEdit.
    QPointer<QWidget> widget_;
    QPointer<FormFocusGroup> group_;
    bool enabled_;
    SubmitCallback onSubmitted_;
    bool advanceOnSubmit_;
    bool isLast_ = false;
};
