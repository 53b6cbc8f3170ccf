// Every screen of the route table, and every tile of the report hubs, follows a language switch while
// it is open: the demo manager opens it in Arabic, the language goes to English and then to Turkish,
// and after each switch the texts it shows are those of the same screen opened fresh in the new
// language. A text the switched screen still shows from an earlier language, that the fresh screen
// does not show, is stale; so is a text the switch turned that the fresh screen shows in Arabic (a
// screen whose texts are Arabic in every language). Every route that keeps a stale text is listed at
// once, with its texts.
#include "core/localization/retranslate_in_place.h"
#include "core/localization/text_catalogue.h"
#include "core/routers/route_table.h"
#include "core/widgets/custom_gird_view.h"
#include "shell_frame_fixture.h"
#include "support/language_switch.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/shell/header.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTabBar>
#include <QTextDocument>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <optional>
#include <set>
#include <variant>

namespace {

// The routes are walked in this many parts, each a case of its own within the test time-out.
constexpr int kParts = 10;
// The least number of routes the walk finds (the route table's screens and the report hubs' tiles: 88
// of them as this was written).
constexpr int kLeastRoutes = 80;

using Texts = std::set<QString>;

void addText(Texts &texts, QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    text = text.trimmed();
    // Figures, dates and times are data: only a text with a letter can be in one language.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        texts.insert(text);
}

// The texts a person reads on the page: labels, buttons, field hints, tabs, choices, column heads and
// the shown rows of lists and tables, the titles and categories of charts, the crumbs of the header.
// With includeLeft, also those the switch leaves by design (data, screens of Arabic texts in every
// language).
Texts visibleTexts(QWidget *page, bool includeLeft = false)
{
    Texts texts;
    if (!page)
        return texts;
    const QList<QWidget *> widgets = page->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // What the switch leaves by design (data, screens of Arabic texts in every language) is not read:
        // its rows may still be coming in when the fresh screen is read.
        if (!w->isVisibleTo(page) || (!includeLeft && leftByRetranslation(w)))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            addText(texts, label->text());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            addText(texts, button->text());
        } else if (auto *field = qobject_cast<QLineEdit *>(w)) {
            addText(texts, field->placeholderText());
        } else if (auto *area = qobject_cast<QPlainTextEdit *>(w)) {
            addText(texts, area->placeholderText());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                addText(texts, tabs->tabText(i));
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < box->count(); ++i)
                addText(texts, box->itemText(i));
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            const QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            for (int c = 0; c < model->columnCount(); ++c)
                addText(texts, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int r = 0; r < std::min(model->rowCount(), 30); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    addText(texts, model->index(r, c).data(Qt::DisplayRole).toString());
        } else if (auto *chartView = qobject_cast<QChartView *>(w)) {
            QChart *chart = chartView->chart();
            if (!chart)
                continue;
            addText(texts, chart->title());
            for (QAbstractAxis *axis : chart->axes()) {
                addText(texts, axis->titleText());
                if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
                    for (const QString &c : categories->categories())
                        addText(texts, c);
            }
        } else if (auto *header = qobject_cast<Header *>(w)) {
            addText(texts, header->breadcrumbText());
        }
    }
    return texts;
}

QString joined(const Texts &texts)
{
    QStringList list(texts.begin(), texts.end());
    return "\"" + list.join("\", \"") + "\"";
}

} // namespace

