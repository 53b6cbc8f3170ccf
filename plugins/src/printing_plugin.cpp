#include "plugins/plugin_registration.h"

#include "engine/method_channel.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace plugins {

// printers → [{"name","isDefault"}]; printPages {"name": job name, "pages": [PNG bytes …]} shows the
// print dialog and prints one page per image, answering true when printed and false when cancelled.
void registerPrintingPlugin(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), kPrintingChannel);
    QPointer<QWidget> view = registrar->view();
    channel.setMethodCallHandler([view](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("printers")) {
            QVariantList list;
            const QString def = QPrinterInfo::defaultPrinterName();
            for (const QString &name : QPrinterInfo::availablePrinterNames())
                list << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("isDefault"), name == def}};
            result.success(list);
            return;
        }
        if (call.method != QLatin1String("printPages")) {
            result.notImplemented();
            return;
        }
        const QVariantMap a = call.arguments.toMap();
        QList<QImage> pages;
        for (const QVariant &p : a.value(QStringLiteral("pages")).toList()) {
            QImage img = QImage::fromData(p.toByteArray());
            if (img.isNull())
                return result.error(QStringLiteral("bad_args"), QStringLiteral("a page could not be read"));
            pages << img;
        }
        if (pages.isEmpty())
            return result.error(QStringLiteral("bad_args"), QStringLiteral("nothing to print"));
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            return result.error(QStringLiteral("no_printer"), QStringLiteral("No printer is installed."));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(a.value(QStringLiteral("name")).toString());
        auto *dialog = new QPrintDialog(printer.get(), view ? view->window() : nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, dialog, [printer, pages, result](int code) {
            if (code != QDialog::Accepted)
                return result.success(false);
            QPainter painter;
            if (!painter.begin(printer.get()))
                return result.error(QStringLiteral("print_failed"), QStringLiteral("The printer could not be started."));
            for (int i = 0; i < pages.size(); ++i) {
                if (i > 0)
                    printer->newPage();
                const QRect target = painter.viewport();
                QSize size = pages[i].size();
                size.scale(target.size(), Qt::KeepAspectRatio);
                painter.setViewport(target.x(), target.y(), size.width(), size.height());
                painter.setWindow(pages[i].rect());
                painter.drawImage(0, 0, pages[i]);
                painter.setViewport(target);
            }
            painter.end();
            result.success(true);
        });
        dialog->open();
    });
}

} // namespace plugins
