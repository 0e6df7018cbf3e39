#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Ends a subscription when destroyed (or on cancel()); harmless once the publisher is gone.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(m_cancel, {}))
            c();
    }

private:
    std::function<void()> m_cancel;
};

// A value whose subscribers get the current value at once, then every value assigned, even an equal one.
template <typename T> class Published {
public:
    explicit Published(T initial = T{}) : m_value(std::move(initial)) {}
    Published(const Published &) = delete;
    Published &operator=(const Published &) = delete;

    const T &get() const { return m_value; }

    // Stores the value and hands it to every subscriber, in subscription order.
    void set(T value)
    {
        m_value = std::move(value);
        // Subscribers may subscribe, cancel or set again while being told: walk a snapshot of ids.
        std::vector<std::uint64_t> ids;
        ids.reserve(m_list->entries.size());
        for (const auto &e : m_list->entries)
            ids.push_back(e.id);
        const auto list = m_list;
        for (const std::uint64_t id : ids) {
            const auto it = std::find_if(list->entries.begin(), list->entries.end(),
                                         [id](const Entry &e) { return e.id == id; });
            if (it == list->entries.end())
                continue;
            const auto receive = it->receive; // the entry may go away while it runs
            receive(m_value);
        }
    }

    [[nodiscard]] Subscription subscribe(std::function<void(const T &)> receive)
    {
        const std::uint64_t id = m_list->nextId++;
        m_list->entries.push_back(Entry{id, receive});
        std::weak_ptr<List> weak = m_list;
        Subscription subscription([weak, id] {
            if (const auto list = weak.lock())
                std::erase_if(list->entries, [id](const Entry &e) { return e.id == id; });
        });
        receive(m_value);
        return subscription;
    }

private:
    struct Entry {
        std::uint64_t id;
        std::function<void(const T &)> receive;
    };
    struct List {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
    };

    T m_value;
    std::shared_ptr<List> m_list = std::make_shared<List>();
};
