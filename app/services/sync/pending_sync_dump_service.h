#pragma once

#include "core/localization/app_language.h"
#include "services/sync/pending_sync_dump.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// How one delivery of a rescue dump to the server ended.
struct PendingSyncDumpUploadResult {
    bool accepted = false;
    // On success: the server's reference, else the dump's own.
    std::optional<QString> reference;
    // The answer's HTTP status; none when no answer arrived or nothing was sent.
    std::optional<int> statusCode;
    std::optional<QString> error;
};

// Hands a rescue dump over: uploads it to the server's rescue endpoint, keeps its SQL script as a file
// in the rescue folder, opens or shares that file, and words a failed upload for the user. No state.
class PendingSyncDumpService {
public:
    PendingSyncDumpService() = delete;

    // Never fails: every failure is a result. Sent with the session's token.
    static QCoro::Task<PendingSyncDumpUploadResult> upload(PendingSyncDump dump);
    // The same, sent with the token given (the one its owner's session was checked with).
    static QCoro::Task<PendingSyncDumpUploadResult> uploadWithToken(PendingSyncDump dump, QString token);
    // The path of the written script, or none (the error is reported).
    static QCoro::Task<std::optional<QString>> writeToDisk(PendingSyncDump dump);
    // Writes the script as writeToDisk does and opens or shares it; true when that worked.
    static QCoro::Task<bool> shareFile(PendingSyncDump dump);
    // The sentence for a failed upload in the given language.
    static QString describeFailure(AppLanguage language, const PendingSyncDumpUploadResult &result);

    // Send time-out in seconds for a body of the given length in UTF-16 code units: 60 s plus one per
    // full 16384, at most 600.
    static int _sendTimeoutFor(qint64 size);
    static constexpr int kConnectTimeoutMs = 20000;
    static constexpr int kReceiveTimeoutMs = 120000;
};

namespace PendingSyncDumpFiles {
// The rescue folder in the program's own data folder, created owner-only (0700) when missing. The
// copies hold a pharmacy's unsent rows in the clear: never in the documents folder, where any later
// user of the computer may look. Files an earlier version left in the documents folder move here.
QString folder();
// Where a file recorded under another folder (an earlier version's) stands now: the same name in
// folder() when it is no longer where it was recorded.
QString current(const QString &recordedPath);
// The reference as support reads it back: the first eight letters of an id, upper case, in two
// groups ("3F2A-9C1B"); a reference that is no id stays as it is.
QString shortReference(const QString &reference);
// Writes UTF-8 text to a file only its owner may read, replacing it; throws on failure.
void writeOwnerOnly(const QString &path, const QString &text);
} // namespace PendingSyncDumpFiles
