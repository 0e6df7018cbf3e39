#pragma once

#include "Model/ListFiles.h"

#include <QString>
#include <QUuid>

class StorageFolders;

// Carries the lists and pictures of the folder the working folder just left into the working folder,
// through the list files' owner, on its writer (the cloud switch). A list both folders hold is merged
// three ways from the version they last shared, which is kept in the local folder at each switch
// (without one, nothing either holds is dropped, the newer file's texts first); a list or picture only
// the folder left holds is copied with its date; a list that ends as the working folder already holds
// it is not written. The folder left is never changed, and a shared version is recorded only once the
// list it stands for is written, so that a switch cut short loses nothing and is merged again.
class FolderMerge final {
public:
    FolderMerge(StorageFolders &folders, ListFiles &files);

    // Every list and picture of the folder left (the parent of its "listes" and "Découpages"); the lists
    // that could not be read or written (a damaged one, which stays where it is, is not counted). Writer.
    int carryAll(const QString &left);
    // Only the open list, with its pictures, where the working folder lacks it. Writer.
    void carryOpenList(const QString &left, const QUuid &id);

private:
    enum class Carried { done, damaged, failed };
    // One list file of the folder left.
    Carried carryList(const QUuid &id, const QByteArray &bytes, const ListFiles::FileTime &date);
    // The version of the list both folders last shared, from the local folder.
    std::optional<WishList> shared(const QUuid &id) const;
    void recordShared(const QUuid &id, const QByteArray &bytes) const;
    // Forgets the shared versions of lists the folder left no longer holds.
    void forgetSharedBut(const QSet<QUuid> &kept) const;
    QString sharedFolder() const;
    std::optional<std::vector<FileSystem::Entry>> entriesOf(const QString &folder) const;

    StorageFolders &folders_;
    ListFiles &files_;
};
