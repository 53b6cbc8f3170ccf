#pragma once

// Every snack bar shown while it lives, by its key (AppSnackBar::keyFor), in order. A bar of a short
// display time can open and close inside one turn of a busy event loop, before a test looks at the
// bar on screen; the record still holds it.

#include "core/widgets/app_snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

class SnackRecord : public QObject {
public:
    SnackRecord() { qApp->installEventFilter(this); }
    ~SnackRecord() override { qApp->removeEventFilter(this); }
    SnackRecord(const SnackRecord &) = delete;
    SnackRecord &operator=(const SnackRecord &) = delete;

    // Whether a bar of this key was shown since the last one taken; it and the bars before it are
    // forgotten, so the same bar shown again later is seen again. The same question asked again before
    // any further event (as a wait's last look does) has the same answer.
    bool take(const QString &key)
    {
        return takeWhere(key, [&key](const QString &k) { return k == key; });
    }
    // The same for the first bar whose key holds this text.
    bool takeContaining(const QString &text)
    {
        return takeWhere(QLatin1String("~") + text, [&text](const QString &k) { return k.contains(text); });
    }
    const QStringList &keys() const { return keys_; }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++events_;
        note();
        return false;
    }

private:
    template <typename Match>
    bool takeWhere(const QString &question, Match match)
    {
        note();
        if (question == lastTaken_ && events_ == lastTakenAt_)
            return true;
        for (qsizetype at = 0; at < keys_.size(); ++at)
            if (match(keys_.at(at))) {
                keys_.remove(0, at + 1);
                lastTaken_ = question;
                lastTakenAt_ = events_;
                return true;
            }
        return false;
    }
    // Every bar takes a new sequence number and its key at once, and keeps them at least until the
    // next event is delivered (its closing needs a timer), so the first event after it notes it, even
    // when its window is hidden and it never gets a show event.
    void note()
    {
        if (AppSnackBar::sequence() == sequence_)
            return;
        sequence_ = AppSnackBar::sequence();
        if (const std::optional<QString> key = AppSnackBar::currentKey())
            keys_ << *key;
    }
    QStringList keys_;
    int sequence_ = AppSnackBar::sequence();
    quint64 events_ = 0;
    QString lastTaken_;
    quint64 lastTakenAt_ = 0;
};
