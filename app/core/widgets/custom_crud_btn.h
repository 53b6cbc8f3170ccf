#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QString>

#include <optional>

// A filled, rounded text button with its caption centred. Without a tap action it is inert but
// drawn the same.
class CustomCrudBtn : public AppTappable {
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
public:
    struct Args {
        QString label;
        QColor color;       // invalid: the primary colour
        QColor textColor;   // invalid: 0xFF1F252F dark, 0xFFF4F4F4 light
        double verticalSpace = 0;
        double horizontalSpace = 0;
        std::optional<double> radius;   // 8 when absent
        std::optional<int> fontWeight;
        Callback onTap;
    };

    explicit CustomCrudBtn(Args args, QWidget *parent = nullptr);

    QString label() const { return args_.label; }
    void setLabel(const QString &label);
    // Invalid colours fall back as in Args.
    void setColors(const QColor &color, const QColor &textColor);
    QColor fillColor() const;
    QColor labelColor() const;
    void setTapAction(Callback onTap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QFont labelFont() const;
    Args args_;
};
