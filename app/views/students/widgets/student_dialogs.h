#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class ZoomableImageView;

// A message with one button, which a click outside does not close; completes when it is pressed.
QCoro::Task<void> showStudentMessageDialog(QWidget *context, QString title, QString message, QString buttonText);

// The reason of a rejection: one field of at most 500 characters, checked only when "Reject" is
// pressed. The dialog gives the trimmed reason, or nothing when cancelled.
class _RejectReasonDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;
    explicit _RejectReasonDialog(QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QString>> open(QWidget *context);

    QPlainTextEdit *field() const { return field_; }
    QLabel *errorLabel() const { return error_; }

private:
    void submit();
    QPlainTextEdit *field_ = nullptr;
    QLabel *error_ = nullptr;
    QLabel *counter_ = nullptr;
};

// The card photo at full size under a title with a close button, zoomable up to 5×.
class StudentCardViewer : public QWidget {
    Q_OBJECT
public:
    StudentCardViewer(QString url, QString title, QWidget *parent = nullptr);
    static QCoro::Task<void> open(QWidget *context, QString url, QString title);

    enum class State { Loading, Loaded, Failed };
    State state() const { return state_; }
    ZoomableImageView *view() const { return view_; }

private:
    State state_ = State::Loading;
    ZoomableImageView *view_ = nullptr;
    QWidget *loading_ = nullptr;
    QWidget *failed_ = nullptr;
};
