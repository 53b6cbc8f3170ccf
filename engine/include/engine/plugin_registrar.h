#pragma once

#include "engine/binary_messenger.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace engine {

// Handed to a plugin's registration function: the messenger its channel lives on and the view,
// which dialogs opened by the plugin use as their parent.
class PluginRegistrar {
public:
    PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *view)
        : name_(std::move(name)), messenger_(messenger), view_(view)
    {
    }
    const QString &name() const { return name_; }
    BinaryMessenger *messenger() const { return messenger_; }
    QWidget *view() const { return view_; }

private:
    QString name_;
    BinaryMessenger *messenger_;
    QPointer<QWidget> view_;
};

} // namespace engine
