#pragma once

#include <QString>
#include <functional>
#include <optional>

// Where a drag source's promised file comes from. receive() runs on a worker thread of its own and
// calls done once, from any thread, with the received file's path, or nullopt when the sender failed.
// A receiver that needs the GUI thread hands its work there and returns: it never waits for it.
class PromiseReceiver {
public:
    using Done = std::function<void(std::optional<QString>)>;

    virtual ~PromiseReceiver();
    virtual void receive(const QString &folder, const Done &done) = 0;
};
