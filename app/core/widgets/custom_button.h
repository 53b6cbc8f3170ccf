#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QString>

#include <optional>

class CustomLoadingWidget;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The standard filled button: a caption with optional leading and trailing icons, a spinner in
// its place while loading, faded to 40 % while it has no action.
class CustomButton : public AppTappable {
    Q_OBJECT
    // The caption, for those that turn the interface to another language in place.
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    struct Args {
        QString text;
        Callback onTap;                  // none: disabled
        QColor color;                    // invalid: the primary colour
        QColor textColor;                // invalid: 0xFF181D25 dark / white light, bold
        double fontSize = 16;
        bool hasBorder = false;
        QColor borderColor;              // invalid: the primary colour
        bool isLoading = false;
        QString prefixIcon;
        double prefixIconSize = 14;
        QString suffixIcon;
        QColor suffixIconColor;          // invalid: the primary colour
        double suffixIconSize = 22;
        bool fullWidth = false;
        double horizontalPadding = 24;   // at the sides on desktop windows
    };

    explicit CustomButton(Args args, QWidget *parent = nullptr);

    const Args &args() const { return args_; }
    void setArgs(Args args);
    QString text() const { return args_.text; }
    void setText(const QString &text);
    void setTapAction(Callback onTap);
    void setLoading(bool loading);
    bool isLoading() const { return args_.isLoading; }
    bool isDisabled() const { return !args_.onTap; }
    // The opacity the button shows or fades towards: 1, or 0.4 without an action.
    double targetOpacity() const { return isDisabled() ? 0.4 : 1.0; }
    double currentOpacity() const;
    QColor captionColor() const;
    QFont captionFont() const;

    static int &fadeDurationMs();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void handleTap() override;
    bool event(QEvent *) override;

private:
    void applyState(bool animate);
    double sidePadding() const;
    bool spansWindow() const;
    QSize contentSize() const;

    Args args_;
    CustomLoadingWidget *spinner_ = nullptr;
    QGraphicsOpacityEffect *opacity_ = nullptr;
    QPropertyAnimation *fade_ = nullptr;
};
