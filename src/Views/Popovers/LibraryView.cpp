/*
 * Shows the library and carries its actions to the keeper. Each showing, and each library change
 * while visible, runs reload, which saves the open list and reads the shelves on the pool;
 * showSummaries then replaces the rows and fetchMiniature completes them one by one. A generation
 * number ties each result to the reload that asked for it, so late ones cannot touch newer rows.
 * Deletion passes through one inline question, held in m_pending and m_pendingKept, which
 * confirmDelete or cancelDelete ends. No action edits the rows directly: they change only through
 * a reload.
 */
#include "Views/Popovers/LibraryView.h"

#include "Model/ImageCache.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Platform/FontBook.h"
#include "Support/FutureHandOff.h"
#include "Support/Langue.h"
#include "Support/Theme.h"
#include "Views/Popovers/LibraryFormat.h"
#include "Views/Popovers/LibraryRow.h"
#include "Views/Shared/PopoverKit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int margin = 14, spacing = 10;

QFont systemFont(double px, QFont::Weight weight = QFont::Normal)
{
    QFont font = FontBook::font(QString(), px);
    font.setWeight(weight);
    return font;
}

QLabel *label(const QString &text, const QFont &font, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // The deletion question contains a title typed by the user, so tags in it must appear as
    // written and not be interpreted.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    return l;
}

} // namespace

LibraryView::LibraryView(ListStore &store, ListKeeper &keeper, std::function<ListShelves()> shelves, ImageCache &images, QThreadPool &readers,
                         Actions actions, QWidget *parent)
    : QWidget(parent), m_store(store), m_keeper(keeper), m_shelves(std::move(shelves)), m_images(images), m_readers(readers),
      m_actions(std::move(actions))
{
    setFixedWidth(int(LibraryFormat::width));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    column->addWidget(makeHeader());
    QLabel *footnote =
        label(Langue::texteEntier(QStringLiteral("Tout est enregistré tout seul sur ce Mac, sans compte.")),
              PopoverKit::captionFont(), this);
    footnote->setWordWrap(true);
    footnote->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footnote);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsBox = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(int(LibraryFormat::rowSpacing));
    m_keptCaption = label(Langue::texte(QStringLiteral("À reprendre")), PopoverKit::captionFont(), m_rowsBox);
    m_keptCaption->setForegroundRole(QPalette::PlaceholderText);
    m_keptCaption->hide();
    // The layout keeps one order: saved rows, this caption, kept rows, then the stretch. The
    // caption and the stretch stay for the life of the view, and showSummaries computes its
    // insertion positions from that.
    m_rowsLayout->addWidget(m_keptCaption);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsBox);
    m_scroll->setFixedHeight(int(LibraryFormat::scrollHeight(0)));
    column->addWidget(m_scroll);
    column->addWidget(makeConfirmation());

    connect(&store, &ListStore::libraryVersionChanged, this, [this] {
        // A hidden view can skip the change, since showEvent reloads anyway.
        if (isVisible())
            reload();
    });
}

LibraryView::~LibraryView()
{
    // Reads not begun are dropped; those running read through the storage, which may go next.
    m_readers.clear();
    // Both calls act on the whole pool, not just on the tasks of this view, and this one blocks
    // until the running reads end.
    m_readers.waitForDone();
}

QWidget *LibraryView::makeHeader()
{
    QWidget *header = PopoverKit::header(Langue::texteEntier(QStringLiteral("Mes listes")),
                                           QStringLiteral("square.stack.fill"), Color::festiveRed.toQColor());
    header->setParent(this);
    m_newList = new QPushButton(Langue::texteEntier(QStringLiteral("Nouvelle liste")), header);
    m_newList->setIcon(PopoverKit::symbolIcon(QStringLiteral("plus"), palette().color(QPalette::ButtonText), 11));
    m_newList->setFont(PopoverKit::smallFont());
    connect(m_newList, &QPushButton::clicked, this, [this] {
        if (m_actions.newList)
            m_actions.newList();
    });
    header->layout()->addWidget(m_newList);
    return header;
}

