#pragma once

#include <QUuid>
#include <mutex>
#include <optional>

class ListFiles;
class StorageFolders;

// The open-list record "etat.json" in the local folder: which list this machine has open. It is written
// by the list files' writer, in order with the lists; until then it reads as asked.
class OpenListRecord final {
public:
    OpenListRecord(StorageFolders &folders, ListFiles &files);

    // Any thread.
    std::optional<QUuid> current() const;
    // GUI thread; every call writes the record, also when the value is unchanged.
    void set(const std::optional<QUuid> &id);

private:
    void write(quint64 ticket);

    StorageFolders &folders_;
    ListFiles &files_;
    mutable std::mutex lock_;
    std::optional<std::optional<QUuid>> asked_; // the record still to write
    quint64 ticket_ = 0;
};
