#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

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

// The line over figures read from the pharmacy's local data: while the first download is under way
// it says the figures are not complete yet, and it hides itself once the download ends. Report pages
// get it from their frame; other figure screens put it above their figures.
class FirstDownloadNotice : public QLabel {
    Q_OBJECT
public:
    explicit FirstDownloadNotice(QWidget *parent = nullptr);
    static QString text();

protected:
    void changeEvent(QEvent *event) override;

private:
    void follow();
    void refresh();
};
