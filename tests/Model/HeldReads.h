#pragma once

#include "Model/PictureReading.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

// Picture reads held as a slow disk holds them, until answered: the readers run on another thread, as the
// workers run them, and their pictures are handed back on the asker's thread (nothing once the asker
// is gone). While holding is off, reads are answered at once.
struct HeldReads {
    struct Ask {
        PictureReading::Readers readers;
        QPointer<QObject> context;
        bool withContext = false;
        std::function<void(QList<QImage>)> done;
    };
    std::vector<Ask> asked;
    bool holding = true;

    PictureReading::Read read()
    {
        return [this](PictureReading::Readers readers, QObject *context, std::function<void(QList<QImage>)> done) {
            asked.push_back({std::move(readers), context, context != nullptr, std::move(done)});
            if (!holding)
                answer();
        };
    }

    void answer()
    {
        for (Ask &ask : std::exchange(asked, {})) {
            QList<QImage> pictures;
            std::thread worker([&] {
                for (const auto &reader : ask.readers)
                    pictures.append(reader());
            });
            worker.join();
            if (!ask.withContext || ask.context)
                ask.done(pictures);
        }
    }
};
