/*
 * Sends the queued local changes to the server and reports what goes wrong. uploadData() calls
 * drainOnce(), which checks the session and preconditions, publishes a cancel token, takes the
 * drain lock and passes the work to runLockedDrain(). That coroutine hands the queue to
 * drainCrudQueue() with callbacks leading back to this connector for failed and parked
 * transactions. Errors are held until the lock is released and then rethrown. The connector
 * remembers the last precondition message and the last park notice so that repeats stay quiet.
 */
#include "services/sync/kavelo_power_sync_connector.h"

#include "bindings/registry.h"
#include "core/api_helper/cancel_token.h"
#include "core/api_helper/http_client.h"
#include "core/config/api_config.h"
#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/app_flags.h"
#include "core/utils/json_qt.h"
#include "core/widgets/app_snack_bar.h"
#include "services/upload/drain_lock_file.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/upload_session.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

using Json = nlohmann::ordered_json;

// The pointer must hold an exception, as rethrowing a null one is undefined. Anything not derived
// from std::exception gives the fixed text.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

QString parkMessage(const QString &reason, const std::optional<QString> &keyColumn)
{
    // A specific text needs both this reason and one of the four columns below. Any other column,
    // such as "phone", falls through to the general message.
    if (reason == QLatin1String("unique_conflict") && keyColumn) {
        if (*keyColumn == QLatin1String("id_number"))
            return tx(QStringLiteral("يوجد زبون مسجّل مسبقًا بنفس رقم الهوية الوطنية. تواصل مع الدعم لربط الحساب."),
                      QStringLiteral("A customer with this national ID is already registered. Contact support to link the account."),
                      QStringLiteral("Bu kimlik numarasiyla kayitli bir musteri zaten var. Hesabi baglamak icin destege basvurun."));
        if (*keyColumn == QLatin1String("email"))
            return tx(QStringLiteral("يوجد زبون مسجّل مسبقًا بنفس البريد الإلكتروني. تواصل مع الدعم لربط الحساب."),
                      QStringLiteral("A customer with this email is already registered. Contact support to link the account."),
                      QStringLiteral("Bu e-posta ile kayitli bir musteri zaten var. Hesabi baglamak icin destege basvurun."));
        if (*keyColumn == QLatin1String("bar_code"))
            return tx(QStringLiteral("هذا الباركود مستخدم بالفعل لمنتج آخر على الخادم."),
                      QStringLiteral("This barcode is already used by another product on the server."),
                      QStringLiteral("Bu barkod sunucuda baska bir urun tarafindan kullaniliyor."));
        if (*keyColumn == QLatin1String("qr_code"))
            return tx(QStringLiteral("رمز QR هذا مستخدم بالفعل لمنتج آخر على الخادم."),
                      QStringLiteral("This QR code is already used by another product on the server."),
                      QStringLiteral("Bu QR kod sunucuda baska bir urun tarafindan kullaniliyor."));
    }
    return tx(QStringLiteral("تعذّر حفظ بعض التغييرات على الخادم. تواصل مع الدعم."),
              QStringLiteral("Some changes could not be saved on the server. Contact support."),
              QStringLiteral("Bazi degisiklikler sunucuya kaydedilemedi. Destege basvurun."));
}

void defaultShowDanger(const QString &title, const QString &message)
{
    AppSnackBar::danger(title, message);
}

// Turns the exception into a value, so drainOnce() can compare the message with the previous one
// before it throws.
std::optional<QString> preconditionFailure(const std::optional<QString> &organizationId,
                                           const std::optional<QString> &token)
{
    try {
        assertUploadPreconditions(organizationId, token);
    } catch (const UploadPreconditionException &e) {
        return e.message;
    }
    return std::nullopt;
}

// Thrown from a plain function: a coroutine only lets the exception pass.
[[noreturn]] void throwUploadPrecondition(const QString &message)
{
    throw UploadPreconditionException(message);
}

// The inputs of one drain, fixed when it starts. They are held by value because the coroutine that
// receives them outlives the expression that built them; the connector and database are plain
// pointers and must outlive the drain.
struct DrainCall {
    KaveloPowerSyncConnector *connector;
    syncdb::Database *db;
    QString organizationId;
    QString token;
    bool rethrow;
    std::shared_ptr<CancelToken> cancelToken;
    quint64 sessionGeneration;
};

