#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QMenu;
class QVBoxLayout;

// Report columns: the user's choice of columns (labels; empty means all) against a table's columns.
class ReportColumnUtils {
public:
    ReportColumnUtils() = delete;
    // The chosen columns in column order; all of them when the choice is empty or matches none.
    static QStringList resolveSelectedColumns(const QStringList &columns, const QStringList &selected);
    // The resolved columns and every row cut down to them (a missing cell gives an empty text).
    static QPair<QStringList, QList<QStringList>> filterExportData(const QStringList &columns, const QList<QStringList> &rows,
                                                                   const QStringList &selected);
    // The column menu's entries: none without columns, else one entry that cannot be chosen itself,
    // hosting the column checklist. "Reset Filter" reports all columns, "Apply Filter" the ticked ones
    // (all when none is ticked); both close the menu, and its close button closes it reporting nothing.
    static QList<QAction *> buildColumnsPopupItems(const QStringList &columns, std::function<void(const QStringList &)> onChanged,
                                                   const QStringList &selected, QMenu *menu);
    // Asks for the columns in a dialog: "Reset Filter" gives all columns, the confirm button the
    // ticked ones (all when none is ticked); the close button, Escape and a tap outside give none.
    static QCoro::Task<std::optional<QStringList>> showColumnsDialog(QWidget *context, QStringList columns, QString confirmLabel,
                                                                     QStringList selected);
};

// The column checklist with its title row and its two buttons, shared by the column menu and the
// column dialog. The working choice starts as all columns (empty choice) or the resolved choice; a
// tick adds a label at its end, an untick removes it. Reports a list on "Reset Filter" or the confirm
// button, and none on the close button.
class ReportColumnsPanel : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QStringList>)>;
    ReportColumnsPanel(QStringList columns, const QStringList &selected, QString confirmLabel, int listWidth,
                       std::optional<int> listMaxHeight, Done done, QWidget *parent = nullptr);
    void setDone(Done done) { done_ = std::move(done); }
    const QStringList &working() const { return working_; }
    QCheckBox *box(const QString &label) const;
    void reset();
    void confirm();
    void dismiss();

private:
    QStringList columns_;
    QStringList working_;
    Done done_;
    QList<QCheckBox *> boxes_;
};
