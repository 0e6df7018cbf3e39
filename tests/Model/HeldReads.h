#pragma once

#include "Model/PictureReading.h"

#include <QImage>
#include <QList>

#include <functional>
#include <thread>
#include <vector>

// Readers the cache asks for, held until answered: run on another thread, their pictures handed back
// here, as the workers do.
struct HeldReads {
    struct Ask {
        PictureReading::Readers readers;
        std::function<void(QList<QImage>)> done;
    };
    std::vector<Ask> asked;

    PictureReading::Read read()
    {
        return [this](PictureReading::Readers readers, QObject *, std::function<void(QList<QImage>)> done) {
            asked.push_back({std::move(readers), std::move(done)});
        };
    }

    void answer()
    {
        std::vector<Ask> now;
        now.swap(asked);
        for (Ask &ask : now) {
            QList<QImage> pictures;
            std::thread worker([&] {
                for (const auto &reader : ask.readers)
                    pictures.append(reader());
            });
            worker.join();
            ask.done(pictures);
        }
    }
};
