#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QFileDialog>

namespace plugins {

// openFile / openFiles / getSavePath / getDirectoryPath with {"title", "initialDirectory",
// "suggestedName", "filters": "Images (*.png *.jpg)"}. Answers the chosen path(s), or null when the
// user cancels.
void registerFileSelectorPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kFileSelectorChannel);
    QPointer<QWidget> view = registrar->view();
    channel.setMethodCallHandler([view](const engine::MethodCall &call, engine::MethodResult result) {
        const QVariantMap a = call.arguments.toMap();
        const QString title = a.value(QStringLiteral("title")).toString();
        QString dir = a.value(QStringLiteral("initialDirectory")).toString();
        const QString name = a.value(QStringLiteral("suggestedName")).toString();
        if (!name.isEmpty())
            dir = dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
        auto *dialog = new QFileDialog(view ? view->window() : nullptr, title, dir,
                                       a.value(QStringLiteral("filters")).toString());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (call.method == QLatin1String("openFile")) {
            dialog->setFileMode(QFileDialog::ExistingFile);
        } else if (call.method == QLatin1String("openFiles")) {
            dialog->setFileMode(QFileDialog::ExistingFiles);
        } else if (call.method == QLatin1String("getSavePath")) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
        } else if (call.method == QLatin1String("getDirectoryPath")) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
        } else {
            delete dialog;
            result.notImplemented();
            return;
        }
        const bool many = call.method == QLatin1String("openFiles");
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, result, many](int code) {
            const QStringList files = dialog->selectedFiles();
            if (code != QDialog::Accepted || files.isEmpty())
                result.success(QVariant());
            else if (many)
                result.success(QVariant(files).toList());
            else
                result.success(files.first());
        });
        dialog->open();
    });
}

} // namespace plugins
