#pragma once

#include "models/reports/report_entity.h"
#include "views/reports/widgets/custom_report_header.h"

#include "core/widgets/desktop_table_metrics.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class PaginationBar;
class TableSection;

// A circle holding a 24 × 24 icon: 0xFFDFEFFA (0xFF15293A dark) behind a 0xFF0277BF icon unless given.
class CustomArrowContainer : public QWidget {
    Q_OBJECT
public:
    explicit CustomArrowContainer(QString iconName, std::optional<QColor> backgroundColor = std::nullopt,
                                  std::optional<QColor> iconColor = std::nullopt, QWidget *parent = nullptr);
    QColor background() const;
    QColor iconTint() const;
    QString iconName() const { return iconName_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString iconName_;
    std::optional<QColor> background_;
    std::optional<QColor> iconColor_;
};

// The previous and next buttons of a narrow report page: previous asks for index − 1 above 0, next
// always for index + 1.
class ArrowsWidgets : public QWidget {
    Q_OBJECT
public:
    ArrowsWidgets(int index, std::function<void(int)> onChanged, QWidget *parent = nullptr);
    void previous();
    void next();

private:
    int index_;
    std::function<void(int)> onChanged_;
};

// One key-figure card: the label (with the icon at the end when shown), the value and, when asked,
// the green comparison line against the previous month.
class CustomLabeledContainer : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString label;
        QString value;
        QString iconName;
        bool showIcon = false;
        std::optional<QColor> iconColor;
        std::optional<double> changePercent;
        bool showComparison = false;
    };
    explicit CustomLabeledContainer(Args args, QWidget *parent = nullptr);
    // The comparison line for a change in per cent, in the active language.
    static QString comparisonText(double percent);
    // The shortest decimal form with at least one digit after the point (0 → "0.0", 12.5 → "12.5").
    static QString percentText(double percent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The key figures of a report in a grid whose columns follow the window width: from 1000 px up to 6,
// from 600 px up to 4, narrower 2 (1 for a single card); 16 px between cards and lines.
class CustomExplinationGrid : public QWidget {
    Q_OBJECT
public:
    CustomExplinationGrid(QList<Report> items, bool showIcons, QWidget *parent = nullptr);
    static int columnsFor(double windowWidth, int count);
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void relayout();
    QList<QWidget *> cards_;
    QGridLayout *grid_ = nullptr;
    int columns_ = 0;
};

// The same key-figure cards in one row of equal slots, 16 px apart, with the comparison line.
class ReportsRowWidget : public QWidget {
    Q_OBJECT
public:
    ReportsRowWidget(QList<Report> items, bool showComparison, std::optional<bool> showIcons = std::nullopt, QWidget *parent = nullptr);
};

// A plain rounded report card: the report box decoration behind what is laid in it.
class ReportBoxCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The large page title under a report page's desktop header; 20 px below it when asked.
class CustomDesktopLabel : public QWidget {
    Q_OBJECT
public:
    CustomDesktopLabel(QString title, bool bottomGap, QWidget *parent = nullptr);
    // The title in the active language, read again at each language switch.
    CustomDesktopLabel(std::function<QString()> title, bool bottomGap, QWidget *parent = nullptr);
    void setTitle(const QString &title);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::function<QString()> titleSource_;
    QWidget *tile_ = nullptr;
};

// A caption above a single-choice drop-down, as the report filter dialogs use it.
class CustomLabeledOneSelectDropItem : public QWidget {
    Q_OBJECT
public:
    CustomLabeledOneSelectDropItem(QStringList items, QString label, QString value, std::function<void(const QString &)> onChanged,
                                   double bottomGap, QWidget *parent = nullptr);
};

// The lower half of a desktop report page: the report header, the search or page-size bar, the report
// table limited to the chosen columns, and the pager.
class CustomReportMovementLowerSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString title;
        QStringList columns;
        QStringList selectedColumns;
        std::function<void(const QStringList &)> onColumnsChanged;
        std::function<void()> onFilterTap;
        CustomReportHeader::ExportAction onExport;
        CustomReportHeader::ConfirmExport confirmExport;
        bool showExport = false;
        std::optional<TableRows> rows;
        // In place of rows: rows made as the table draws them, for a page of many rows.
        std::optional<TableRowSource> rowSource;
        TableRow fallbackRow;
        std::optional<int> totalCount;
        int pageSize = 10;
        int currentPage = 1;
        std::function<void(int)> onPageChanged;
        std::function<void(const QString &)> onPageSizeChanged;
        // Stands for the search field's text controller: the search field is shown when set and
        // reports every change of its text.
        std::function<void(const QString &)> onSearchChanged;
        std::optional<QString> searchHint;
        // The text the search field starts with (what was typed before a redraw).
        QString searchText;
        QWidget *toolbar = nullptr;
        QList<QPointer<QWidget>> cellWidgets;
        std::optional<double> labelFlex, valueFlex, trailingFlex;
        bool hideSelection = false;
        std::function<void(int)> onRowTap;
        std::function<std::optional<bool>(int)> isRowEmphasized;
        bool sortable = false;
    };
    explicit CustomReportMovementLowerSection(Args args, QWidget *parent = nullptr);
    // The desktop table's height for a window of this height: height − 260 within 260 … 600.
    static int tableHeightFor(double windowHeight);
    // The pager's total: the count, else the number of rows, else 1.
    static int paginationTotal(const Args &args);
    CustomReportHeader *header() const { return header_; }
    TableSection *table() const { return table_; }
    PaginationBar *pagination() const { return pagination_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CustomReportHeader *header_ = nullptr;
    TableSection *table_ = nullptr;
    PaginationBar *pagination_ = nullptr;
};
