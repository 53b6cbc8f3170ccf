#pragma once

#include "core/utils/label_tables.h"

#include <QWidget>

#include <functional>

class QLabel;

// The notice that the cost and profit figures are provisional while the first download runs. With
// readiness ready it is hidden and takes no space.
class ProvisionalCostBanner : public QWidget {
    Q_OBJECT
public:
    explicit ProvisionalCostBanner(ReportCostReadiness readiness = ReportCostReadiness::ready, QWidget *parent = nullptr);
    void setReadiness(ReportCostReadiness readiness);
    ReportCostReadiness readiness() const { return readiness_; }
    static QString text();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ReportCostReadiness readiness_;
};

// The warning that items sold in the period have no worked-out cost: how many, how much of the sales
// value lies outside net profit, and the link that opens their list. A tap anywhere runs onTap.
class _MissingCostBanner : public QWidget {
    Q_OBJECT
public:
    struct Args {
        int itemCount = 0;
        int lineCount = 0;
        double amount = 0;
        std::function<QString(double)> formatMoney;
        std::function<void()> onTap;
    };
    explicit _MissingCostBanner(Args args, QWidget *parent = nullptr);
    static QString firstLine(int itemCount);
    // Empty when the amount is within 0.005 of 0.
    static QString secondLine(int itemCount, int lineCount, double amount, const std::function<QString(double)> &formatMoney);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    std::function<void()> onTap_;
};
