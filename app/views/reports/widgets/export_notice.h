#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

struct ExportResult;

// What a finished export tells the user when it wrote a file: that the file was saved, by its name,
// and, when the file or its folder could not be opened afterwards, only that and where the file is.
class ExportNotice {
public:
    ExportNotice() = delete;

    static QString savedTitle(const ExportResult &result);
    static QString openFailedMessage(const ExportResult &result);
    // Shows the success bar for a result that wrote a file; does nothing otherwise.
    static void showSaved(const ExportResult &result, QWidget *context);

    using Exporting = std::function<QCoro::Task<ExportResult>()>;
    // Runs an export and tells how it ended while the context is still shown: the success bar for a
    // file written, else the danger bar with failedPrefix and the error ("no viewer available" when
    // it names none) or what the export threw.
    static QCoro::Task<void> runAndTell(Exporting exporting, QPointer<QWidget> context, QString failedPrefix);
};
