#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

// Asks where an export goes.
class SaveChooser {
public:
    virtual ~SaveChooser() = default;
    // The chosen path, or none when the user cancelled. proposedName holds the extension.
    virtual std::optional<QString> ask(const QString &proposedName, const QString &extension) = 0;
};

// Qt's own save dialog (the same labels on every desktop), modal over the window of the moment. It
// opens in the folder of the last export it gave, at first in the person's pictures folder. The dialog
// is made once and shown again for each export (making one takes a frame of the GUI thread), its files
// told apart by their names alone (not by reading them, on the GUI thread).
class DialogSaveChooser final : public SaveChooser {
public:
    explicit DialogSaveChooser(std::function<QWidget *()> window = {});
    ~DialogSaveChooser() override;
    std::optional<QString> ask(const QString &proposedName, const QString &extension) override;

    // Where the next dialog opens: the last export's folder while it exists, else the pictures
    // folder, else the home folder.
    QString startFolder() const;

private:
    // The dialog over window, made when there is none over it.
    QFileDialog &dialogOver(QWidget *window);

    std::function<QWidget *()> window_;
    QString lastFolder_;
    std::unique_ptr<QAbstractFileIconProvider> icons_;
    QPointer<QFileDialog> dialog_;
    bool asking_ = false;
};
