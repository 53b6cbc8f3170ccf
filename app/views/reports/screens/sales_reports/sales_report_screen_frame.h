#pragma once

#include "bindings/registry.h"
#include "controllers/reports/report_data_controller.h"
#include "core/utils/coalesced_call.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

#include <functional>
#include <optional>

// The screen frame of a sales report: the controller taken from the registry (or registered then,
// starting its first load), the export gate re-read when the terminal's operator changes, the column
// choice, and one redraw per event-loop turn whatever asked for it (a change of the controller, the
// width class, the language or a choice on the screen). The page is the sales reports' page: the
// "Sales Reports" breadcrumb on desktop, an app bar with back otherwise.
class SalesReportScreenFrame : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    void readRoleGates() override;
    bool canExport() const { return canExport_; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    void setSelectedColumns(const QStringList &columns);

protected:
    explicit SalesReportScreenFrame(QWidget *parent = nullptr);
    ~SalesReportScreenFrame() override;

    template <typename C>
    C &attachController()
    {
        Registry &registry = Registry::instance();
        if (!registry.isControllerRegistered<C>())
            registry.putRecreatable<C>();
        C &controller = registry.controller<C>();
        attachSource(&controller);
        return controller;
    }
    void attachSource(ReportDataController *controller);
    void scheduleRebuild();
    void rebuild();
    // Whether a page has been built yet.
    bool built() const { return page_ != nullptr; }
    virtual QString pageTitle() const = 0;
    virtual QWidget *body(bool desktop) = 0;
    virtual void afterRebuild() {}
    // The width the page has: the navigator's pages' before the screen is placed.
    int pageWidth() const;
    // The content's column with the busy bar while the controller loads and its failure in red.
    QVBoxLayout *beginLoadColumn(QWidget *content) const;
    // Stores the reported columns and redraws.
    std::function<void(const QStringList &)> columnsAction();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    QStringList selectedColumns_;
    bool canExport_ = false;

private:
    bool desktopNow() const;
    bool unplaced() const;

    QPointer<ReportDataController> source_;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
    std::optional<bool> builtDesktop_;
    QWidget *page_ = nullptr;
};
