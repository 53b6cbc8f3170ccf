#pragma once

#include "models/students/student_enrollment.h"

#include <QCoroTask>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;
#include "controllers/students/student_requests_controller.h"

// The status chip of a request: "Approved" green, "Rejected" red, anything else "Pending" orange.
class _StatusChip : public QLabel {
    Q_OBJECT
public:
    explicit _StatusChip(const QString &status, QWidget *parent = nullptr);
    static QString labelOf(const QString &status);
};

// One request: the card thumbnail, the student, the status, the reason and reviewer, the actions.
class _RequestCard : public QWidget {
    Q_OBJECT
public:
    _RequestCard(const StudentEnrollment &request, bool busy, std::function<void()> onApprove,
                 std::function<void()> onReject, std::function<void()> onViewCard, QWidget *parent = nullptr);
    // A small spinner in place of the buttons while the request's decision runs, in the buttons' own
    // room: the card keeps its height, so that the list is neither laid out nor drawn again around it.
    void setBusy(bool busy);

private:
    QStackedLayout *decision_ = nullptr;
    QWidget *actions_ = nullptr;
    QWidget *spinner_ = nullptr;
};

// The pharmacy's student requests by status, with the review of each.
class StudentRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentRequestsScreen(QWidget *parent = nullptr);

    // Cards are built as the list scrolls towards them: this many at first and at each step.
    static constexpr int kCardsPerStep = 30;
    static constexpr int kLoadAheadPx = 320;

    StudentRequestsController *controller() const { return controller_; }
    QScrollArea *list() const { return scroll_; }
    QCoro::Task<void> _viewCard(StudentEnrollment request);
    QCoro::Task<void> _approve(StudentEnrollment request);
    QCoro::Task<void> _reject(StudentEnrollment request);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    // The cards of the first requests of the tab, in its order: a card whose request and busy state
    // are unchanged stays as it is, the others are built anew.
    void placeCards(const QList<StudentEnrollment> &visible);
    void dropCards();
    void onScroll();

    struct BuiltCard {
        StudentEnrollment request;
        bool busy = false;
        _RequestCard *card = nullptr;
    };
    QHash<QString, BuiltCard> cards_;
    int cardLimit_ = kCardsPerStep;
    QString renderedFilter_;
    bool renderQueued_ = false;

    QPointer<StudentRequestsController> controller_;
    QList<QPushButton *> tabs_;
    QLabel *badge_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QWidget *loading_ = nullptr;
    QWidget *failed_ = nullptr;
    QLabel *failedTitle_ = nullptr;
    QLabel *failedText_ = nullptr;
    QPushButton *retry_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyHint_ = nullptr;
};
