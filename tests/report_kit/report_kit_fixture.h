#pragma once

// A shown window of a given size in English, with the modal layers opening at once.

#include "support/eventually.h"
#include "support/language_scope.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"
#include "services/terminal/terminal_operator_state.h"

#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

class ReportKitTest : public ::testing::Test {
protected:
    LanguageScope english{AppLanguage::English};
    QWidget window;
    QVBoxLayout *column = nullptr;

    void SetUp() override
    {
        ModalLayer::slideDurationMs() = 0;
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        showAt(1280, 720);
    }
    void showAt(int width, int height)
    {
        window.resize(width, height);
        ScreenUtil::measure(QSizeF(width, height));
        SizeConfig::init(QSizeF(width, height));
        window.show();
        QCoreApplication::processEvents();
    }
    template <typename T>
    T *place(T *w)
    {
        column->addWidget(w);
        QCoreApplication::processEvents();
        return w;
    }
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
    // Closes the screens of the window, then leaves no registry, terminal operator or session behind.
    void closeScreens()
    {
        window.hide();
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        turns();
        Registry::install(nullptr);
        TerminalOperatorState::clear();
        SessionContext::clear();
    }
    static void turns(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents();
    }
};

// Publishes the session of user u1 at org-1 with this role and these rights.
inline void publishRole(const QString &role, const QStringList &permissions)
{
    SessionState s;
    s.userId = QStringLiteral("u1");
    s.organizationId = QStringLiteral("org-1");
    s.roleType = role;
    s.permissions = permissions;
    SessionContext::publish(s);
}

// The bars a Qt Charts chart shows, in scene coordinates, ordered from left to right.
inline QList<QRectF> shownBarRects(const QChart *chart)
{
    QList<QRectF> out;
    if (!chart || !chart->scene())
        return out;
    for (QGraphicsItem *item : chart->scene()->items()) {
        auto *bar = qgraphicsitem_cast<QGraphicsRectItem *>(item);
        if (bar && bar->isVisible() && bar->brush().style() != Qt::NoBrush && bar->brush().color().alpha() > 0 &&
            chart->isAncestorOf(bar))
            out << bar->mapRectToScene(bar->rect());
    }
    std::sort(out.begin(), out.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    return out;
}