QWidget *LibraryView::makeConfirmation()
{
    m_confirmation = new QFrame(this);
    auto *column = new QVBoxLayout(m_confirmation);
    column->setContentsMargins(0, 4, 0, 0);
    m_question = label(QString(), systemFont(13, QFont::Bold), m_confirmation);
    m_question->setWordWrap(true);
    m_message = label(QString(), systemFont(11), m_confirmation);
    m_message->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(Langue::texte(QStringLiteral("Annuler")), m_confirmation);
    m_confirm = new QPushButton(m_confirmation);
    QPalette destructive = m_confirm->palette();
    destructive.setColor(QPalette::ButtonText, Color::festiveRed.toQColor());
    m_confirm->setPalette(destructive);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addWidget(m_question);
    column->addWidget(m_message);
    column->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &LibraryView::confirmDelete);
    connect(m_cancel, &QPushButton::clicked, this, &LibraryView::cancelDelete);
    m_confirmation->hide();
    return m_confirmation;
}

// Takes the layout as the only record of the rows. The cast drops the caption, which is another
// type of widget, and the stretch, whose widget is null.
std::vector<LibraryRow *> LibraryView::rows() const
{
    std::vector<LibraryRow *> result;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto *row = qobject_cast<LibraryRow *>(m_rowsLayout->itemAt(i)->widget()))
            result.push_back(row);
    }
    return result;
}

void LibraryView::reload()
{
    m_keeper.save(m_store.list());
    // Only the latest reload may fill the view. If reloads 4 and 5 overlap, the result of 4 is
    // ignored, whichever finishes first. The rows already shown stay until the new summaries
    // arrive.
    const quint64 generation = ++m_generation;
    FutureHandOff::whenFinished(QtConcurrent::run(&m_readers, m_shelves), this,
                                [this, generation](ListShelves shelves) {
                                    if (generation == m_generation)
                                        showSummaries(std::move(shelves));
                                });
}

LibraryRow *LibraryView::addRow(const ListShelves::Summary &summary, bool current, const QDateTime &now, int &index)
{
    auto *row = new LibraryRow(summary, current, now, m_rowsBox);
    m_rowsLayout->insertWidget(index++, row);
    return row;
}

void LibraryView::showSummaries(ListShelves shelves)
{
    m_summaries = std::move(shelves.lists);
    // rows() returns its own vector, so the loop is not disturbed as each deleted widget leaves
    // the layout. They are deleted at once, not later, because the insertions below count from 0
    // with the old rows gone.
    for (LibraryRow *row : rows())
        delete row;
    // Reads still running for the previous rows are no longer counted; their generation keeps them
    // from lowering the new count.
    m_miniaturesPending = 0;
    const QDateTime now = QDateTime::currentDateTime();
    const QUuid current = m_store.list().id;
    int index = 0;
    for (const ListShelves::Summary &summary : m_summaries) {
        LibraryRow *row = addRow(summary, summary.id == current, now, index);
        connect(row, &LibraryRow::openRequested, this, &LibraryView::open);
        connect(row, &LibraryRow::deleteRequested, this, &LibraryView::askDelete);
        fetchMiniature(row);
    }
    m_keptCaption->setVisible(!shelves.kept.empty());
    // With three saved lists the rows take 0 to 2 and the caption is pushed to 3, so the first
    // kept row goes in at 4, ahead of the stretch. This step is needed even when the caption is
    // hidden, as it keeps its place in the layout.
    ++index; // past the caption
    for (const ListShelves::Kept &kept : shelves.kept) {
        LibraryRow *row = addRow(kept.summary, false, now, index);
        row->setKept(kept);
        connect(row, &LibraryRow::takeBackRequested, this, &LibraryView::takeBack);
        // The row is both the sender and the captured pointer, so the connection ends with it and
        // the lambda cannot outlive it.
        connect(row, &LibraryRow::dismissRequested, this, [this, row] { askDismiss(row); });
        fetchMiniature(row);
    }
    const int shown = int(m_summaries.size() + shelves.kept.size());
    const double caption = shelves.kept.empty() ? 0 : m_keptCaption->sizeHint().height();
    m_scroll->setFixedHeight(int(LibraryFormat::scrollHeight(shown, caption)));
    emit rowsShown();
    // With nothing left to read, miniatureDone will not run, so the signal has to come from here.
    // Otherwise the last read emits it.
    if (m_miniaturesPending == 0)
        emit miniaturesShown();
}

