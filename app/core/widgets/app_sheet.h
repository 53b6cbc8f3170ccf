#pragma once

#include "core/styles/decoration.h"

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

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

// Shows a panel as a centred dialog on desktop windows and as a bottom sheet elsewhere. The
// panel closes itself with ModalLayer::close(panel, result); a click outside gives no result.
class AppSheet {
public:
    AppSheet() = delete;
    using Builder = std::function<QWidget *()>;

    // On desktop the card is at most maxWidth × maxHeight with all corners rounded by cornerRadius;
    // a bottom sheet rounds its top corners by the same radius.
    static QCoro::Task<QVariant> show(QWidget *context, Builder builder, std::optional<QColor> backgroundColor = std::nullopt,
                                      int maxWidth = 600, int maxHeight = 640, double cornerRadius = 20);
    // The drag bar that bottom-sheet panels put at their top: 40 × 4, corners 2.
    static QWidget *dragHandle(QWidget *parent = nullptr);
};

// Shows any form or panel as a centred card: a share of the window on desktop, full width on
// small windows, scrolling, at most 90 % of the window high.
class CustomAlertMixin {
public:
    CustomAlertMixin() = delete;
    static QCoro::Task<QVariant> showAlert(QWidget *context, QWidget *child, std::optional<double> desktopWidthPercent = std::nullopt, int horizontalPadding = 16);
    // The card width on a desktop window of the given width.
    static int desktopWidth(int windowWidth, std::optional<double> desktopWidthPercent);
};
