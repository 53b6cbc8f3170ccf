#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// One invoice of the sales journal on narrow windows: the header with the return badge and the
// date, up to five lines, the count of the lines not shown, the summary row and the payments footer.
class SalesJournalCard : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QString name;
        QString quantity;
        QString returned; // empty without a return
        QString value;
    };
    struct Args {
        QString title;
        QString dateText;
        QList<Line> lines;
        int itemCount = 0;
        QString totalLabel;
        QString totalValue;
        QString payments;
        QString discount;
        QString paymentMethod;
        bool isReturn = false;
    };
    explicit SalesJournalCard(const Args &args, QWidget *parent = nullptr);

    // The red of returns: the badge text and the "Returned value" lines.
    static QColor returnRed();
    // The tint behind the return badge.
    static QColor returnTint();
};
