/*
 * Holds the shared empty statement and names the only entity type.
 */
#include "models/reports/account_statement_model.h"

const AccountStatementData AccountStatementData::empty{};

QString accountStatementEntityTypeName(AccountStatementEntityType)
{
    return QStringLiteral("AccountStatementEntityType.employee");
}
