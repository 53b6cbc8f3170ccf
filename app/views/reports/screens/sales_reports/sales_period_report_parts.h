#pragma once

#include "controllers/reports/sales_period_report_controller.h"
#include "core/localization/app_language.h"
#include "bindings/registry.h"
#include "core/utils/coalesced_call.h"
#include "services/report_export_service.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;
#include <optional>

// The pieces the period reports of the sales (sales by hour, top selling items) share: the texts in
// a given language, the preset chips with the range line, the period dialog, the error row, the page
// frame and the export pattern.
class SalesPeriodReportParts {
public:
    SalesPeriodReportParts() = delete;
    using Dates = std::optional<QDate>;

    static QString text(AppLanguage language, QStringView ar, QStringView en, QStringView tr);
    // "All time", "Today", "This Week", "This Month", "Custom".
    static QString presetLabel(AppLanguage language, const QString &key);
    static QString salesReportsLabel(AppLanguage language);
    // "dd/MM/yyyy", empty when absent.
    static QString dateText(const Dates &date);
    // The from date, " - ", the to date.
    static QString rangeText(const Dates &from, const Dates &to);
    // The title of an export: "title - All time" without dates, "title - preset (range)" for the
    // presets, "title (range)" for a custom range.
    static QString exportTitle(AppLanguage language, const QString &title, const Dates &from, const QString &presetKey,
                               const Dates &to);
    // Whether the acting user or terminal operator may export reports ("item_reports_export"), read
    // when asked.
    static bool canExportReports();

    // A choice chip without a check mark; a tap runs the action whatever its state.
    static QWidget *chip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent,
                         const QString &objectName = {}, bool calendarIcon = false);
    // The five preset chips in a sideways-scrolling row, the current key selected: "custom" runs
    // openDialog, any other onPreset with its key.
    static QWidget *presetChips(const QString &current, std::function<void(QString)> onPreset, std::function<void()> openDialog,
                                QWidget *parent, const QString &namePrefix);
    // The five preset chips in a sideways-scrolling row and, with a day set, the range line.
    static QWidget *periodControls(SalesPeriodReportController *controller, std::function<void()> openDialog, QWidget *parent);
    // The one-period dialog: reset gives all time, any other result the custom range.
    static QCoro::Task<void> openPeriodDialog(QPointer<QWidget> screen, QPointer<SalesPeriodReportController> controller);
    // The red error icon and text with "Retry", which loads the current period again.
    static QWidget *errorRow(SalesPeriodReportController *controller, QWidget *parent);
    // The page of a report: on desktop the header with the "Sales Reports" breadcrumb and the large
    // title, else an app bar with the title and back; the body scrolls.
    static QWidget *page(const QString &title, QWidget *content, bool desktop, QWidget *parent);

    // The export of one kind: headers and rows cut to the chosen columns, then the engine; a failure
    // shows the danger snack bar while the screen is still there. Any kind other than "pdf",
    // "excel" and "print" does nothing.
    static QCoro::Task<void> runExport(QPointer<QWidget> screen, QString kind, QString fileBase, QStringList headers,
                                       QList<QStringList> rows, QStringList selectedColumns, QString title);
    // Takes the engine's place in tests.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString fileBase, QStringList headers,
                                                             QList<QStringList> rows, QString title)>;
    static Exporter &exporterForTests();
};

// The screen frame of a period report of the sales: the controller taken from the registry (or
// registered then, starting its all-time load), the export gate re-read when the terminal's
// operator changes, the column choice, and one redraw per event-loop turn whatever asked for it (a
// change of the controller, the width class, the language or a choice on the screen).
class SalesPeriodReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    void readRoleGates() override;
    bool canExport() const { return canExport_; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    void setSelectedColumns(const QStringList &columns);
    QCoro::Task<void> _openPeriodDialog();

protected:
    explicit SalesPeriodReportScreen(QWidget *parent = nullptr);
    ~SalesPeriodReportScreen() override;

    template <typename C>
    C &attachController()
    {
        Registry &registry = Registry::instance();
        if (!registry.isControllerRegistered<C>())
            registry.putRecreatable<C>();
        C &controller = registry.controller<C>();
        attach(&controller);
        return controller;
    }
    void scheduleRebuild();
    void rebuild();
    virtual QString pageTitle() const = 0;
    virtual QWidget *body(bool desktop) = 0;
    virtual void afterRebuild() {}
    // The width the page has: the navigator's pages' before the screen is placed.
    int pageWidth() const;
    // The content's column with the progress bar while loading, the error row and the period chips.
    QVBoxLayout *beginBody(QWidget *content);
    // Opens the period dialog while the screen is there.
    std::function<void()> periodDialogAction();
    // Stores the reported columns and redraws.
    std::function<void(const QStringList &)> columnsAction();

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    QStringList selectedColumns_;
    bool canExport_ = false;

private:
    void attach(SalesPeriodReportController *controller);
    bool desktopNow() const;
    bool unplaced() const;

    QPointer<SalesPeriodReportController> period_;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
    std::optional<bool> builtDesktop_;
    QWidget *page_ = nullptr;
};