void LibraryView::fetchMiniature(LibraryRow *row)
{
    const std::optional<QString> name = row->summary().previewImage;
    if (!name)
        return;
    const int pixels = LibraryRow::thumbnailPixels;
    if (std::optional<QImage> cached = m_images.cachedThumbnail(*name, pixels)) {
        row->setMiniature(cached);
        return;
    }
    // An image already known to be missing is not read again; the row keeps its scissors and is
    // not counted as pending.
    if (m_images.missing().contains(*name))
        return;
    // Counted before the read starts, and matched by one miniatureDone when the result comes back
    // in the same generation.
    ++m_miniaturesPending;
    const quint64 generation = m_generation;
    // thumbnailReader is called here, on the view's own thread; only the reader it returns runs on
    // the pool.
    FutureHandOff::whenFinished(QtConcurrent::run(&m_readers, m_images.thumbnailReader(*name, pixels)), this,
                                [this, row = QPointer<LibraryRow>(row), name = *name, pixels,
                                 generation](const QImage &image) {
                                    // Stored before the generation is checked: an image too late
                                    // for its own row can still be found in the cache by a later
                                    // reload.
                                    m_images.insertThumbnail(name, pixels, image);
                                    if (generation != m_generation)
                                        return;
                                    // A null image leaves the scissors in place, yet the read
                                    // still counts as done below, or miniaturesShown would not
                                    // come.
                                    if (row && !image.isNull())
                                        row->setMiniature(image);
                                    miniatureDone();
                                });
}

void LibraryView::miniatureDone()
{
    if (--m_miniaturesPending == 0)
        emit miniaturesShown();
}

void LibraryView::open(const QUuid &id)
{
    m_keeper.openList(id);
    if (m_actions.close)
        m_actions.close();
}

void LibraryView::takeBack(const QString &file)
{
    m_keeper.takeBack(file);
    if (m_actions.close)
        m_actions.close();
}

void LibraryView::askDelete(const QUuid &id)
{
    const auto found = std::find_if(m_summaries.begin(), m_summaries.end(),
                                    [&](const ListShelves::Summary &s) { return s.id == id; });
    // The id may belong to a row whose summary is no longer held; there is then nothing to ask
    // about.
    if (found == m_summaries.end())
        return;
    // A question about a kept copy may still be up. Its file must be cleared before ask, which
    // picks the wording by it, and before confirmDelete, which picks what to delete by it.
    m_pendingKept.clear();
    ask(*found, found->title);
}

// A copy set aside: asked as a list is, by the title its row shows.
void LibraryView::askDismiss(LibraryRow *row)
{
    m_pendingKept = row->keptFile();
    ask(row->summary(), row->titleText());
}

void LibraryView::ask(const ListShelves::Summary &summary, const QString &title)
{
    // Holds a copy, so the question survives a reload that replaces m_summaries. A question
    // already waiting is simply replaced by the new one.
    m_pending = summary;
    m_question->setText(LibraryFormat::deleteQuestion(title));
    // A copy kept aside goes alone; a list goes with its cut-outs.
    const bool copy = !m_pendingKept.isEmpty();
    m_message->setText(copy ? Langue::texteEntier(QStringLiteral("Cette copie disparaît pour de bon."))
                            : Langue::texteEntier(QStringLiteral("Elle disparaît pour de bon, avec ses découpages.")));
    m_confirm->setText(copy ? Langue::texte(QStringLiteral("Jeter la copie"))
                            : Langue::texte(QStringLiteral("Jeter la liste")));
    m_confirmation->show();
    m_confirm->setFocus();
    emit questionChanged();
}

void LibraryView::confirmDelete()
{
    // A second activation finds nothing pending and does nothing.
    if (!m_pending)
        return;
    // Both values are copied first because cancelDelete clears them. The question is thus down
    // before the keeper changes the library.
    const QUuid id = m_pending->id;
    const QString kept = m_pendingKept;
    cancelDelete();
    if (!kept.isEmpty())
        m_keeper.dismissKept(kept);
    else
        m_keeper.deleteList(id);
}

void LibraryView::cancelDelete()
{
    // hideEvent calls this at every hiding, so with no question waiting it must not emit
    // questionChanged, which makes the popover place itself again.
    if (!m_pending)
        return;
    m_pending.reset();
    m_pendingKept.clear();
    m_confirmation->hide();
    m_question->clear();
    emit questionChanged();
}

void LibraryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void LibraryView::hideEvent(QHideEvent *event)
{
    cancelDelete();
    QWidget::hideEvent(event);
}

void LibraryView::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only while a question waits: the first press drops the question, and the
    // next follows the default handling. Accepting the event keeps it from travelling on to the
    // parent widget.
    if (event->key() == Qt::Key_Escape && m_pending) {
        cancelDelete();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
