#pragma once

#include "core/widgets/app_snack_bar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

// The bars shown while it is installed as an event filter of the application (their keys, type and
// title, and their titles): a bar of a few tens of milliseconds, as tests time them, may open and
// close between two looks of a wait on a busy machine, so a case asks what was shown rather than
// what is on screen at the moment it looks.
class ShownSnackBars : public QObject {
public:
    static QStringList &keys()
    {
        static QStringList shown;
        return shown;
    }
    static QStringList &titles()
    {
        static QStringList shown;
        return shown;
    }
    static void clear()
    {
        keys().clear();
        titles().clear();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *bar = qobject_cast<AppSnackBarView *>(watched)) {
                keys() << AppSnackBar::keyFor(bar->type(), bar->title(), std::nullopt);
                titles() << bar->title();
            }
        return false;
    }
};
