#pragma once

#include "Views/Shared/Popover.h"

#include <functional>

struct ListShelves;

class ImageCache;
class LibraryView;
class ListKeeper;
class ListStore;
class QThreadPool;

// The popover of the tool bar's library button: "Mes listes". Opening a list closes it; "Nouvelle
// liste" closes it before the new list is made. Closing drops a pending deletion question.
class LibraryPopover final : public Popover {
    Q_OBJECT

public:
    LibraryPopover(ListStore &store, ListKeeper &keeper, std::function<ListShelves()> shelves, ImageCache &images, QThreadPool &readers,
                   std::function<void()> newList, QWidget *parent = nullptr);

    LibraryView *view() const { return m_view; }

private:
    LibraryView *m_view;
};
