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
    // forgotten, so the same bar shown again later is seen again.
    bool take(const QString &key)
    {
        const qsizetype at = keys_.indexOf(key);
        if (at < 0)
            return false;
        keys_.remove(0, at + 1);
        return true;
    }
    const QStringList &keys() const { return keys_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A bar is shown right after its key became the current one.
        if (event->type() == QEvent::Show && qobject_cast<AppSnackBarView *>(watched))
            if (const std::optional<QString> key = AppSnackBar::currentKey())
                keys_ << *key;
        return false;
    }

private:
    QStringList keys_;
};
