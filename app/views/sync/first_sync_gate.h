#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QStackedLayout;

// Holds a piece of screen (as a rule an empty state) behind a first-sync notice until the
// pharmacy's data has arrived.
class FirstSyncGate : public QWidget {
    Q_OBJECT
public:
    explicit FirstSyncGate(QWidget *child, bool compact = false, bool requireFullSync = false, QWidget *parent = nullptr);

    static bool isFirstSyncPending();
    // The notice's wording and progress; the child is shown when showsChild().
    bool showsChild() const;
    QString noticeTitle() const;
    QString countLine() const;
    bool waitingLineShown() const;
    static QString _fmt(qint64 n);

private:
    void rebuild();

    QPointer<QWidget> child_;
    bool compact_;
    bool requireFullSync_;
    QStackedLayout *stack_ = nullptr;
    QWidget *notice_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *explanation_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QLabel *counts_ = nullptr;
    QLabel *waiting_ = nullptr;
    bool statusConnected_ = false;
};
