/*
 * Builds the relative paths of REST calls whose address contains an id or a code. Each variable
 * part goes through segment, which rejects or encodes it, so a value cannot change the shape of
 * the path around it. A new path should be put together in the same way.
 */
#include "core/api_helper/end_points.h"

#include "core/error/exceptions.h"
#include "core/localization/app_language.h"

#include <QUrl>

// Throws before a request is built, so callers must expect a ValidationException from any path
// function here.
QString EndPoints::segment(const QString &id)
{
    // "." and ".." stay as they are when encoded and the request would climb the path (the network
    // layer decodes "%2E" and resolves dot segments); an empty id would drop a segment.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw ValidationException(tx(u"المعرّف «%1» غير صالح ولا يمكن إرساله إلى الخادم.",
                                     u"The identifier \"%1\" is not valid and cannot be sent to the server.",
                                     u"\"%1\" tanımlayıcısı geçerli değil ve sunucuya gönderilemez.")
                                      .arg(id),
                                  QStringLiteral("invalid_id"));
    // Encodes the separators too: "a/b" becomes "a%2Fb" and stays one segment, and a "?" cannot
    // start a query.
    return QString::fromUtf8(QUrl::toPercentEncoding(id));
}

QString EndPoints::manualInvoices(const QString &organizationId)
{
    return QStringLiteral("v1/organizations/") + segment(organizationId) + QStringLiteral("/manual-invoices");
}

// Extends the list path, so both ids are checked: organisation "7" and invoice "12" give
// "v1/organizations/7/manual-invoices/12".
QString EndPoints::manualInvoice(const QString &organizationId, const QString &invoiceId)
{
    return manualInvoices(organizationId) + QLatin1Char('/') + segment(invoiceId);
}

QString EndPoints::pharmacySeals(const QString &organizationId)
{
    return QStringLiteral("v1/organizations/") + segment(organizationId) + QStringLiteral("/seals");
}

QString EndPoints::pharmacySeal(const QString &organizationId, const QString &sealKind)
{
    return pharmacySeals(organizationId) + QLatin1Char('/') + segment(sealKind);
}

// A code with a space, such as "AB 12", becomes "auth/join-code/AB%2012".
QString EndPoints::joinCodePreview(const QString &code)
{
    return QStringLiteral("auth/join-code/") + segment(code);
}

QString EndPoints::questionnaireVote(const QString &questionnaireId)
{
    return QStringLiteral("v1/questionnaires/") + segment(questionnaireId) + QStringLiteral("/vote");
}

QString EndPoints::stocktakingApprove(const QString &id)
{
    return QStringLiteral("v1/stocktakings/") + segment(id) + QStringLiteral("/approve");
}

QString EndPoints::stocktakingUnapprove(const QString &id)
{
    return QStringLiteral("v1/stocktakings/") + segment(id) + QStringLiteral("/unapprove");
}

QString EndPoints::stocktakingUnapprovePreview(const QString &id)
{
    return QStringLiteral("v1/stocktakings/") + segment(id) + QStringLiteral("/unapprove-preview");
}

// Either id can be refused on its own. Stocktaking "5" and line "9" give
// "v1/stocktakings/5/products/9/amend".
QString EndPoints::stocktakingAmend(const QString &id, const QString &lineId)
{
    return QStringLiteral("v1/stocktakings/") + segment(id) + QStringLiteral("/products/") + segment(lineId)
        + QStringLiteral("/amend");
}

QString EndPoints::stocktakingAmendPreview(const QString &id, const QString &lineId)
{
    return QStringLiteral("v1/stocktakings/") + segment(id) + QStringLiteral("/products/") + segment(lineId)
        + QStringLiteral("/amend-preview");
}
