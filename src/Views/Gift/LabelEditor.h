#pragma once

#include "Model/WishList.h"
#include "Views/Shared/Popover.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <functional>

class ListStore;
class QLineEdit;
class QPushButton;
struct SheetContext;

// A gift's name, price and shop link, written in a popover beside the gift. Return saves and keeps
// it open; closing it by any means saves once more. A save changes only those three texts of the
// gift as the list holds it at that moment, as one undo step, and nothing when they are unchanged
// or the gift (or the store) has gone.
class LabelEditor final : public Popover {
    Q_OBJECT
public:
    // The editor of that gift of the open list, opened beside anchorGlobal (the gift's rectangle on
    // screen) and deleted once closed; none when the list holds no such gift.
    static LabelEditor *open(SheetContext &context, const QUuid &giftId, const QRect &anchorGlobal,
                             QWidget *window);

    // The editor, filled from the gift as the list holds it now; not yet shown.
    LabelEditor(SheetContext &context, const WishItem &gift, QWidget *parent = nullptr);
    ~LabelEditor() override;

    const QUuid &giftId() const { return m_giftId; }
    void save();

    // Opens web addresses; the sheet's openLink by default.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    QLineEdit *titleField() const { return m_title; }
    QLineEdit *priceField() const { return m_price; }
    QLineEdit *linkField() const { return m_link; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *removeButton() const { return m_remove; }

private:
    WishItem draft() const;
    void followLink();
    void openLink();
    void remove();
    void finish();

    // Taken from the context when made: the editor may outlive the sheet that opened it.
    QPointer<ListStore> m_store;
    std::function<void(const QString &)> m_journal;
    QUuid m_giftId;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_link = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_remove = nullptr;
    std::function<void(const QUrl &)> m_openUrl;
};
