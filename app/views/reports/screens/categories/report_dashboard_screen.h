#pragma once

#include "models/reports/report_entity.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CustomReportCard;
class QLabel;
class QVBoxLayout;
class ReportsController;

// The report family tiles in a grid that does not scroll: 5 columns when wider than 800 px, else 2;
// 16 px between lines and 17 between columns; a cell three times as wide as high.
class ReportDashboardTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit ReportDashboardTileGrid(QList<Report> tiles, QWidget *parent = nullptr);
    static int columnsFor(double width) { return width > 800 ? 5 : 2; }
    int columns() const { return columnsFor(width()); }
    QList<CustomReportCard *> cards() const { return cards_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QList<CustomReportCard *> cards_;
};

// The entry to every report: five live counters of the pharmacy and the report families the
// signed-in user (or the terminal's operator) may open. The counters are reloaded at every opening.
class ReportDashboardScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit ReportDashboardScreen(QWidget *parent = nullptr);
    ~ReportDashboardScreen() override;

    // The tiles a user may see, in their fixed order: the report right of each tile, and the
    // profitability tile only where cost prices may be viewed.
    static QList<Report> permittedTiles(const std::function<bool(const QString &)> &hasReportPermission,
                                        bool canViewCostPrices);
    // The same for the signed-in user or the terminal's operator.
    static QList<Report> tiles();
    // The five counters from the controller's values, in the active language.
    static QList<Report> counters(const ReportsController &controller);

    void readRoleGates() override;

protected:
    void changeEvent(QEvent *event) override;
    // The section titles follow the window's width class.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void renderCounters();
    void renderTiles();
    // The word that the first download is under way, shown while it is: the figures read so far are
    // not the pharmacy's whole.

    QPointer<ReportsController> controller_;
    QVBoxLayout *countersSlot_ = nullptr;
    QVBoxLayout *tilesSlot_ = nullptr;
    QPointer<QWidget> countersView_;
    QPointer<QWidget> tilesView_;
    void sizeTitles();

    bool countersPending_ = false;
    QList<QPointer<QLabel>> titles_;
};
