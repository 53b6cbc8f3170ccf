#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CategoryDropdownManual;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The frame both transfer forms (the chain send and the stock transfer) stand in: a loading page,
// then a scrolled column with the error banner and the form, whose product row carries the
// scanner, whose lines stand in a card, and which ends with the notes and Cancel / submit.
// Object names start with the screen's prefix.
namespace transfer_form {

using ScanStep = std::function<QCoro::Task<void>(QString)>;

struct Frame {
    QStackedWidget *pages = nullptr; // 0: loading, 1: the column
    QVBoxLayout *column = nullptr;   // the banners go here; the form follows them
    QLabel *errorBanner = nullptr;
    QWidget *form = nullptr;
    QVBoxLayout *formColumn = nullptr;
    QWidget *content = nullptr;
};

// The loading page, the column with the error banner ("<prefix>-loading", "<prefix>-error") and
// the form, not yet placed.
Frame frame(const QString &prefix);

// The product picker ("<prefix>-product") with the scanner button ("<prefix>-scan") beside it; a
// scanned code goes to onScan while the host lives.
CategoryDropdownManual *productRow(QVBoxLayout *productColumn, const QString &prefix, QWidget *host, ScanStep onScan);

// The card of the lines: its heading and the column the line tiles go in.
QWidget *linesCard(QVBoxLayout *formColumn, const QString &cardName, QLabel *heading, const QString &headingName,
                   QVBoxLayout **tiles);

// The notes card: the caption made by makeCaption, then the notes field two lines high.
void notesCard(QVBoxLayout *formColumn, QPlainTextEdit *notes, const std::function<QLabel *(const QString &)> &makeCaption);

// Cancel (back) and the submit button, which starts onSubmit.
struct Buttons {
    QPushButton *cancel = nullptr;
    QPushButton *submit = nullptr;
};
Buttons buttons(QVBoxLayout *formColumn, const QString &cancelName, const QString &submitName, QWidget *host,
                std::function<QCoro::Task<void>()> onSubmit);

// Places the form under the banners, scrolls the column and puts the page in the frame's host:
// under the title with its actions, every scanner burst going to onScan.
void mount(const Frame &frame, QWidget *host, const QString &title, QList<QWidget *> actions, ScanStep onScan);

// The loading page while loading (false); else the column with the error banner when there is an
// error (true).
bool showLoaded(QStackedWidget *pages, QLabel *errorBanner, bool loading, const std::optional<QString> &error);

} // namespace transfer_form
