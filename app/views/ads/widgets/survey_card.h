#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QGridLayout;
class CustomLoadingWidget;

// A radio button with its label; only the button reacts. Without onChanged it is read-only and the
// label muted.
class CustomRadioTile : public QWidget {
    Q_OBJECT
public:
    CustomRadioTile(QString label, QString value, std::optional<QString> groupValue,
                    std::function<void(QString)> onChanged, QWidget *parent = nullptr);
    QRadioButton *radio() const { return radio_; }
    QString label() const;
    bool isSelected() const;

private:
    QString value_;
    std::optional<QString> groupValue_;
    std::function<void(QString)> onChanged_;
    QRadioButton *radio_;
    QLabel *label_;
};

// One questionnaire of the home feed, answered in place. It shows what its inputs say and calls
// only its three handlers; the screen gives it new inputs whenever the feed's state changes.
class SurveyCard : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<QVariantMap> options; // {"value", "label"}
        std::function<void(QString)> onOptionSelected;
        QString question;
        std::optional<QString> selectedValue;
        QString remainingDaysLabel;
        bool isLocked = false;
        bool isSubmitting = false;
        std::function<void()> onSubmit;
        std::function<void()> onDismiss;
        bool hasSelection = false;
    };
    explicit SurveyCard(Args args, QWidget *parent = nullptr);
    void setArgs(Args args);
    const Args &args() const { return args_; }

    QString questionText() const;
    bool submitEnabled() const;
    QList<CustomRadioTile *> tiles() const { return tiles_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void render();
    void _buildRadioOptionsLayout(bool isDesktop);
    Args args_;
    QLabel *title_;
    QLabel *days_;
    CustomLoadingWidget *progress_;
    QLabel *lock_;
    QLabel *question_;
    QWidget *optionsArea_;
    QPushButton *submit_;
    QList<CustomRadioTile *> tiles_;
    std::optional<bool> laidOutDesktop_;
};
