#pragma once

#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_styles.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

class QMenu;

// The print-icon export menu of report screens without a report header: "Print", "PDF File" and
// "Excel File". A choice runs through the export runner: the column chooser, then the action
// ("print", "pdf" or "excel") under the one busy overlay; a choice while an export runs is ignored.
// Compact shows the bare icon; otherwise the icon sits in a framed square of the given side and radius.
class ReportExportMenuButton : public ReportActionSquare {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>(QString kind)>;
    ReportExportMenuButton(QStringList columns, QStringList selectedColumns, std::function<void(const QStringList &)> onColumnsChanged,
                           Action onSelected, bool compact = true, double size = 44, double radius = 12, QWidget *parent = nullptr);

    QMenu *exportMenu() const { return menu_; }
    void openMenu();
    // Runs one choice as a menu entry does.
    QCoro::Task<void> choose(QString kind);

private:
    QStringList columns_;
    QStringList selected_;
    std::function<void(const QStringList &)> onColumnsChanged_;
    Action onSelected_;
    QMenu *menu_ = nullptr;
};
