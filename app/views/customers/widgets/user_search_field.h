#pragma once

#include "core/error/result.h"
#include "models/auth/user.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// Finds a person who already has an account on the server, by name or ID number, and hands the
// picked user to its owner (the add-employee form). The owner creates and keeps the text input.
class UserSearchField : public QWidget {
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<Result<QList<User>>>(QString query)>;

    UserSearchField(std::function<void(const User &)> onSelected, QLineEdit *input, QWidget *parent = nullptr);
    ~UserSearchField() override;

    // UserSearchService.searchUsers of the registry by default; tests give their own.
    Search search;
    // The typing pause before a request.
    int debounceMs = 1000;

    void _onSearchChanged(const QString &text);
    QCoro::Task<void> _searchUsers(QString query, int request);
    void pick(const User &user);

    const QList<User> &results() const { return results_; }
    bool loading() const { return loading_; }
    bool resultsVisible() const { return resultsVisible_; }

private:
    void render();

    std::function<void(const User &)> onSelected_;
    QPointer<QLineEdit> input_;
    QList<User> results_;
    bool loading_ = false;
    bool resultsVisible_ = false;
    QTimer debounce_;
    int requestCounter_ = 0;
    QProgressBar *spinner_ = nullptr;
    QScrollArea *panel_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
};
