/*
 * Wraps a LibraryView in a popover: the view's wishes to close come back as callbacks, and its
 * signals about a changed height make the open panel place itself again.
 */
#include "Views/Popovers/LibraryPopover.h"

#include "Views/Popovers/LibraryView.h"

#include <QVBoxLayout>

LibraryPopover::LibraryPopover(ListStore &store, ListKeeper &keeper, std::function<ListShelves()> shelves, ImageCache &images, QThreadPool &readers,
                               std::function<void()> newList, QWidget *parent)
    : Popover(parent)
{
    LibraryView::Actions actions;
    actions.close = [this] { close(); };
    actions.newList = [this, newList = std::move(newList)] {
        close();
        if (newList)
            newList();
    };
    m_view = new LibraryView(store, keeper, std::move(shelves), images, readers, std::move(actions), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The rows and the question change the height: the panel is placed again at its new size.
    const auto refit = [this] {
        // Rows are read on a worker thread and hiding the view cancels its question, so both
        // signals can arrive once the popover is closed; popUp must not run then.
        if (isOpen())
            popUp(anchor(), side());
    };
    connect(m_view, &LibraryView::rowsShown, this, refit);
    connect(m_view, &LibraryView::questionChanged, this, refit);
}
