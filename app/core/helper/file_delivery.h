#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

struct FileDeliveryResult {
    bool delivered = false;
    bool shared = false;
    std::optional<QString> message;
};

// Hands a written file to the user: the system viewer for its type, else the share sheet (on the
// desktop, the folder that holds the file).
class FileDelivery {
public:
    static QCoro::Task<FileDeliveryResult> openOrShare(QString type, QString path);
};
