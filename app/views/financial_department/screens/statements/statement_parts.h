#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// Pieces the balance sheet and the income statement draw alike.
namespace StatementParts {
// "−" (U+2212) before the formatted absolute amount when it is below −0.005; red then.
QString signedAmount(double amount);
bool isNegative(double amount);
QColor red();
QColor green();

// How an amount tile draws its label and amount.
struct TileLook {
    int labelPx = 13;
    QFont::Weight labelWeight = QFont::Medium;
    QFont::Weight amountWeight = QFont::DemiBold;
    double labelOpacity = 1; // of the text colour
    int indent = 0;    // at the start side
};

// One line: the label at the start, the signed amount at the end (red when negative).
class AmountTile : public QFrame {
public:
    AmountTile(const QString &label, double amount, const TileLook &look, QWidget *parent);

protected:
    QHBoxLayout *line() const { return line_; }

private:
    QHBoxLayout *line_;
};

// A titled card: the title in bold over its rows; with an accent the head is tinted with it at 8 %
// and a short bar in the accent stands before the title.
class SectionCard : public QFrame {
public:
    SectionCard(const QString &title, int titlePx, std::optional<QColor> accent, QWidget *parent);

protected:
    QVBoxLayout *rows() const { return rows_; }

private:
    QVBoxLayout *rows_;
};

// A band filled with the colour at `fill` opacity and bordered with it at `border`.
void tintBand(QFrame *band, QColor color, double fill, double border);

// Makes the scroll area a statement's body: a vertical list whose scroll bar always shows; the
// returned column takes its items.
QVBoxLayout *scrollingBody(QScrollArea *scroll);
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
