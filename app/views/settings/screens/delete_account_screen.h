#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class CustomButton;
class CustomReasonDelete;
class ProfileController;
class QLabel;
class QTextEdit;
class QVBoxLayout;
class WidthForms;

// The settings page "Delete your account": one of the server's deletion reasons (a note for the
// reason "other_reason"), a confirmation, the deletion, then the unsent changes kept as a rescue
// dump, the sign-out and the sign-in page.
class DeleteAccountScreen : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountScreen(bool inSettingsPane, QWidget *parent = nullptr);

    // How long the success message stays before the sign-out, and how long the capture of unsent
    // changes may take (tests shorten them).
    static int &signOutDelayMs();
    static int &captureLimitMs();

    QVariant chosenValue() const { return chosenValue_; }
    QList<CustomReasonDelete *> reasonRows() const { return rows_; }
    QTextEdit *noteField() const { return note_; }
    QCoro::Task<void> _delete();

private:
    void render();
    void renderHeading();
    void choose(const QVariant &value, const QString &englishName, const QString &key);
    void onError();
    void onSuccess();
    QCoro::Task<void> _signOutAfterDeletion();
    QCoro::Task<void> _captureBeforeAccountDeletion();

    QPointer<ProfileController> controller_;
    WidthForms *forms_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *loading_ = nullptr;
    QLabel *heading_ = nullptr;
    QVBoxLayout *reasonsLayout_ = nullptr;
    QWidget *reasonsBox_ = nullptr;
    QList<CustomReasonDelete *> rows_;
    QWidget *noteBox_ = nullptr;
    QTextEdit *note_ = nullptr;
    CustomButton *delete_ = nullptr;
    QVariant chosenValue_;
    QString chosenName_;
    QString chosenKey_;
    bool signingOut_ = false;
};
