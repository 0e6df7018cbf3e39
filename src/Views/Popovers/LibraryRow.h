#pragma once

#include "Model/ListShelves.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <optional>

class QToolButton;

// One saved list in the library: its miniature, title, gift count and relative date, and at the end
// "Ouverte" on the open list or, while the pointer is over another row, a trash button. A click
// anywhere else opens the list. A list kept aside (put in safety or set aside) shows "Reprendre" at the
// end instead, and a click anywhere takes it back; a copy set aside also shows a cross that throws it
// away. A damaged copy, which cannot be taken back, is "Liste abîmée" with its date and the cross only.
class LibraryRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double rowHeight = 58;
    static constexpr QSizeF miniatureSize{34, 46};
    static constexpr int thumbnailPixels = 160;

    LibraryRow(const ListShelves::Summary &summary, bool isCurrent, const QDateTime &now, QWidget *parent = nullptr);

    const ListShelves::Summary &summary() const { return m_summary; }
    bool isCurrent() const { return m_current; }
    bool isHovering() const { return m_hovering; }
    QString titleText() const;
    QString countText() const;
    QString dateText() const { return m_date; }
    // The trash button, shown only while hovering a row that is not the open list.
    QToolButton *trashButton() const { return m_trash; }
    // Makes the row that of a list kept aside.
    void setKept(const ListShelves::Kept &kept);
    QToolButton *takeBackButton() const { return m_takeBack; }
    QToolButton *dismissButton() const { return m_dismiss; }
    const QString &keptFile() const { return m_kept; }
    bool isDamaged() const { return m_damaged; }

    // The preview of the list's top-most gift; none shows the scissors.
    void setMiniature(const std::optional<QImage> &image);
    const std::optional<QImage> &miniature() const { return m_miniature; }

    QSize sizeHint() const override;

    // The conversion of a file date for the relative date; none for the distant past.
    static QDateTime toDateTime(FileSystem::FileTime time);

signals:
    void openRequested(const QUuid &id);
    void deleteRequested(const QUuid &id);
    void takeBackRequested(const QString &file);
    void dismissRequested(const QString &file);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovering(bool hovering);
    void paintMiniature(QPainter &painter, const QRectF &box) const;
    void paintTexts(QPainter &painter, double left, double right) const;

    ListShelves::Summary m_summary;
    bool m_current;
    bool m_hovering = false;
    bool m_pressed = false;
    QString m_date;
    std::optional<QImage> m_miniature;
    QToolButton *m_trash = nullptr;
    QString m_kept;                   // the file of a list kept aside; empty for a saved list
    bool m_damaged = false;           // a copy set aside that does not read
    QToolButton *m_takeBack = nullptr; // on a list kept aside that reads
    QToolButton *m_dismiss = nullptr;  // on a copy set aside
};
