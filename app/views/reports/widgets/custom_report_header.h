#pragma once

#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class CustomBtnSingleSelectDropdown;
class QPushButton;
class ReportActionSquare;

// The title row above a report's table or cards: the title at the start and, at the end, the
// leading action, the filter button, the column menu and the export menu. An export asks the
// screen's confirmation when there is one, then runs through the export runner (column chooser,
// busy overlay, the screen's export callback).
class CustomReportHeader : public QWidget {
    Q_OBJECT
public:
    using ExportAction = std::function<QCoro::Task<void>(QString kind)>;
    using ConfirmExport = std::function<QCoro::Task<bool>(QString kind)>;
    struct Args {
        QString title;
        bool showFilter = false;
        std::function<void()> onFilterTap;
        QStringList columns;          // empty: no column menu and no chooser
        QStringList selectedColumns;  // empty: all
        std::function<void(const QStringList &)> onColumnsChanged;
        ExportAction onExport;        // none: the export menu does nothing
        ConfirmExport confirmExport;  // none: no confirmation
        QWidget *leading = nullptr;
        bool showExport = false;
    };
    explicit CustomReportHeader(Args args, QWidget *parent = nullptr);

    const Args &args() const { return args_; }
    // The export of one kind ("pdf", "excel" or "print"), as the export menu starts it.
    QCoro::Task<void> _runExport(QString kind);
    // Opens the column menu under the eye button.
    void openColumnsMenu();
    QMenu *columnsMenu() const { return columnsMenu_; }
    CustomBtnSingleSelectDropdown *exportMenu() const { return export_; }

protected:
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void placeExportMenu();
    // The filter button's look follows the window it is shown in: "Filter" with a blue icon on a
    // desktop-wide window, the icon alone on a filled button elsewhere. A header built before it
    // joins its window takes the look there.
    void styleFilter();

    Args args_;
    ReportActionSquare *eye_ = nullptr;
    QPushButton *filter_ = nullptr;
    int filterDesktop_ = -1;
    QPointer<QMenu> columnsMenu_;
    CustomBtnSingleSelectDropdown *export_ = nullptr;
};
