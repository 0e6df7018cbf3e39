#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asks where an export goes.
class SaveChooser {
public:
    virtual ~SaveChooser() = default;
    // The chosen path, or none when the user cancelled. proposedName holds the extension.
    virtual std::optional<QString> ask(const QString &proposedName, const QString &extension) = 0;
};

// Qt's own save dialog (the same labels on every desktop), modal over the window of the moment. It
// opens in the folder of the last export it gave, at first in the person's pictures folder.
class DialogSaveChooser final : public SaveChooser {
public:
    explicit DialogSaveChooser(std::function<QWidget *()> window = {});
    std::optional<QString> ask(const QString &proposedName, const QString &extension) override;

    // Where the next dialog opens: the last export's folder while it exists, else the pictures
    // folder, else the home folder.
    QString startFolder() const;

private:
    std::function<QWidget *()> window_;
    QString lastFolder_;
};
