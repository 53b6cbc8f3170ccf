#pragma once

#include "models/reports/general_employee_report_model.h"
#include "core/widgets/painted_card_grid.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// The employees of the report as cards painted from the list (no widget per card): avatar letter,
// name and ID, then a line per visible column, label at the start and value at the end. The cards of
// every row are given once per set of rows and columns; a search only chooses which of them show, in
// which order, so a keystroke makes nothing. A tap on a card gives its row.
class QFontMetrics;

class EmployeeCardGrid : public PaintedCardGrid {
    Q_OBJECT
public:
    struct Card {
        GeneralEmployeeReportModel row;
        QString name;
        QString idLine;
        QList<QPair<QString, QString>> lines; // (column title, value) of each visible column
    };

    explicit EmployeeCardGrid(std::function<void(const GeneralEmployeeReportModel &)> onTap, QWidget *parent = nullptr);

    // Every card; none shows until placed.
    void setCards(QList<Card> cards);
    // The cards that show, as indexes into the cards, in order, perRow to a row.
    void place(QList<int> shown, int perRow);
    const QList<int> &placed() const { return shown_; }

    // The shown cards.
    int count() const override { return int(shown_.size()); }
    const Card &shownCard(int index) const { return cards_.at(shown_.at(index)); }
    int cardHeight() const override;

    static constexpr int kGap = 12;

    // The width a line's value takes on a line this wide: the whole value where it fits beside the
    // whole title, else at least half the line; the title takes what is left.
    static int valueWidthFor(const QFontMetrics &metrics, const QString &title, const QString &value, int lineWidth);
    static constexpr int kTitleGap = 8;

protected:
    void paintCard(QPainter &p, const QRect &r, int index) const override;
    void tapCard(int index) override;

private:
    int lineHeight() const;

    std::function<void(const GeneralEmployeeReportModel &)> onTap_;
    QList<Card> cards_;
    QList<int> shown_;
};