QCoro::Task<DrainResult> runLockedDrain(DrainCall call, std::shared_ptr<DrainLockHandle> lock)
{
    KaveloPowerSyncConnector *self = call.connector;
    SidelineCallback park = self->onSideline;
    if (!park) {
        park = [](SidelinedBatch batch) -> QCoro::Task<void> {
            // Throwing here keeps a batch from passing as parked when no service is there to store
            // it.
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<SidelinedUploadsService>())
                throw std::runtime_error("The parked-batch service is not registered");
            co_await Registry::instance().get<SidelinedUploadsService>().addBatch(std::move(batch));
        };
    }
    DrainOptions options;
    options.cancelToken = call.cancelToken;
    options.onSideline = park;
    const quint64 generation = call.sessionGeneration;
    // The generation is captured by value, so the test compares against the session the drain
    // began in, not the one current when it is called.
    options.sessionStillCurrent = [generation] { return SessionContext::isCurrent(generation); };
    UploadFailureCallback onFailure = [self](int n, std::optional<int> s, std::optional<Json> b, std::exception_ptr e) {
        self->_onUploadFailure(n, s, std::move(b), e);
    };
    PermanentParkCallback onPark = [self](QString reason, std::optional<QString> detail, QStringList tables) {
        self->_notifyPermanentSideline(std::move(reason), std::move(detail), std::move(tables));
    };
    // The lock is not used here, but the parameter keeps a shared reference to it in the coroutine
    // frame for as long as the drain runs. Releasing it is left to drainOnce().
    Q_UNUSED(lock);
    const QString url = ApiConfig::uploadToPowerSync();
    const DrainResult result = co_await drainCrudQueue(call.db, &HttpClient::shared(), url, onFailure, onPark,
                                                       call.organizationId, call.rethrow, call.token, options);
    co_return result;
}

} // namespace

QCoro::Task<void> KaveloPowerSyncConnector::uploadData(syncdb::Database &db)
{
    qInfo().noquote() << QStringLiteral("=>>>>> try to upload data of powerSync");
    std::exception_ptr failure;
    bool precondition = false;
    try {
        // Rethrow is asked for, so that a failed transaction reaches the handlers below instead of
        // ending as an ordinary result.
        co_await drainOnce(&db, true);
    } catch (const UploadPreconditionException &) {
        failure = std::current_exception();
        precondition = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        PowerSyncManager::clearLastSyncError();
        // Forgetting the message lets the same block be logged and recorded again if it returns
        // after a successful upload.
        lastPreconditionMessage.reset();
        co_return;
    }
    // Precondition failures are not recorded here: drainOnce() has already stored a blocked upload
    // under its own source, and a session that is ending is not reported as a sync error.
    if (!precondition) {
        qWarning().noquote() << QStringLiteral("Error in uploadData: ") + errorText(failure);
        PowerSyncManager::setLastSyncError(errorText(failure), QStringLiteral("uploadData"));
    }
    std::rethrow_exception(failure);
}

QCoro::Task<DrainResult> KaveloPowerSyncConnector::drainOnce(syncdb::Database *db, bool rethrow,
                                                             std::shared_ptr<CancelToken> cancelToken, bool ownedByTeardown)
{
    // While the session is being torn down only the teardown's own drain may run. Others are
    // refused before the token and pharmacy are read.
    if (sessionInvalidatingObs().get() && !ownedByTeardown)
        throwUploadPrecondition(QStringLiteral("session teardown in progress"));
    // The token and pharmacy read here are this session's: the drain stops once it has ended.
    const quint64 generation = SessionContext::generation();
    const std::optional<QString> token = UploadSession::token();
    const std::optional<QString> organizationId = UploadSession::organizationId();
    const std::optional<QString> blocked = preconditionFailure(organizationId, token);
    if (blocked) {
        // A repeated block is logged and recorded once but thrown each time. Two calls blocked by
        // the same message give one log line and two exceptions; a different message is reported
        // again.
        if (lastPreconditionMessage != blocked) {
            lastPreconditionMessage = blocked;
            qInfo().noquote() << QStringLiteral("\u23ED\uFE0F Upload blocked: ") + *blocked;
            PowerSyncManager::setLastSyncError(QStringLiteral("Upload blocked: ") + *blocked,
                                               QStringLiteral("upload:precondition"));
        }
        throwUploadPrecondition(*blocked);
    }

    std::shared_ptr<CancelToken> ownToken = cancelToken ? cancelToken : CancelToken::create();
    // Published before the wait for the lock, so that a drain still queued can be cancelled too.
    PowerSyncManager::activeUploadCancelToken = ownToken;
    std::shared_ptr<DrainLockHandle> lock;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here, the lock
    // is released after the try block, and only then is the error rethrown.
    std::exception_ptr failure;
    DrainResult result;
    try {
        const QString path = co_await DrainLockFile::defaultPath();
        const std::function<void()> onWait = [] {
            qInfo().noquote() << QStringLiteral("\u23F8\uFE0F Another drain holds the upload lock — waiting for it");
        };
        lock = co_await DrainLockFile::acquireWaiting(path, ownToken, onWait);
        // Refreshing starts as soon as the lock is held and before the drain, which can take long.
        lock->startRefreshing();
        // The wait may outlast the session. The token and pharmacy were read before it, so going
        // on would upload with the values of a session that has ended.
        if (!SessionContext::isCurrent(generation))
            throwUploadPrecondition(QStringLiteral("the session ended while the upload waited for its turn"));
        // Both optionals are dereferenced on the strength of the precondition check above, which
        // must therefore stay ahead of this line.
        DrainCall call{this, db, organizationId->trimmed(), *token, rethrow, ownToken, generation};
        result = co_await runLockedDrain(std::move(call), lock);
    } catch (...) {
        failure = std::current_exception();
    }
    // The lock is null when finding the path or acquiring it threw; there is then nothing to
    // release.
    if (lock)
        co_await lock->release();
    // Another drain may have published its own token meanwhile. If A is running and B starts to
    // wait, the field holds B's token; when A ends it sees the difference and leaves it, so B can
    // still be cancelled.
    if (PowerSyncManager::activeUploadCancelToken == ownToken)
        PowerSyncManager::activeUploadCancelToken.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

// Builds one text from the parts that are present. Three operations with status 422 give "Batch
// upload failed (3 ops) [HTTP 422]: " and the error text, followed by a "Server:" line when the
// body is not null.
void KaveloPowerSyncConnector::_onUploadFailure(int opCount, std::optional<int> statusCode,
                                                std::optional<Json> errorBody, std::exception_ptr error)
{
    QString text = QStringLiteral("Batch upload failed (%1 ops)").arg(opCount);
    if (statusCode)
        text += QStringLiteral(" [HTTP %1]").arg(*statusCode);
    text += QStringLiteral(": ") + errorText(error);
    if (errorBody && !errorBody->is_null())
        text += QStringLiteral("\nServer: ") + JsonQt::textForm(*errorBody);
    PowerSyncManager::setLastSyncError(text, QStringLiteral("upload:batch"));
    _showOrganizationNotFoundMessageIfRelevant(error);
}

// Recognises the error by the server's answer alone. Exceptions other than HttpError, and those
// without a response body, give false.
bool KaveloPowerSyncConnector::_isOrganizationProductsFkError(std::exception_ptr error)
{
    std::optional<Json> body;
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        if (e.response && !e.response->data.is_null())
            body = e.response->data;
    } catch (...) {
    }
    if (!body)
        return false;
    QString text;
    // A string body is searched as it is. In an object a non-null "message" wins over "error", and
    // a body with neither is searched as a whole, so the test below works on whichever shape
    // arrives.
    if (body->is_string())
        text = QString::fromStdString(body->get<std::string>());
    else if (body->is_object() && body->contains("message") && !(*body)["message"].is_null())
        text = JsonQt::textForm((*body)["message"]);
    else if (body->is_object() && body->contains("error") && !(*body)["error"].is_null())
        text = JsonQt::textForm((*body)["error"]);
    else
        text = JsonQt::textForm(*body);
    // The constraint name is enough by itself. Without it, both table names and the words "foreign
    // key" must appear; only those words are matched in any letter case.
    if (text.contains(QLatin1String("organization_products_organization_id_foreign")))
        return true;
    return text.contains(QLatin1String("organization_products")) && text.contains(QLatin1String("organizations")) &&
           text.toLower().contains(QLatin1String("foreign key"));
}

