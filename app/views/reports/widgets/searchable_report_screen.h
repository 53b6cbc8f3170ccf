#pragma once

#include "core/utils/coalesced_call.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MyTextField;
class QToolButton;
class QVBoxLayout;

// The frame of a party report screen with a search field: the page (or the report no-permission
// state without the report right) rebuilt once per event-loop turn whatever asked for it, the right
// and the export right read again when the terminal's operator changes, and a search field that
// outlives the rebuilds so that no key typed is lost to a reload or a language switch.
class SearchableReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    ~SearchableReportScreen() override;

    MyTextField *searchField() const { return searchField_; }
    bool canExport() const { return canExport_; }
    bool canView() const { return canView_; }
    void readRoleGates() override;

protected:
    // The search hint is read again at each language switch.
    SearchableReportScreen(const QString &objectName, std::function<QString()> searchHint, const QString &searchName,
                           QWidget *parent);

    // Starts reading the rights; the subclass calls it once its controller is set.
    void startGates();
    void scheduleRebuild();
    // The search field placed in the parent (it goes back to the screen at the next rebuild).
    MyTextField *placeSearchField(QWidget *parent);
    // The "✕" button named `name` that empties the search field, then runs `afterClear` while the
    // screen is there.
    QToolButton *clearSearchButton(QWidget *parent, const QString &name, std::function<void()> afterClear);

    virtual QString pageTitle() const = 0;
    // The breadcrumb before the title on desktop; none: the title alone.
    virtual std::optional<QString> sectionTitle() const { return std::nullopt; }
    // Whether the acting user or operator may see the report.
    virtual bool permitted() const = 0;
    virtual QWidget *body(bool desktop) = 0;
    // Runs after the rights were read again, before the rebuild.
    virtual void rightsRead(bool couldView) { Q_UNUSED(couldView) }

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    MyTextField *searchField_ = nullptr;
    QWidget *page_ = nullptr;
    QVBoxLayout *root_ = nullptr;
    bool canExport_ = false;
    bool canView_ = false;
    std::optional<bool> builtDesktop_;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
};
