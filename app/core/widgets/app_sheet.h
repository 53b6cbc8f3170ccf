#pragma once

#include "core/styles/decoration.h"

#include <QColor>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class QHBoxLayout;
class QVBoxLayout;

#include <functional>
#include <optional>

// The card a sheet or an alert panel sits on: its background with rounded corners, the content
// filling it.
class SheetCard : public QWidget {
    Q_OBJECT
public:
    SheetCard(QWidget *content, QColor background, BorderRadiusDirectional corners, QWidget *parent = nullptr);
    QWidget *content() const { return content_; }
    BorderRadiusDirectional corners() const { return corners_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *content_;
    QColor background_;
    BorderRadiusDirectional corners_;
};

// The shares of the window height a draggable bottom sheet opens at and may be dragged between.
struct DraggableSheetSizes {
    double initial = 0.5;
    double minimum = 0.25;
    double maximum = 1.0;
};

// A bottom sheet's content that the user drags up and down: its height is a share of the modal
// layer's height, from the initial share between the minimum and the maximum. Let go below the
// minimum, the sheet closes with no result.
class DraggableSheetFrame : public QWidget {
    Q_OBJECT
public:
    DraggableSheetFrame(QWidget *content, DraggableSheetSizes sizes, QWidget *parent = nullptr);
    double extent() const { return extent_; }
    void setExtent(double extent);
    DraggableSheetSizes sizes() const { return sizes_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override;
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    int availableHeight() const;
    DraggableSheetSizes sizes_;
    double extent_;
    std::optional<double> dragStartY_;
    double dragStartExtent_ = 0;
};

// A scroll area that asks for its content's whole height, so that a dialog holding it takes only the
// height it needs and scrolls beyond its limit.
class SheetScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SheetScrollArea(QWidget *content, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows a panel as a centred dialog on desktop windows and as a bottom sheet elsewhere. The
// panel closes itself with ModalLayer::close(panel, result); a click outside gives no result.
class AppSheet {
public:
    AppSheet() = delete;
    using Builder = std::function<QWidget *()>;
    // Builds the panel; told whether it sits in the bottom sheet (true) or the desktop dialog.
    using SheetBuilder = std::function<QWidget *(bool inSheet)>;
    struct Options {
        std::optional<QColor> backgroundColor;  // none: the card surface
        int maxWidth = 600;                     // the desktop dialog's limits
        int maxHeight = 640;
        double cornerRadius = 20;               // all corners on desktop, the top ones of a bottom sheet
        // When set, the bottom sheet is a draggable one of these sizes (the panel then fills it).
        std::optional<DraggableSheetSizes> draggable;
    };

    // On desktop the card is at most maxWidth × maxHeight with all corners rounded by cornerRadius;
    // a bottom sheet rounds its top corners by the same radius.
    static QCoro::Task<QVariant> show(QWidget *context, Builder builder, std::optional<QColor> backgroundColor = std::nullopt,
                                      int maxWidth = 600, int maxHeight = 640, double cornerRadius = 20);
    static QCoro::Task<QVariant> show(QWidget *context, SheetBuilder builder, Options options);
    // The same, returning at once: for sheets whose result nobody waits for.
    static void open(QWidget *context, SheetBuilder builder, Options options);
    // The drag bar that bottom-sheet panels put at their top: 40 × 4, corners 2.
    static QWidget *dragHandle(QWidget *parent = nullptr);
    // The column of a sheet's panel: in the bottom sheet the drag handle 12 below the top comes first.
    static QVBoxLayout *panelColumn(QWidget *panel, bool inSheet);
    // The row of a sheet's header, with its margins and spacing.
    static QHBoxLayout *headerRow();
    // The close icon button of a sheet's header: closes the sheet it sits in with no result.
    static QWidget *closeButton(const QString &tooltip, QWidget *parent = nullptr);
};

// Shows any form or panel as a centred card: a share of the window on desktop, full width on
// small windows, scrolling, at most 90 % of the window high.
class CustomAlertMixin {
public:
    CustomAlertMixin() = delete;
    static QCoro::Task<QVariant> showAlert(QWidget *context, QWidget *child, std::optional<double> desktopWidthPercent = std::nullopt, int horizontalPadding = 16);
    // The card width on a desktop window of the given width.
    static int desktopWidth(int windowWidth, std::optional<double> desktopWidthPercent);
    // The tallest the card may be on the layer: nine tenths of it, inside the layer's margins.
    static int cardMaxHeight(const QWidget *layer);
    // Keeps a dialog shown by showAlert whole on its window: the part given (a scroll area in the
    // dialog's own column, between its title and its buttons) is capped so that the card, the rest of
    // the column included, fits the layer at its every size; only that part scrolls.
    static void keepWhole(QWidget *dialog, QScrollArea *part);
};
