#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// Pieces the balance sheet and the income statement draw alike.
namespace StatementParts {
// "−" (U+2212) before the formatted absolute amount when it is below −0.005; red then.
QString signedAmount(double amount);
bool isNegative(double amount);
QColor red();
QColor green();
// One line: label at the start, amount at the end. `onTap` makes it tappable with a chevron.
QWidget *rowTile(const QString &label, double amount, bool bold, bool subItem, std::function<void()> onTap, QWidget *parent);
// A statement's body: a vertical list whose scroll bar always shows; its items go into `column`.
QScrollArea *scrollingBody(QVBoxLayout **column);
// A titled card; rows go into the returned column.
QWidget *sectionCard(const QString &title, QColor accent, QVBoxLayout **rows, QWidget *parent);
// The screens' shared view choice: the "no pharmacy" text, the spinner, or the load failure.
QWidget *noPharmacy(QWidget *parent);
QWidget *loading(QWidget *parent);
QWidget *failed(const QString &error, QWidget *parent);
// A refresh button that runs `onRefresh`.
QWidget *refreshButton(QWidget *parent, std::function<void()> onRefresh);

// What a statement screen shows of its loads: the latest load to start owns the view; one that
// finishes after the screen closed, or after a later one started, changes nothing.
template <typename Model>
struct LoadState {
    bool loading = true;
    std::optional<QString> error;
    std::optional<Model> model; // the last good one, kept behind a later failure
    int generation = 0;
};

template <typename Model>
QCoro::Task<void> loadLatest(QPointer<QWidget> screen, LoadState<Model> *state, std::function<QCoro::Task<Model>()> compute,
                             std::function<void()> render)
{
    const int generation = ++state->generation;
    state->loading = true;
    state->error.reset();
    render();
    std::optional<Model> model;
    std::optional<QString> failure;
    try {
        model = co_await compute();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!screen || generation != state->generation)
        co_return;
    if (model)
        state->model = model;
    state->error = failure;
    state->loading = false;
    render();
}
} // namespace StatementParts
