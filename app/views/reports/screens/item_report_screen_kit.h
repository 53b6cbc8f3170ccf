#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QVBoxLayout;
class QWidget;
struct ExportResult;

// What the item report screens share: their frame under the shell header, the items report right
// and the export of a report table.
class ItemReportScreenKit {
public:
    ItemReportScreenKit() = delete;

    // "Items Reports", the breadcrumb section of every item report page.
    static QString sectionTitle();
    // Puts the shell header (section "Items Reports", the page title, both read again at each
    // language switch) above the page when the shell runs, and returns the page's column.
    static QVBoxLayout *frame(QWidget *screen, std::function<QString()> pageTitle);
    // Replaces the page's body (deleting the old one) with a new, empty one at the end of the page's
    // column, and returns the new body's column.
    static QVBoxLayout *freshBody(QWidget *&body, QVBoxLayout *page, const QString &objectName, int spacing);
    // Shows a filter body in the report dialog, returning at once.
    static void showDialog(QWidget *screen, QWidget *body);
    // The direct-route gate of the item reports.
    static bool canOpen();

    // The export engine as the screens call it; tests replace it.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString base, QStringList headers,
                                                              QList<QStringList> rows, QString title)>;
    static Exporter &exporter();
    // Cuts the table to the chosen columns and runs the export of that kind; a failure shows
    // "Export failed: " and its message while the screen is shown.
    static QCoro::Task<void> runExport(QWidget *screen, QString kind, QString base, QString title, QStringList columns,
                                       QList<QStringList> rows, QStringList selected);
};
