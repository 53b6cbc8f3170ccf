/*
 * Finds the product that holds a code by asking the database for the code in several written
 * forms. variantsOf makes the forms, variantArguments binds them together with the product to
 * leave out, and _toOwner turns the first row of a result into an owner. anyOwnerOf tries the
 * places in turn and stops at the first hit; firstOwnerAmong and stillOwns build on it. Nothing is
 * kept between calls.
 */
#include "services/products/product_code_ownership.h"

#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"
#include "services/products/query_builders/product_queries.h"

#include <syncdb/database.h>

QCoro::Task<syncdb::Rows> CodeReadContext::getAll(QString sql, QVariantList arguments) const
{
    // Each constructor sets exactly one of the two pointers, so a null tx_ means that db_ is set.
    if (tx_)
        co_return co_await tx_->getAll(sql, arguments);
    co_return co_await db_->getAll(sql, arguments);
}

QStringList ProductCodeOwnership::variantsOf(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool hasLetter = false;
    bool hasDigit = false;
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        hasLetter = hasLetter || (u < 128 && ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')));
        hasDigit = hasDigit || (u >= '0' && u <= '9');
    }
    // "590-12" gives "59012", while "AB-12" has a letter and stays whole, so that it is not looked
    // up as the bare number 12.
    const QString digits = (!hasLetter && hasDigit) ? GtinHelper::digitsOnly(trimmed) : trimmed;
    const std::optional<QString> gtin = GtinHelper::normalizeGtin(trimmed);
    // Equal forms are not merged: the arguments are bound by position, so their number must not
    // depend on the code.
    return {trimmed, digits, gtin.value_or(trimmed)};
}

QCoro::Task<syncdb::Rows> ProductCodeOwnership::_getAll(CodeReadContext context, QString sql, QVariantList arguments)
{
    co_return co_await context.getAll(std::move(sql), std::move(arguments));
}

std::optional<CodeOwner> ProductCodeOwnership::_toOwner(const syncdb::Rows &rows, const QString &code)
{
    if (rows.isEmpty())
        return std::nullopt;
    const QString id = RowValues::toText(rows.first().value(QStringLiteral("id")));
    // A row without an id counts as no owner.
    if (id.isEmpty())
        return std::nullopt;
    return CodeOwner{id, RowValues::toText(rows.first().value(QStringLiteral("name"))), code.trimmed(), false};
}

namespace {

QVariantList variantArguments(const QStringList &variants, const std::optional<QString> &exclude)
{
    QVariantList arguments;
    for (const QString &v : variants)
        arguments << v;
    // Without an exclusion a null text still takes the last place, which keeps the list at four
    // arguments.
    arguments << exclude.value_or(QString());
    return arguments;
}

} // namespace

QCoro::Task<std::optional<CodeOwner>> ProductCodeOwnership::enforcedOwnerOf(CodeReadContext context, QString code,
                                                                            std::optional<QString> excludeProductId,
                                                                            CodeOwnerSource source)
{
    const QStringList variants = variantsOf(code);
    if (variants.isEmpty())
        co_return std::nullopt;
    // The column name becomes part of the SQL, so it comes from these two literals; the code
    // itself is only ever bound.
    const QString column = source == CodeOwnerSource::qrCode ? QStringLiteral("qr_code") : QStringLiteral("bar_code");
    const syncdb::Rows rows =
        co_await _getAll(context, ProductQueries::findCodeOwnerInColumn(column), variantArguments(variants, excludeProductId));
    co_return _toOwner(rows, code);
}

QCoro::Task<std::optional<CodeOwner>> ProductCodeOwnership::anyOwnerOf(CodeReadContext context, QString code,
                                                                       std::optional<QString> excludeProductId)
{
    const QStringList variants = variantsOf(code);
    if (variants.isEmpty())
        co_return std::nullopt;
    // The order decides which owner is reported when several products hold the code in different
    // places.
    for (CodeOwnerSource source : {CodeOwnerSource::mainBarcode, CodeOwnerSource::qrCode}) {
        if (std::optional<CodeOwner> owner = co_await enforcedOwnerOf(context, code, excludeProductId, source))
            co_return owner;
    }
    const syncdb::Rows byIdentifier =
        co_await _getAll(context, ProductQueries::findCodeOwnerByIdentifier(), variantArguments(variants, excludeProductId));
    if (std::optional<CodeOwner> owner = _toOwner(byIdentifier, code))
        co_return owner;
    // A whole element of the alternative-barcode list, in the written form given; the code is bound
    // and tested with instr, so that nothing in it acts as a pattern.
    const QVariantList alternative{ProductQueries::jsonQuoted(code.trimmed().toLower()), excludeProductId.value_or(QString())};
    const syncdb::Rows byAlternative = co_await _getAll(context, ProductQueries::findCodeOwnerByAlternativeBarcode(), alternative);
    co_return _toOwner(byAlternative, code);
}

QCoro::Task<std::optional<CodeOwner>> ProductCodeOwnership::firstOwnerAmong(CodeReadContext context, QStringList codes)
{
    // The order of the list decides: the owner returned carries the first code that is held. No
    // product is excluded here.
    for (const QString &code : codes) {
        if (code.trimmed().isEmpty())
            continue;
        if (std::optional<CodeOwner> owner = co_await anyOwnerOf(context, code))
            co_return owner;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ProductCodeOwnership::stillOwns(CodeReadContext context, QString code, QString productId)
{
    // No exclusion is passed, since it would hide the very product asked about. The answer is true
    // when the first owner found is that product.
    const std::optional<CodeOwner> owner = co_await anyOwnerOf(context, std::move(code));
    co_return owner && owner->id == productId;
}
