#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/localization/app_language.h"
#include "core/widgets/shared_enums.h"

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;
class QLabel;


// A small warning label beside a picker entry: red for a hard breach, orange for a warning.
struct PickerBadge {
    QString label;
    bool isHard = false;
};

// A full-window transparent layer that closes a floating panel on a tap outside it. It sits in
// the dialog layer that holds the anchor, when there is one (so that the dialog's focus trap lets
// the panel's search box keep the focus), else over the anchor's window.
class DropdownOverlay : public QWidget {
    Q_OBJECT
public:
    DropdownOverlay(QWidget *anchor, QWidget *card);
    QWidget *card() const { return card_; }
    // A widget's rectangle in this layer's coordinates.
    QRect rectOf(const QWidget *w) const;

signals:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    QWidget *card_;
};

// The floating card of drop-downs and menus: a filled rounded rectangle with a faint outline.
class FloatingCard : public QWidget {
public:
    FloatingCard(quint32 darkFill, quint32 lightFill, int outlineAlpha, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    quint32 dark_, light_;
    int outlineAlpha_;
};

// The closed select box: optional search icon, the value or hint, and the arrow.
class CustomContainer : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QColor iconColor;
        std::optional<QString> value;
        QColor containerBackground;
        int fontWeight = 400;
        QString hint;
        double iconSize = 9;
        std::function<void()> onTap;
        QColor textColor;
        std::optional<int> textWidth;
        bool useFlexibleForText = false;
        std::optional<UserType> userType;
        std::optional<int> width;
    };
    explicit CustomContainer(Args args, QWidget *parent = nullptr);
    void setArgs(Args args);
    QString shownText() const;
    bool showsHint() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    Args args_;
};

// The list panel of a drop-down: optional search box, rows with subtitles, badges and marks.
class DropdownBody : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList items;
        QStringList subTitles;
        std::optional<QString> selected;
        std::optional<UserType> userType;
        bool isOrder = false;
        std::optional<double> fontSize;
        bool searchable = false;
        QString searchHint;
        std::optional<QStringList> searchKeys;
        QList<std::optional<PickerBadge>> badges;
        std::function<void(const QString &)> onSelect;
        // Told the picked entry's position first, so that namesakes stay apart.
        std::function<void(int)> onSelectIndex;
    };
    explicit DropdownBody(Args args, QWidget *parent = nullptr);

    bool _matches(int i) const;
    // Indices of the rows shown, in item order.
    QList<int> shownIndices() const { return shown_; }
    QLineEdit *searchBox() const { return search_; }
    QWidget *row(int index) const;

protected:
    void keyPressEvent(QKeyEvent *) override;
    void changeEvent(QEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void rebuild();
    bool isParty() const;
    void moveCurrent(int step);

    Args args_;
    QString term_;
    QLineEdit *search_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QList<int> shown_;
    int current_ = -1;
};

// Where a searchable list opens: below the box when there is room, else above when that side is larger.
struct DropdownPlacement {
    QRect rect;
    bool upwards = false;
    static DropdownPlacement searchable(const QRect &box, const QSize &window, int listWidth, int maxHeight,
                                        int topInset = 0, int bottomInset = 0);
};

// The system's standard picker of one text out of a list.
class CustomOneSelectDropdown : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString hint;
        QStringList subTitles;
        std::optional<UserType> userType;
        bool isOrder = false;
        QList<std::optional<PickerBadge>> badges;
        bool searchable = false;
        QString searchHint;
        std::optional<QStringList> searchKeys;
        std::optional<int> maxHeight;
        std::optional<int> maxWidth;
        std::optional<int> offsetX;
        bool isDesktopDx = false;
        bool isStartWrapperDx = false;
        std::optional<int> width;
        std::optional<int> textWidth;
        bool useFlexibleForText = false;
        QColor containerBackgroundColor, textColor, iconColor;
        std::optional<double> iconSize, fontSize;
        int fontWeight = 400;
        // Told the picked entry's position before onChanged.
        std::function<void(int)> onIndexChanged;
    };
    CustomOneSelectDropdown(std::function<void(const QString &)> onChanged, QStringList items, std::optional<QString> value,
                            Options options, QWidget *parent = nullptr);
    ~CustomOneSelectDropdown() override;

    void setValue(std::optional<QString> value);
    std::optional<QString> value() const { return value_; }
    // Told the chosen value as it reads after a switch of language: the picker's texts of the interface
    // (its items, the chosen one, its hints) follow the switch, the choice stays.
    void setOnTurned(std::function<void(const QString &)> onTurned) { onTurned_ = std::move(onTurned); }
    void _toggleDropdown();
    void _showDropdown();
    void _removeDropdown();
    bool isOpen() const { return overlay_ != nullptr; }
    DropdownBody *body() const;
    QWidget *card() const;
    CustomContainer *box() const { return box_; }

protected:
    void moveEvent(QMoveEvent *) override;
    void hideEvent(QHideEvent *) override;
    void changeEvent(QEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void place();

    std::function<void(const QString &)> onChanged_;
    std::function<void(const QString &)> onTurned_;
    AppLanguage shownIn_ = activeLanguage();
    QStringList items_;
    std::optional<QString> value_;
    Options o_;
    CustomContainer *box_ = nullptr;
    QPointer<DropdownOverlay> overlay_;
};
