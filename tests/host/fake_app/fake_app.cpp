// A small application library for the host tests: it shows a label, reports its entry arguments
// and asks the permissions plugin across the channel; given "--play SOURCE" it also asks the audio
// plugin to play SOURCE and reports the answer.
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

    const int play = args.indexOf(QStringLiteral("--play"));
    if (play >= 0 && play + 1 < args.size()) {
        auto *audio = new engine::MethodChannel(host->messenger(), QStringLiteral("kavelo/audio"));
        const QVariantMap playArgs{{QStringLiteral("source"), args[play + 1]}};
        audio->invokeMethod(QStringLiteral("play"), playArgs, [guard, audio](engine::MethodResponse r) {
            if (guard)
                guard->setProperty("audio", r.isSuccess() ? QStringLiteral("played") : r.code);
            delete audio;
        });
    }
}
