#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <optional>

// Report columns: the user's choice of columns (labels; empty means all) against a table's columns.
class ReportColumnUtils {
public:
    ReportColumnUtils() = delete;
    // The chosen columns in column order; all of them when the choice is empty or matches none.
    static QStringList resolveSelectedColumns(const QStringList &columns, const QStringList &selected);
    // The resolved columns and every row cut down to them (a missing cell gives an empty text).
    static QPair<QStringList, QList<QStringList>> filterExportData(const QStringList &columns, const QList<QStringList> &rows,
                                                                   const QStringList &selected);
    // Asks which columns to export; none when cancelled.
    static QCoro::Task<std::optional<QStringList>> showColumnsDialog(QWidget *context, QStringList columns, QStringList selected);
};

// The export menu of report screens: "Print", "PDF File" and "Excel File". A choice asks for the
// columns, reports them, and runs the action ("print", "pdf" or "excel") under the one busy overlay;
// a choice while an export runs is ignored.
class ReportExportMenuButton : public QToolButton {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>(QString kind)>;
    ReportExportMenuButton(QStringList columns, QStringList selectedColumns, std::function<void(const QStringList &)> onColumnsChanged,
                           Action onSelected, bool compact = true, QWidget *parent = nullptr);

    // Runs one choice as a menu entry does.
    QCoro::Task<void> choose(QString kind);
    static bool exportRunning();

private:
    QStringList columns_;
    QStringList selected_;
    std::function<void(const QStringList &)> onColumnsChanged_;
    Action onSelected_;
};
