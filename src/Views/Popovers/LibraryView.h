#pragma once

#include "Model/ListShelves.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class ImageCache;
class ListKeeper;
class ListStore;
class LibraryRow;
class QLabel;
class QPushButton;
class QScrollArea;
class QThreadPool;
class QVBoxLayout;

// "Mes listes": the saved lists, newest first, each opened with a click or thrown away after a question
// asked inline; below them, under "À reprendre", the lists kept aside (put in safety, or set aside as
// too large), each taken back with a click, and the damaged copies set aside; a copy set aside is
// thrown away after the same question. It shows at once and fills in: the summaries and the
// miniatures are read on a worker thread and handed back. It reloads when shown and at every change of
// the store's library version while shown, saving the open list first.
class LibraryView final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> newList; // closes the popover, then makes a new list
        std::function<void()> close;   // closes the popover
    };

    LibraryView(ListStore &store, ListKeeper &keeper, std::function<ListShelves()> shelves, ImageCache &images, QThreadPool &readers, Actions actions,
                QWidget *parent = nullptr);
    ~LibraryView() override;

    // The rows in the order shown, those of the lists kept aside last.
    std::vector<LibraryRow *> rows() const;
    // The caption above the lists kept aside, shown while there are some.
    QLabel *keptCaption() const { return m_keptCaption; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QPushButton *newListButton() const { return m_newList; }
    // The deletion question, shown while a list (or a copy set aside, pendingKept()) waits for it.
    const std::optional<ListShelves::Summary> &pendingDelete() const { return m_pending; }
    const QString &pendingKept() const { return m_pendingKept; }
    QWidget *confirmation() const { return m_confirmation; }
    QLabel *confirmationTitle() const { return m_question; }
    QPushButton *confirmButton() const { return m_confirm; }
    QLabel *confirmationMessage() const { return m_message; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Miniatures still being read.
    int miniaturesPending() const { return m_miniaturesPending; }

    // Saves the open list, then reads the summaries again.
    void reload();

signals:
    // The rows of the latest reload are in place.
    void rowsShown();
    // The deletion question was asked or answered.
    void questionChanged();
    // Every miniature of the rows shown is in place (or fell back to the scissors).
    void miniaturesShown();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeConfirmation();
    void showSummaries(ListShelves shelves);
    LibraryRow *addRow(const ListShelves::Summary &summary, bool current, const QDateTime &now, int &index);
    void fetchMiniature(LibraryRow *row);
    void miniatureDone();
    void open(const QUuid &id);
    void askDelete(const QUuid &id);
    void askDismiss(LibraryRow *row);
    void ask(const ListShelves::Summary &summary, const QString &title);
    void confirmDelete();
    void cancelDelete();
    void takeBack(const QString &file);

    ListStore &m_store;
    ListKeeper &m_keeper;
    std::function<ListShelves()> m_shelves; // read on m_readers
    ImageCache &m_images;
    QThreadPool &m_readers; // summaries and thumbnails are read there
    Actions m_actions;
    quint64 m_generation = 0;
    int m_miniaturesPending = 0;
    std::vector<ListShelves::Summary> m_summaries;
    std::optional<ListShelves::Summary> m_pending;
    QString m_pendingKept; // the file of a copy set aside the question is about; empty for a list
    QPushButton *m_newList = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_keptCaption = nullptr;
    QWidget *m_confirmation = nullptr;
    QLabel *m_question = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
