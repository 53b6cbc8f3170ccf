#pragma once

#include "services/manual_invoices/pharmacy_seals_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// Lets the user pick one image file from the picture library; none when cancelled.
QCoro::Task<std::optional<QString>> _pickFromGallery(QWidget *context);

// The pharmacy's stamp and signature: both images with upload, replace and remove, and, inside the
// manual-invoice form, the two check boxes that decide whether the invoice prints them.
class PharmacySealsCard : public QWidget {
    Q_OBJECT
public:
    using ImagePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;

    struct Inputs {
        QString organizationId;
        PharmacySealsService *service = nullptr;
        // Given in the form (form mode); absent on the pharmacy profile.
        std::optional<bool> printStamp;
        std::optional<bool> printSignature;
        std::function<void(bool)> onPrintStampChanged;
        std::function<void(bool)> onPrintSignatureChanged;
        std::function<void(const PharmacySeals &)> onSealsChanged;
        ImagePicker pickImage = _pickFromGallery;
    };

    // The largest image the card sends: 2 MB counted as 2 × 1024 × 1024 bytes.
    static constexpr qint64 kMaxUploadBytes = 2 * 1024 * 1024;

    explicit PharmacySealsCard(Inputs inputs, QWidget *parent = nullptr);

    // The owner's print flags after it changed them.
    void setPrintFlags(std::optional<bool> printStamp, std::optional<bool> printSignature);

    const PharmacySeals &seals() const { return seals_; }
    bool loaded() const { return loaded_; }
    std::optional<SealKind> busyKind() const { return busy_; }

    QCoro::Task<void> _load();
    void _apply(const PharmacySeals &seals, bool serverAnswer);
    QCoro::Task<void> _remove(SealKind kind);
    QCoro::Task<void> _upload(SealKind kind);
    static QString _kindLabel(SealKind kind);
    static QString _failureText(const SealFailure &failure);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Tile {
        QWidget *box = nullptr;
        QLabel *image = nullptr;
        QProgressBar *spinner = nullptr;
        QPushButton *upload = nullptr;
        QToolButton *remove = nullptr;
        QCheckBox *attach = nullptr;
        QLabel *attachHint = nullptr;
    };
    bool formMode() const { return inputs_.printStamp.has_value() || inputs_.printSignature.has_value(); }
    QWidget *buildTile(SealKind kind);
    void render();
    // Ends an upload or a removal: the failure's text, or the answer applied and the success text.
    bool finishRequest(const SealsResult &answer, const QString &success);
    Tile &tile(SealKind kind) { return kind == SealKind::stamp ? stampTile_ : signatureTile_; }

    Inputs inputs_;
    PharmacySeals seals_;
    bool loaded_ = false;
    std::optional<SealKind> busy_;
    QProgressBar *loading_ = nullptr;
    QWidget *tiles_ = nullptr;
    Tile stampTile_;
    Tile signatureTile_;
};
