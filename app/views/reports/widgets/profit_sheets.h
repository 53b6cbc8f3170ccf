#pragma once

#include "core/widgets/painted_text_widget.h"
#include "models/reports/profit_breakdown_data.h"
#include "views/reports/widgets/profit_derivation.h"
#include "views/reports/widgets/profit_sheet_shell.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// A quantity without decimals when whole, else with two; a return keeps its minus sign.
QString _formatQuantity(double quantity);

// One day (or month) from its sales value down to its final net profit, then its invoices.
class DayProfitSheet {
public:
    DayProfitSheet() = delete;
    static QList<ProfitStep> steps(const DailyProfitRow &row);
    static ProfitSheetBadge::Look badge(const DailyProfitRow &row);
    static QWidget *build(const DailyProfitRow &row, const QList<InvoiceProfitRow> &invoices, bool desktop);
    static QCoro::Task<void> show(QWidget *context, DailyProfitRow row, QList<InvoiceProfitRow> invoices);
};

// One employee's sales down to the profit from invoices before expenses, then the employee's
// invoices. The period label, when given, leads the subtitle.
class EmployeeProfitSheet {
public:
    EmployeeProfitSheet() = delete;
    static QList<ProfitStep> steps(const EmployeeProfitRow &row);
    static QString title(const EmployeeProfitRow &row);
    static QString subtitle(const EmployeeProfitRow &row, const std::optional<QString> &periodLabel);
    static ProfitSheetBadge::Look badge(const EmployeeProfitRow &row);
    static QWidget *build(const EmployeeProfitRow &row, const QList<InvoiceProfitRow> &invoices,
                          const std::optional<QString> &periodLabel, bool desktop);
    static QCoro::Task<void> show(QWidget *context, EmployeeProfitRow row, QList<InvoiceProfitRow> invoices,
                                  std::optional<QString> periodLabel = std::nullopt);
    // Why expenses appear on the day rows only.
    static QString expensesNote();
};

// One invoice from its sale price down to the invoice profit before expenses, then its lines.
class InvoiceProfitSheet {
public:
    InvoiceProfitSheet() = delete;
    static QList<ProfitStep> steps(const InvoiceProfitRow &row);
    static std::optional<QString> subtitle(const InvoiceProfitRow &row);
    static QWidget *build(const InvoiceProfitRow &row, bool desktop);
    static QCoro::Task<void> show(QWidget *context, InvoiceProfitRow row);
};

// One invoice in a list: number, return badge, margin chip, details and amounts; a tap opens its sheet.
class InvoiceProfitTile : public QWidget {
    Q_OBJECT
public:
    InvoiceProfitTile(InvoiceProfitRow row, bool showEmployee, QWidget *parent = nullptr);
    const InvoiceProfitRow &row() const { return row_; }
    // The time, the party and (when shown) the employee, joined; empty when none.
    static QString detailLine(const InvoiceProfitRow &row, bool showEmployee);

protected:
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    InvoiceProfitRow row_;
};

// The card of a sheet's invoices. Its tiles are built as they scroll into view, so a month of
// thousands of invoices opens at once.
class InvoiceProfitList : public QWidget {
    Q_OBJECT
public:
    InvoiceProfitList(QList<InvoiceProfitRow> invoices, bool showEmployee, QWidget *parent = nullptr);
    int builtCount() const { return built_; }
    int invoiceCount() const { return int(invoices_.size()); }
    // Builds tiles until the list reaches this far below the visible part of its scroll area.
    static constexpr int kAheadPx = 800;
    static constexpr int kChunk = 15;

protected:
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void buildMore();
    void fillVisible();
    void parkFarPages();

    struct Page {
        QWidget *page;
        QWidget *body;
        int parkedWidth;
    };
    QList<Page> pages_;

    QList<InvoiceProfitRow> invoices_;
    bool showEmployee_;
    int built_ = 0;
    QVBoxLayout *tiles_ = nullptr;
    QPointer<QScrollArea> scroll_;
    bool filling_ = false;
    bool awaitingLayout_ = false;
};

// The product lines of one invoice.
class _InvoiceLinesCard : public QWidget {
    Q_OBJECT
public:
    explicit _InvoiceLinesCard(const InvoiceProfitRow &row, QWidget *parent = nullptr);
};

// One product line: name, margin chip or the excluded badge, and its figures.
class _InvoiceLineTile : public QWidget {
    Q_OBJECT
public:
    explicit _InvoiceLineTile(const InvoiceProfitLine &line, QWidget *parent = nullptr);
};

// A wrapping row of label-and-value pairs, drawn by the one widget: a list of thousands of invoice
// tiles holds one such row per tile, so none of its texts is a widget of its own.
class ProfitFigurePairs : public PaintedTextWidget<QWidget> {
    Q_OBJECT
public:
    // (label, value, value colour; invalid for the main text colour)
    using Pair = std::tuple<QString, QString, QColor>;
    explicit ProfitFigurePairs(QList<Pair> pairs, QWidget *parent = nullptr);
    QStringList values() const;
    QColor valueColor(qsizetype index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refont() override;
    struct Placed {
        QRect label, value;
    };
    // Each pair's label and value boxes at the width, flowing from the leading edge and wrapping
    // whole pairs; the height they take.
    int arrange(int width, QList<Placed> *placed) const;
    QList<Pair> pairs_;
    QFont labelFont_, valueFont_;
    mutable QList<QSize> sizes_; // per pair: label width, value width (height of the line below)
};
