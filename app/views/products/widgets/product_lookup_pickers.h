#pragma once

#include "models/products/product_lookup_option.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppTextFormField;
class QLabel;
class QListWidget;
class QStackedLayout;

// What a picker over lookup options shows and does.
struct LookupPickerArgs {
    QString title;
    QString searchHint;
    QString emptyText;
    int desktopWidth = 480;
    int narrowWidth = 400;       // design units, scaled
    double heightShare = 0.5;    // of the window height
    // The ingredient picker: a create row for a typed term that no option's label equals, and
    // what it runs (the created or found option, or none).
    std::function<QCoro::Task<std::optional<ProductLookupOption>>(QWidget *over, QString term)> onCreate;
    // Runs with a created option while the picker is still open (the caller extends its list).
    std::function<void(const ProductLookupOption &)> onCreated;
};

// The filtering of all pickers: the trimmed, lower-cased term against the lower-cased labels.
QList<ProductLookupOption> filterLookupOptions(const QList<ProductLookupOption> &options,
                                               const QHash<QString, QString> &labels, const QString &text);
// Whether the ingredient picker offers to create the term: a non-blank term that no label equals.
bool lookupOffersCreate(const QList<ProductLookupOption> &options, const QHash<QString, QString> &labels,
                        const QString &text);
// "Add "T" as a new active ingredient" in the interface language.
QString createIngredientText(const QString &term);

// The searchable single-choice panel of the pickers.
class LookupPickerPanel : public QWidget {
    Q_OBJECT
public:
    LookupPickerPanel(QList<ProductLookupOption> options, LookupPickerArgs args,
                      std::shared_ptr<std::optional<ProductLookupOption>> result, QWidget *parent = nullptr);

    AppTextFormField *searchField() const { return search_; }
    QListWidget *list() const { return list_; }
    QList<ProductLookupOption> shown() const { return shown_; }
    bool createRowShown() const { return createRow_; }
    QLabel *emptyLabel() const { return empty_; }

    void choose(int row);

private:
    void refilter();
    QCoro::Task<void> runCreate(QString term);

    QList<ProductLookupOption> options_;
    QHash<QString, QString> labels_;
    LookupPickerArgs args_;
    std::shared_ptr<std::optional<ProductLookupOption>> result_;
    QList<ProductLookupOption> shown_;
    QString term_;
    bool createRow_ = false;
    AppTextFormField *search_ = nullptr;
    QListWidget *list_ = nullptr;
    QLabel *empty_ = nullptr;
    QStackedLayout *stack_ = nullptr;
};

// Opens a picker over context's window: the chosen option, or none.
QCoro::Task<std::optional<ProductLookupOption>> openLookupPicker(QWidget *context, QList<ProductLookupOption> options,
                                                                LookupPickerArgs args);

// The small dialog that names and creates a new active ingredient: the created or found option,
// or none when cancelled. editMode picks the confirm label ("Send for review").
QCoro::Task<std::optional<ProductLookupOption>> showCreateActiveIngredientDialog(
    QWidget *context, QString term, bool editMode,
    std::function<QCoro::Task<std::optional<ProductLookupOption>>(QString name)> create);
