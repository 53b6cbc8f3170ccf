#pragma once

#include "bindings/registry.h"
#include "controllers/reports/report_data_controller.h"
#include "core/utils/coalesced_call.h"
#include "core/utils/observable.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

#include <functional>
#include <memory>
#include <optional>

// The screen frame of a sales report: the controller taken from the registry (or registered then,
// starting its first load), the export gate re-read when the terminal's operator changes, the column
// choice, and one redraw per event-loop turn whatever asked for it (a change of the controller, the
// width class, the language or a choice on the screen). The page is the sales reports' page: the
// "Sales Reports" breadcrumb on desktop, an app bar with back otherwise.
//
// A screen whose page is costly to make gives its body in parts: a redraw the controller asks for
// makes one part per event-loop turn into a new page that stays hidden, and shows it in place of the
// old one once the last part is made. A screen that names the values its page shows keeps its page
// while none of them changes: a load then only shows or hides the busy bar and the failure text.
class SalesReportScreenFrame : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    void readRoleGates() override;
    bool canExport() const { return canExport_; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    void setSelectedColumns(const QStringList &columns);
    // A new page is being made in parts (the one shown stays until it is whole), or is due to be.
    bool pageInTheMaking() const;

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
    // One part of the body: it adds its widgets to the column of the content beginLoadColumn made.
    using BodyPart = std::function<void(QVBoxLayout *column, QWidget *content)>;
    // The body in parts, made one per turn when the controller changes; none (the default): body()
    // is made at once.
    virtual QList<BodyPart> bodyParts(bool desktop);
    // The controller's values the page shows; those of `inPlace` the page can take in place when a
    // load fills in the rest behind its first rows (see updateInPlace).
    void watchPageData(const QList<ObservableBase *> &values, const QList<ObservableBase *> &inPlace = {});
    // The rest of a load is in and only values watched in place changed: the page shown takes them
    // without being made again (what is typed, the scroll and the focus stay). False when it cannot:
    // the page is made again.
    virtual bool updateInPlace(QWidget *page);
    // Stores the reported columns and redraws.
    std::function<void(const QStringList &)> columnsAction();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    QStringList selectedColumns_;
    bool canExport_ = false;

private:
    struct PageInParts;
    bool desktopNow() const;
    bool unplaced() const;
    void sourceChanged();
    void sourceFilled();
    void rebuildInParts();
    void buildNextPart();
    void dropPageInParts();
    void showPage(QWidget *next, bool desktop);
    // The busy bar and the failure text of a page, as the controller stands now.
    void showLoadState(QWidget *page) const;

    QPointer<ReportDataController> source_;
    CoalescedCall rebuildLater_{this, [this] { rebuildInParts(); }};
    CoalescedCall nextPart_{this, [this] { buildNextPart(); }};
    std::optional<bool> builtDesktop_;
    QWidget *page_ = nullptr;
    std::unique_ptr<PageInParts> building_;
    bool watchesData_ = false;
    // A watched value changed since the page (or the one being made) began.
    bool dataChanged_ = false;
    // A value watched in place changed since then.
    bool inPlaceChanged_ = false;
};
