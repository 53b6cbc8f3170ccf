#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

// The money text of the profit sheets, section rows and tiles: two decimals, whole amounts too, as
// every screen writes money, then a space and the pharmacy's currency symbol when one is configured.
QString formatReportMoney(double amount);

// A fully rounded pill tinted with its colour at 12 %: an optional icon, then the bold text in the colour.
class ProfitPill : public QWidget {
    Q_OBJECT
public:
    ProfitPill(QString text, QColor color, std::optional<QString> icon, double pixelSize, QMargins padding,
               QWidget *parent = nullptr);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    bool hasIcon() const { return hasIcon_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QColor color_;
    bool hasIcon_;
};

// A small coloured pill beside titles and in tiles.
class ProfitSheetBadge : public ProfitPill {
    Q_OBJECT
public:
    struct Look {
        QString label;
        QColor color;
        std::optional<QString> icon;
    };
    explicit ProfitSheetBadge(Look look, QWidget *parent = nullptr);
};

// A margin percentage in green (0 or more) or red (below 0, or not a number), after an optional label.
class ProfitMarginChip : public ProfitPill {
    Q_OBJECT
public:
    ProfitMarginChip(double marginPercent, std::optional<QString> label = std::nullopt, bool compact = false,
                     QWidget *parent = nullptr);
    static QString chipText(double marginPercent, const std::optional<QString> &label);
    static QColor chipColor(double marginPercent);
};

// The frame of a profit sheet: the drag handle on narrow windows, the header (icon tile, title with
// its badge, subtitle, close button) and the scrolling body. On narrow windows the frame takes
// heightFactor of the window height; on desktop the body takes the height its content needs.
class ProfitSheetShell : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString title;
        std::optional<QString> subtitle;
        std::optional<ProfitSheetBadge::Look> badge;
        QString icon;
        QList<QWidget *> children;
        double heightFactor = 0.82;
        bool desktop = true;
    };
    explicit ProfitSheetShell(Args args, QWidget *parent = nullptr);
    QScrollArea *scrollArea() const { return scroll_; }
    bool desktop() const { return desktop_; }

protected:
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeight();

    QScrollArea *scroll_ = nullptr;
    double heightFactor_;
    bool desktop_;
};

// The scrolling body of a sheet: on desktop it asks for its content's whole height (the dialog limits
// it), on narrow windows it fills the sheet and scrolls inside it.
QScrollArea *profitSheetScroll(QWidget *content, bool desktop, QWidget *parent);

// Builds a sheet for the window it opens over (told whether that window is desktop-wide).
using ProfitSheetBuilder = std::function<QWidget *(bool desktop)>;
// Opens the sheet as a dialog (all corners 24, at most 680 × 760) on a desktop-wide window and as a
// bottom sheet otherwise; returns when it is closed.
QCoro::Task<void> showProfitSheet(QWidget *context, ProfitSheetBuilder sheet);
