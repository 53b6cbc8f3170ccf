/*
 * Turns the outcome of an export into snack bars. runAndTell awaits the export and sends a success
 * to showSaved, which builds its texts with savedTitle and openFailedMessage; a failed result or
 * an exception becomes one danger bar. The bars are started detached, so nothing here waits for
 * them to close.
 */
#include "views/reports/widgets/export_notice.h"

#include "core/localization/app_language.h"
#include "core/utils/bidi_safe_text.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/report_export_service.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <optional>

QString ExportNotice::savedTitle(const ExportResult &result)
{
    if (!result.savedPath)
        return {};
    // The name may run in the other direction from the sentence around it, as a Latin file name
    // does in the Arabic text.
    const QString name = isolatedText(QFileInfo(*result.savedPath).fileName());
    return tx(u"تم حفظ الملف: ", u"File saved: ", u"Dosya kaydedildi: ") + name;
}

QString ExportNotice::openFailedMessage(const ExportResult &result)
{
    if (!result.savedPath || !result.openError)
        return {};
    const QString folder = isolatedText(QDir::toNativeSeparators(QFileInfo(*result.savedPath).absolutePath()));
    return tx(u"تعذّر فتح المجلد. الملف في: ", u"The folder could not be opened. The file is in: ",
              u"Klasör açılamadı. Dosya şurada: ") +
           folder;
}

void ExportNotice::showSaved(const ExportResult &result, QWidget *context)
{
    if (!result.ok || !result.savedPath || !context)
        return;
    // An empty message means no opening error was reported, and the bar then gets no second text.
    const QString message = openFailedMessage(result);
    startDetached(AppSnackBar::success(savedTitle(result), message.isEmpty() ? std::nullopt : std::optional<QString>(message),
                                       context),
                  context);
}

QCoro::Task<void> ExportNotice::runAndTell(Exporting exporting, QPointer<QWidget> context, QString failedPrefix)
{
    std::optional<QString> failure;
    try {
        const ExportResult result = co_await exporting();
        // A result that is ok but has no savedPath ends silently, because showSaved returns
        // without a path.
        if (!result.ok)
            failure = result.error.value_or(QStringLiteral("no viewer available"));
        else if (context)
            showSaved(result, context);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Tested after the await, since the widget may have been destroyed while the export ran.
    if (failure && context)
        startDetached(AppSnackBar::danger(failedPrefix + *failure, std::nullopt, context), context);
}
