#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct FileDeliveryResult {
    bool delivered = false;          // the file was opened or shared
    bool shared = false;             // the share route was used
    std::optional<QString> message;  // why delivery failed
};

// Hands a file the system wrote to the user: opens it in the system's viewer for its type, and otherwise
// shares it (on the desktop: reveals it in its folder).
class FileDelivery {
public:
    static QCoro::Task<FileDeliveryResult> openOrShare(QString mimeType, QString path);

private:
    static QCoro::Task<FileDeliveryResult> _share(QString path, QString mimeType);
};
