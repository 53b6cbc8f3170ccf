/*
 * Answers access questions from the current session's role and permission keys, and builds the
 * panel for a refused user. Nothing is cached, so each call reflects the session as it is then.
 */
#include "views/financial_department/screens/cashbox/cashbox_access.h"

#include "core/session/session_context.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace CashboxAccess {

bool isManager()
{
    // A session without a role type does not count as a manager.
    return SessionContext::current().roleType.value_or(QString()) == QLatin1String("manager");
}

bool hasPermission(const QString &key)
{
    // The order decides: a manager passes without the key being looked up, and a student is
    // refused even if the session holds the key.
    if (isManager())
        return true;
    if (SessionContext::current().roleType.value_or(QString()) == QLatin1String("student"))
        return false;
    return SessionContext::hasPermission(key);
}

QWidget *accessDeniedPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("cashbox_access_denied"));
    auto *column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto *lock = new QLabel(QStringLiteral("🔒"), panel);
    lock->setAlignment(Qt::AlignCenter);
    column->addWidget(lock);
    auto *title = new QLabel(CashboxTexts::accessDeniedTitle(), panel);
    title->setObjectName(QStringLiteral("cashbox_access_denied_title"));
    title->setAlignment(Qt::AlignCenter);
    // font() returns a read-only reference, so a copy is made bold and set back.
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    auto *message = new QLabel(CashboxTexts::accessDeniedMessage(), panel);
    message->setObjectName(QStringLiteral("cashbox_access_denied_message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addStretch(1);
    return panel;
}

} // namespace CashboxAccess
