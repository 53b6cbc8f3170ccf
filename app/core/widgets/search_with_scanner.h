#pragma once

#include <QWidget>

#include <functional>

class BtnWidget;
class CustomOneSelectDropdown;
class DesktopDropdownWrapper;
class MyTextField;
class QHBoxLayout;

// The search field of list headers: white, with the "search-normal" icon and the search action.
MyTextField *makeSearchField(const QString &hint, QWidget *parent);

// A search field with an optional "add" button and an optional camera button.
class SearchWithScanner : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString hint;
        std::function<void()> onScan;
        bool showScanner = true;
        std::function<void()> onAdd;     // none hides the add button
    };
    explicit SearchWithScanner(Args args, QWidget *parent = nullptr);

    // The field holds the text and the focus.
    MyTextField *field() const { return field_; }
    BtnWidget *addButton() const { return add_; }
    BtnWidget *scanButton() const { return scan_; }

private:
    MyTextField *field_ = nullptr;
    BtnWidget *add_ = nullptr;
    BtnWidget *scan_ = nullptr;
};

// The search field of report lists; on desktop windows it also offers the page size.
class SearchHeader : public QWidget {
    Q_OBJECT
public:
    struct Args {
        bool withSearchField = true; // off: no search field on desktop (narrow windows need one)
        QString hint;
        int pageSize = 10;
        std::function<void(const QString &)> onPageSize;
    };
    explicit SearchHeader(Args args, QWidget *parent = nullptr);

    MyTextField *field() const { return field_; }
    DesktopDropdownWrapper *pageSizePicker() const { return picker_; }
    bool isDesktopLayout() const { return desktop_; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void relayout();

    Args args_;
    QHBoxLayout *row_ = nullptr;
    MyTextField *field_ = nullptr;
    DesktopDropdownWrapper *picker_ = nullptr;
    bool desktop_ = false;
    bool laidOut_ = false;
};

// The labelled item chooser of the purchase order screen ("Select item" / "Choose type").
class CustomSelectCategoryWithScanner : public QWidget {
    Q_OBJECT
public:
    explicit CustomSelectCategoryWithScanner(QColor background, QWidget *parent = nullptr);
    CustomOneSelectDropdown *dropdown() const { return dropdown_; }

protected:
    void changeEvent(QEvent *) override;

private:
    void retranslate();
    class QLabel *label_ = nullptr;
    CustomOneSelectDropdown *dropdown_ = nullptr;
};
