// A small application library for the host tests: it shows a label, reports its entry arguments
// and asks the permissions plugin across the channel.
#include "engine/app_host.h"
#include "engine/method_channel.h"

#include <QLabel>
#include <QPointer>

extern "C" __attribute__((visibility("default"))) void kavelo_app_main(engine::AppHost *host)
{
    auto *root = new QLabel(QStringLiteral("fake app"));
    root->setObjectName(QStringLiteral("fake_root"));
    QStringList args;
    for (const std::string &a : host->entryArguments())
        args << QString::fromStdString(a);
    root->setProperty("entryArguments", args);
    host->setRootWidget(root);

    auto *channel = new engine::MethodChannel(host->messenger(), QStringLiteral("kavelo/permissions"));
    QPointer<QLabel> guard(root);
    channel->invokeMethod(QStringLiteral("check"), QStringLiteral("camera"), [guard, channel](engine::MethodResponse r) {
        if (guard)
            guard->setProperty("permission", r.value);
        delete channel;
    });
}
