#pragma once

#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/report_entity.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// What each sample screen makes for the frame, declared in the screen's class.
#define KAVELO_PLACEHOLDER_REPORT_PARTS                                                                                \
    Titles titles() const override;                                                                                    \
    QList<Report> makeCards() const override;                                                                          \
    QWidget *chart() const override;                                                                                   \
    TableRow sampleRow() const override;

// The frame of the sample report screens: zero-valued cards, a chart of fixed values and a table of
// one sample row, with paging and rows-per-page controls that redraw without changing the figures.
// The cards and the column titles are made again whenever the language or the window size changes.
// Nothing is read from the database and nothing is exported.
class PlaceholderReportScreen : public QWidget {
    Q_OBJECT
public:
    int currentPage() const { return page_; }
    int rowsPerPage() const { return pageSize_; }
    void setPage(int page);
    void setPageSize(const QString &text);
    const QString &selectedOption() const { return selectedOption_; }
    const QList<Report> &cards() const { return cards_; }
    const QStringList &columnTitles() const { return columns_; }
    CustomFilterDatePickerWidget *filterDialog() const { return dialog_; }
    QWidget *supplierFilterDialog() const { return supplierDialog_; }
    virtual void openFilterDialog() = 0;

    // The five column titles every sample screen shows.
    static QStringList placeholderColumns();

    DateTextController fromDateController;
    DateTextController toDateController;
    DateTextController searchController; // not shown on the screens without a search
    DateTextController dateController;   // the third date of the screens that have one

protected:
    struct Titles {
        QString appBar;
        QString section; // the breadcrumb's section in the desktop header
        QString page;
        bool sectionLabel = true;
        QString lowerTitle;
        // The supplier screens' search field: its hint (none: no search field).
        std::optional<QString> searchHint;
    };
    PlaceholderReportScreen(const QString &objectName, QWidget *parent);

    virtual Titles titles() const = 0;
    virtual QList<Report> makeCards() const = 0;
    virtual QWidget *chart() const = 0;
    virtual TableRow sampleRow() const = 0;
    // Run with the cards whenever the dependencies change (the screens that reset their option).
    virtual void dependenciesChanged() {}
    // What stands between the chart and the lower section; none by default.
    virtual QWidget *extraContent(QWidget *parent) { Q_UNUSED(parent); return nullptr; }
    // Whether the cards and column titles are made again at every redraw, not only when the
    // dependencies change.
    virtual bool remakesCardsOnRedraw() const { return false; }

    // The first build; the subclass calls it once it can make its parts.
    void start();
    void redraw();
    // The filter dialog: the caption and its one-choice drop-down above the date fields, and a third
    // date field when asked. Its buttons do nothing.
    struct Filter {
        QString dropLabel;
        QStringList options;
        QString emptyText; // shown while no option is chosen
        bool thirdDate = false;
        std::optional<QString> dateLabel, dateHint;
    };
    void openOptionFilter(Filter filter);
    // The supplier screens' filter dialog: the two dates, "Filter Supplier" and "Filter Suppliers",
    // and the supplier drop-down over the options. Its buttons do nothing.
    void openSupplierFilter(const QStringList &supplierOptions);
    static QVariantMap cell(const QString &label, const QString &value);
    // A card of only a title and a value text.
    static Report card(const QString &title, const QString &value);
    // "0 " and the unit word.
    static QString zeroOf(const QString &unit) { return QStringLiteral("0 ") + unit; }

    QString selectedOption_;

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshDependencies();
    void build();

    QList<Report> cards_;
    QStringList columns_;
    int page_ = 1;
    int pageSize_ = 10;
    QVBoxLayout *root_ = nullptr;
    QWidget *body_ = nullptr;
    QPointer<CustomFilterDatePickerWidget> dialog_;
    QPointer<QWidget> supplierDialog_;
    bool started_ = false;
    bool redrawQueued_ = false;
};
