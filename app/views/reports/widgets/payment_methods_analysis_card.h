#pragma once

#include "models/reports/report_chart_data.h"
#include "models/reports/sales_movement_report_data_model.h"
#include "views/reports/widgets/charts/chart_card.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class BasicPieChart;

// The ring of the payment methods: a pie of cash, bank, cheque and debit clockwise from twelve
// o'clock, a method without money drawing no slice, with a disc in the card colour over its middle.
class _Donut : public QWidget {
    Q_OBJECT
public:
    _Donut(SalesPaymentMethodsModel totals, double size, QWidget *parent = nullptr);
    // The slices drawn, in order.
    QList<PieChartSectionData> sections() const;
    double size() const { return size_; }
    BasicPieChart *pie() const { return pie_; }

private:
    double size_;
    BasicPieChart *pie_ = nullptr;
};

// One legend line: marker, label, amount and its share of all sales.
class _LegendRow : public QWidget {
    Q_OBJECT
public:
    _LegendRow(QColor marker, QString label, double amount, double grandTotal, bool bankSubRow, QWidget *parent = nullptr);
    // amount ÷ grand total as a per cent with two decimals; "0.00%" without a grand total.
    static QString _percent(double amount, double grandTotal);
    QColor marker() const { return marker_; }
    QString label() const { return label_; }
    QString share() const { return share_; }
    bool bankSubRow() const { return bankSubRow_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor marker_;
    QString label_;
    QString share_;
    bool bankSubRow_;
    QWidget *markerBox_ = nullptr;
};

// Cash, Bank with one sub-row per bank slice, Check and Debit.
class _Legend : public QWidget {
    Q_OBJECT
public:
    _Legend(SalesPaymentMethodsModel totals, QList<SalesBankSliceModel> bankSlices, double grandTotal, QWidget *parent = nullptr);
    QList<_LegendRow *> rows() const { return rows_; }
    // The marker of the i-th bank sub-row: the bank colour blended towards the card colour.
    static QColor subRowMarker(int index);

private:
    QList<_LegendRow *> rows_;
};

// The sales of a period by payment method: a donut and a legend with amounts and shares, side by
// side on desktop and one under the other otherwise.
class PaymentMethodsAnalysisCard : public ChartCard {
    Q_OBJECT
public:
    PaymentMethodsAnalysisCard(SalesPaymentMethodsModel totals, QList<SalesBankSliceModel> bankSlices,
                               std::optional<double> availableWidth = std::nullopt, QWidget *parent = nullptr);
    // (w − 32) × 0.42 within 150 … 220 for an available width w; without one 220 on desktop, else 200.
    static double donutSize(std::optional<double> availableWidth, bool desktop);
    static QColor cardColor();
    _Donut *donut() const { return donut_; }
    _Legend *legend() const { return legend_; }

private:
    _Donut *donut_ = nullptr;
    _Legend *legend_ = nullptr;
};