class LanguageSwitchDemo : public ShellFrameDemo {
protected:
    // Whether the page shows a busy bar (a read still under way).
    static bool busy(QWidget *page)
    {
        for (QProgressBar *bar : page->findChildren<QProgressBar *>())
            if (bar->maximum() == 0 && bar->isVisibleTo(page))
                return true;
        return false;
    }
    // Runs the event loop until the page shows no busy bar and its texts stand still for a few turns
    // (its reads are in): its texts, or none when they never stood still within the wait (a page that
    // is closed meanwhile gives what it showed last).
    std::optional<Texts> settledTexts(QPointer<QWidget> page)
    {
        Texts last = visibleTexts(page);
        int still = 0;
        QDeadlineTimer deadline(kaveloWaitDeadline(8000));
        while (still < 4 && !deadline.hasExpired() && page) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(25);
            Texts now = visibleTexts(page);
            still = now == last && page && !busy(page) ? still + 1 : 0;
            last = std::move(now);
        }
        if (still < 4 && page)
            return std::nullopt;
        return last;
    }
    // The route's screen opened now, in the active language, and its texts (or why there are none: it
    // showed no header, its texts never stood still, or it shows no text at all); the page is left on
    // top. A route the shell keeps as a section is opened over it as a page of its own, so that it is
    // built anew.
    std::variant<Texts, QString> freshTexts(const QString &route, bool section)
    {
        QPointer<QWidget> page;
        if (section) {
            AppNavigator::push(route, getScreenForRoute(route));
            settle();
            page = stack->currentWidget();
        } else {
            page = pageShown(open(route));
        }
        const bool headed = eventually([&page] { return !page || !shownHeaders(page).isEmpty(); });
        std::optional<Texts> texts = settledTexts(page);
        // A screen whose texts the switch leaves by design (a screen of Arabic texts in every language)
        // still shows texts.
        const bool showsText = texts && (!texts->empty() || !visibleTexts(page, true).empty());
        back();
        if (!headed)
            return QStringLiteral("the fresh screen showed no header");
        if (!texts)
            return QStringLiteral("the fresh screen's texts never stood still");
        if (!showsText)
            return QStringLiteral("the fresh screen shows no text");
        return std::move(*texts);
    }
    // The routes to walk: the route table's screens, then what the report hubs' tiles open that the
    // table does not name.
    QStringList routesToWalk()
    {
        QStringList routes;
        for (const QString &route : RouteTable::routeNames())
            if (RouteTable::hasScreen(route))
                routes << route;
        for (const char *hub : {"/reports_dashboard_screen", "/sales_report_dashboard_screen", "/items_reports_dashboard_screen",
                                "/customers_dashboard_report_screen", "/supplier_report_dashboard"}) {
            QWidget *page = pageShown(open(QString::fromLatin1(hub)));
            settle();
            if (!page)
                continue;
            QStringList tiles;
            for (QWidget *tile : page->findChildren<QWidget *>())
                if (tile->objectName().startsWith("reportTile_"))
                    tiles << tile->objectName().mid(int(strlen("reportTile_")));
            for (CustomGirdView *grid : page->findChildren<CustomGirdView *>())
                for (const DepartmentEntity &entry : grid->items())
                    if (!entry.isNotReady)
                        tiles << entry.routeName;
            for (const QString &route : tiles)
                if (!route.isEmpty() && !routes.contains(route))
                    routes << route;
            back();
        }
        return routes;
    }

    // Walks the routes: each opened in Arabic, switched to English, then to Turkish; the stale texts
    // of every route after each switch, by route.
    QMap<QString, QString> staleTextsByRoute(const QStringList &routes)
    {
        QMap<QString, QString> stale;
        for (const QString &route : routes) {
            switchLanguage("ar");
            settle(2);
            const std::variant<Texts, QString> arabic = freshTexts(route, false);
            if (const QString *why = std::get_if<QString>(&arabic)) {
                stale[route] = "ar: " + *why;
                while (stack->currentWidget() != shell && AppNavigator::canPop())
                    back();
                continue;
            }
            const bool section = stack->currentWidget() == shell;
            QPointer<QWidget> page = pageShown(open(route));
            if (!page) {
                stale[route] = "the screen did not open";
                continue;
            }
            QStringList found;
            // A screen that cannot be read after a switch ends its walk.
            bool readable = bool(settledTexts(page));
            if (!readable)
                found << "ar: the screen's texts never stood still";
            Texts before = std::get<Texts>(arabic);
            for (const char *code : {"en", "tr"}) {
                if (!readable)
                    break;
                switchLanguage(code);
                const std::optional<Texts> settled = settledTexts(page);
                if (!page) {
                    found << QString("%1: the screen was closed by the switch").arg(code);
                    break;
                }
                if (!settled) {
                    found << QString("%1: the switched screen's texts never stood still").arg(code);
                    break;
                }
                const Texts &switched = *settled;
                // The switched screen stays open under the fresh one, which is closed again.
                const std::variant<Texts, QString> freshOrWhy = freshTexts(route, section || stack->currentWidget() == shell);
                if (const QString *why = std::get_if<QString>(&freshOrWhy)) {
                    found << QString("%1: %2").arg(code, *why);
                    break;
                }
                const Texts &fresh = std::get<Texts>(freshOrWhy);
                Texts kept, turned;
                const AppLanguage language = std::string(code) == "en" ? AppLanguage::English : AppLanguage::Turkish;
                for (const QString &text : switched) {
                    if (fresh.count(text))
                        continue;
                    if (before.count(text))
                        kept.insert(text);
                    // A text the fresh screen keeps in Arabic (a screen of Arabic texts in every language),
                    // turned by the switch.
                    else if (const std::optional<QString> arabic = TextCatalogue::translate(text, language, AppLanguage::Arabic);
                             arabic && fresh.count(*arabic))
                        turned.insert(text);
                }
                if (!kept.empty())
                    found << QString("%1: %2").arg(code, joined(kept));
                if (!turned.empty())
                    found << QString("%1, turned where the fresh screen keeps Arabic: %2").arg(code, joined(turned));
                before.insert(switched.begin(), switched.end());
            }
            if (!found.isEmpty())
                stale[route] = found.join("; ");
            // Back to the section, for the next route.
            while (stack->currentWidget() != shell && AppNavigator::canPop())
                back();
        }
        switchLanguage("ar");
        return stale;
    }
};

class EveryRoute : public LanguageSwitchDemo, public testing::WithParamInterface<int> {};

TEST_P(EveryRoute, FollowsALanguageSwitchWhileOpen)
{
    window.resize(1600, 1000);
    switchLanguage("ar");
    openReportsSection();
    if (HasFatalFailure())
        return;
    const QStringList all = routesToWalk();
    const int part = GetParam();
    const qsizetype from = all.size() * part / kParts, to = all.size() * (part + 1) / kParts;
    const QStringList routes = all.mid(from, to - from);
    // A floor under the walk: a part with no route (or a route table that lost its screens) walks
    // nothing and would pass.
    ASSERT_GE(all.size(), kLeastRoutes) << "the routes to walk: " << all.join(", ").toStdString();
    ASSERT_GE(routes.size(), kLeastRoutes / kParts) << "part " << part << " of " << kParts;
    // A page whose reads outlast the wait shows a text the fresh page has not drawn yet: a route found
    // stale is walked once more, and a stale text is one that stays.
    const QMap<QString, QString> first = staleTextsByRoute(routes);
    const QMap<QString, QString> stale = first.isEmpty() ? first : staleTextsByRoute(first.keys());
    QStringList failing;
    for (auto it = stale.begin(); it != stale.end(); ++it)
        failing << it.key() + " -> " + it.value();
    EXPECT_TRUE(failing.isEmpty()) << failing.size() << " of " << routes.size()
                                   << " screens keep a text of an earlier language, or cannot be read:\n  " << failing.join("\n  ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(LanguageSwitchDemo, EveryRoute, testing::Range(0, kParts));
