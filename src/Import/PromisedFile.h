#pragma once

#include "Platform/PromiseReceiver.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One promised file of a drop: settles exactly once, with the received file or with nothing,
// at the latest after the time limit.
class PromisedFile final : public std::enable_shared_from_this<PromisedFile> {
public:
    using Waiter = std::function<void(const std::optional<QString> &)>;
    static constexpr int timeLimitMs = 20000;

    // Starts receiving into a new private sub-folder of "Hollyquill-Depots". Call on the GUI thread.
    static std::shared_ptr<PromisedFile> start(std::shared_ptr<PromiseReceiver> receiver,
                                               int limitMs = timeLimitMs);

    // Calls waiter with the outcome on context's thread: at once when settled, else on settlement.
    void value(QObject *context, Waiter waiter);

    // Settles when still pending; later outcomes are dropped.
    void fulfill(const std::optional<QString> &file);

    bool isSettled() const;
    // The promise's own sub-folder (empty when none could be made).
    QString folder() const { return folder_; }

private:
    struct Pending {
        QPointer<QObject> context;
        Waiter waiter;
    };
    static void deliver(const Pending &pending, const std::optional<QString> &file);

    mutable std::mutex lock_;
    std::optional<std::optional<QString>> result_;
    std::vector<Pending> waiters_;
    QString folder_;
};
