#pragma once

#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/report_layout.h"

#include <QCoroTask>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The titled stacked-bar card of the sample item reports: the title (with a drop-down when asked) and
// a paged stacked bar chart with its track and arrow badge.
class CustomReportAnalysis : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList options;
        QString selectedOption;
        std::optional<QColor> barColor;           // none: 0xFF07BD74 at 80 %
        QStringList bottomLabels;
        double top = 0;
        std::optional<double> leftLabelReserve;   // none: 42
        std::optional<double> valueLabelCount;
        QList<QList<QList<double>>> pages;
        QString title;
        bool showDropdown = false;
    };
    explicit CustomReportAnalysis(Args args, QWidget *parent = nullptr);
};

// A pill's text and colours.
struct BtnProparties {
    QString text;
    QColor textColor;
    QColor backgroundColor;
};

// A table cell holding a "0%" pill in the record's colours, at the start and centred vertically.
class ContainerTable : public QWidget {
    Q_OBJECT
public:
    explicit ContainerTable(BtnProparties properties, QWidget *parent = nullptr);
};

// The shared body of the two sample screens: the page column, the page and page-size state, and a
// redraw that keeps the one sample row.
class _ItemSampleScreen : public QWidget {
    Q_OBJECT
public:
    int currentPage() const { return page_; }
    int pageSize() const { return pageSize_; }
    void setPage(int page);
    void setPageSize(const QString &text);
    virtual void openFilterDialog() = 0;

protected:
    _ItemSampleScreen(QString objectName, std::function<QString()> pageTitle, QWidget *parent);
    void changeEvent(QEvent *event) override;
    virtual void fill(QVBoxLayout *column) = 0;
    void redraw();
    // The sample table: one sample row, the page and page-size choices kept, the filter dialog on tap.
    QWidget *sampleSection(CustomReportMovementLowerSection::Args args);
    // The filter dialog of a sample: the date fields between the given drop-downs; its buttons do nothing.
    using Redraw = std::function<void()>;
    void openSampleFilter(std::function<QWidget *(Redraw)> leading, std::function<QWidget *(Redraw)> trailing);
    // A captioned drop-down whose choice replaces the label and redraws the dialog.
    QWidget *labelPicker(const QStringList &items, const QString &caption, QString *label, Redraw redraw);

    DateTextController from_;
    DateTextController to_;

private:
    std::function<QString()> pageTitle_;
    QVBoxLayout *content_ = nullptr;
    QWidget *body_ = nullptr;
    int page_ = 1;
    int pageSize_ = 10;
};

// A sample layout of an item turnover report: fixed figures, chart and one sample row.
class ItemTurnoverReportsScreen : public _ItemSampleScreen {
    Q_OBJECT
public:
    explicit ItemTurnoverReportsScreen(QWidget *parent = nullptr);
    QString timePeriodLabel() const { return periodLabel_; }
    void openFilterDialog() override;

protected:
    void fill(QVBoxLayout *column) override;

private:
    QString periodLabel_;
};

// A sample layout of an item profit report: fixed figures, chart and one sample row.
class ProfitReportsItemsScreen : public _ItemSampleScreen {
    Q_OBJECT
public:
    explicit ProfitReportsItemsScreen(QWidget *parent = nullptr);
    QString sortingLabel() const { return sortingLabel_; }
    void openFilterDialog() override;

protected:
    void fill(QVBoxLayout *column) override;

private:
    QString sortingLabel_;
};
