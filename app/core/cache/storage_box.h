#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

// A named settings container: a map of text keys to JSON values, held in memory and persisted as
// "<name>.gs" (UTF-8 JSON) with a ".bak" copy in the program's data folder (files an older version left
// in the user's documents folder are moved there when the container opens). A write is seen at once
// by every handle on the container; the files are rewritten once per event-loop turn and on quit.
class StorageBox {
public:
    using Json = nlohmann::ordered_json;
    // Called after a change of a key kept out of the file (the value, or nothing when removed).
    using SecretHook = std::function<void(const QString &key, const std::optional<QString> &value)>;

    // Opens (or returns the already open) container of that name.
    static StorageBox open(const QString &name);
    // Writes every container with unsaved changes now.
    static void flushAll();
    // Forgets every open container without writing (tests simulate a restart after flushAll).
    static void closeAllForTests();
    // The folder of the container files: the program's data folder.
    static QString folder();
    // Where older versions kept them: the user's documents folder.
    static QString legacyFolder();

    QString name() const;
    std::optional<Json> read(const QString &key) const;
    bool hasData(const QString &key) const;
    void write(const QString &key, Json value);
    void remove(const QString &key);
    QStringList keys() const;
    void flush();
    // The same as flush, with the files written off the UI thread: finishes once they are.
    QFuture<void> flushInBackground();

    QString filePath() const;
    QString backupPath() const;

    // Keys whose values never reach the files. A value of such a key found in the file is kept in
    // memory, handed to the hook and dropped from the file.
    void protectKeys(const QStringList &keys, SecretHook hook);
    bool isProtected(const QString &key) const;
    // Sets a value in memory only: no file write and no hook (secrets loaded from their store).
    void hydrate(const QString &key, Json value);

    struct Data;

private:
    explicit StorageBox(std::shared_ptr<Data> d) : d_(std::move(d)) {}
    std::shared_ptr<Data> d_;
};
