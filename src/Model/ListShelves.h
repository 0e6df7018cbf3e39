#pragma once

#include "Model/WishList.h"
#include "Platform/FileSystem.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class KeptAside;
class ListFiles;

// What "Mes listes" shows: the saved lists, then what is kept aside (the versions that read, and the
// copies set aside that do not), each newest first.
struct ListShelves {
    // One saved list as the library shows it.
    struct Summary {
        QUuid id;
        QString title;
        int giftCount = 0;
        FileSystem::FileTime modified = FileSystem::distantPast;
        std::optional<QString> previewImage;
        PaperStyle paper = PaperStyle::seyes;
        bool operator==(const Summary &) const = default;
    };
    // A version put in safety or set aside, offered back; or a copy set aside that does not read.
    struct Kept {
        QString file;
        Summary summary; // dated when it was kept; only its date when damaged
        bool rescued = false;
        bool damaged = false;
    };

    std::vector<Summary> lists;
    std::vector<Kept> kept;

    // Every list that decodes, newest first (stable for equal dates); any thread.
    static std::vector<Summary> summaries(const ListFiles &files);
    // Every kept version that reads and every damaged copy, newest first; any thread.
    static std::vector<Kept> keptAside(const KeptAside &kept);
    static ListShelves read(const ListFiles &files, const KeptAside &kept);
    // The newest list that reads, as the one read gives it; none when there is none.
    static std::optional<WishList> newest(const ListFiles &files);
};