void KaveloPowerSyncConnector::_showOrganizationNotFoundMessageIfRelevant(std::exception_ptr error)
{
    if (!_isOrganizationProductsFkError(error))
        return;
    const QString title = tx(QStringLiteral("خطأ"), QStringLiteral("Error"), QStringLiteral("Hata"));
    const QString message =
        tx(QStringLiteral("فشل الرفع لأن المنظمة غير مسجلة على الخادم. تواصل مع الدعم أو تحقق من الاتصال."),
           QStringLiteral("Upload failed: the organization is not registered on the server. Please contact support or "
                          "check your connection."),
           QStringLiteral("Yükleme başarısız: kuruluş sunucuda kayıtlı değil. Lütfen destekle iletişime geçin veya "
                          "bağlantınızı kontrol edin."));
    (showDanger ? showDanger : defaultShowDanger)(title, message);
}

void KaveloPowerSyncConnector::_notifyPermanentSideline(QString reason, std::optional<QString> detail, QStringList tables)
{
    std::optional<QString> keyColumn;
    if (detail) {
        // Takes what stands in the first brackets after "Key ". "Key (Bar_Code)=(123)" gives
        // "bar_code", which has its own message, whereas "Key (organization_id, bar_code)" gives
        // "organization_id, bar_code" and so the general one.
        static const QRegularExpression pattern(QStringLiteral("Key \\(([^)]+)\\)"));
        const QRegularExpressionMatch m = pattern.match(*detail);
        if (m.hasMatch())
            keyColumn = m.captured(1).toLower();
    }
    // A notice is identified by reason, column and tables, for example
    // "unique_conflict|bar_code|products". A missing column leaves the middle part empty.
    const QString key = reason + QLatin1Char('|') + keyColumn.value_or(QString()) + QLatin1Char('|') +
                        tables.join(QLatin1Char(','));
    // Only the latest notice is remembered: A, A shows one snack bar, while A, B, A shows three.
    if (lastSidelineNoticeKey == key)
        return;
    lastSidelineNoticeKey = key;
    const QString title = tx(QStringLiteral("تعذّر مزامنة بعض التغييرات"), QStringLiteral("Couldn't sync some changes"),
                             QStringLiteral("Bazi degisiklikler senkronize edilemedi"));
    (showDanger ? showDanger : defaultShowDanger)(title, parkMessage(reason, keyColumn));
}
