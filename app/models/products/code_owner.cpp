/*
 * Builds the exception's text once, in the constructor, so that what() can return a pointer that
 * outlives the call.
 */
#include "models/products/code_owner.h"

DuplicateProductCodeException::DuplicateProductCodeException(CodeOwner o) : owner(std::move(o))
{
    text_ = toString().toStdString();
}

QString DuplicateProductCodeException::toString() const
{
    return QStringLiteral("DuplicateProductCodeException(") + owner.code + QStringLiteral(" → ") + owner.name +
           QLatin1Char(')');
}
