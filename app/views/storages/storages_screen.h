/*
 * Declares the storage list with its tiles and the form that adds or edits one storage. One form
 * class does both jobs, and whether storage_ holds a value decides which. The list screen and the
 * form each reach the controller through a QPointer, which turns null when the controller is
 * destroyed, so it has to be tested before use, above all after a co_await.
 */
#pragma once

#include "models/organization_storages/organization_storage_model.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>

class StoragesController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One storage of the list: icon, name with badges, type and code, chevron. A tap opens its editor.
class _StorageTile : public QFrame {
    Q_OBJECT
public:
    _StorageTile(OrganizationStorageModel storage, QString organizationId, QWidget *parent = nullptr);
    // The reference points into the tile, so it must not be kept after the tile is deleted.
    const OrganizationStorageModel &storage() const { return storage_; }
    // The icon's name: "star", "fridge", "warehouse", "modules", "shop" or "box".
    static QString _iconFor(const OrganizationStorageModel &storage);
    static QString _subtitleFor(const OrganizationStorageModel &storage);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    OrganizationStorageModel storage_;
    QString organizationId_;
};

// The selected pharmacy's storages, with the ways into stock transfers and their history.
class StoragesScreen : public QWidget {
    Q_OBJECT
public:
    explicit StoragesScreen(QWidget *parent = nullptr);
    std::optional<QString> organizationId() const { return organizationId_; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void render();
    std::optional<QString> organizationId_;
    QPointer<StoragesController> controller_;
    bool started_ = false;
    QToolButton *transferAction_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QVBoxLayout *tiles_ = nullptr;
    QPushButton *fab_ = nullptr;
};

// Adds a storage, or edits, deactivates and reactivates one.
class StorageEditScreen : public QWidget {
    Q_OBJECT
public:
    StorageEditScreen(QString organizationId, std::optional<OrganizationStorageModel> storage = std::nullopt,
                      QWidget *parent = nullptr);

    bool _isEdit() const { return storage_.has_value(); }
    // Tests storage_ before reading it, so a storage still being added never counts as the main
    // one.
    bool _isMain() const { return storage_ && storage_->isMain; }
    bool _isDirty() const;
    // These tasks are member coroutines and do not keep the form alive: after a co_await the form
    // may be gone, so that has to be checked before a member is read.
    QCoro::Task<void> _handleBack();
    QCoro::Task<void> _submit();
    QCoro::Task<void> _confirmDeactivate();
    QCoro::Task<bool> _confirmDiscard();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    void close();
    QString organizationId_;
    std::optional<OrganizationStorageModel> storage_;
    QPointer<StoragesController> controller_;
    // These pointers and _notes have no default value, unlike the widgets further down, so the
    // constructor has to set them before anything reads them.
    QLineEdit *_name, *_code, *_type, *_address;
    QPlainTextEdit *_notes;
    bool _isActive = true;
    QString _initName, _initCode, _initType, _initAddress, _initNotes;
    bool _initIsActive = true;
    bool saved_ = false;
    bool asking_ = false;
    QLabel *nameError_ = nullptr;
    QWidget *mainNotice_ = nullptr;
    QWidget *inactiveNotice_ = nullptr;
    QCheckBox *activeSwitch_ = nullptr;
    QList<QPushButton *> chips_;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *deactivate_ = nullptr;
};

void registerStoragesRoutes();
