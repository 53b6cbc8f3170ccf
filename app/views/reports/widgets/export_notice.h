#pragma once

#include <QString>

class QWidget;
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
};
