#pragma once

#include "Platform/SubjectMasker.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

// Foreground by a salient-object network (U²-Net-p, ONNX) run by OpenCV's DNN module: the picture
// flattened onto white, 320 × 320, scaled to its maximum and normalised as the network was trained; the
// fused map stretched to 0…1, brought to the picture's proportions and cut at a fifth, low enough for
// thin legs and tails. The certainty is the network's own mean answer over the map's core (above one
// half). The model is read once, off the GUI thread; a missing, damaged or refused model gives no mask
// at all, noted once.
class LearnedMasker final : public SubjectMasker {
public:
    struct Parts {
        QString modelFile;
        // Threads that share each forward pass with the worker asking for it; not owned; none: the worker
        // alone.
        QThreadPool *threads = nullptr;
        // Where the one line about a missing or refused model goes; may be empty.
        std::function<void(const QString &)> note;
    };

    explicit LearnedMasker(Parts parts);
    ~LearnedMasker() override;

    // Several callers at once take turns on the one network.
    std::optional<Mask> mask(const QImage &picture) const override;
    // Reads the model, so that the first picture finds it ready; true when usable. A model that reads
    // but answers in another shape is refused at its first picture. (A forward pass here would hold a
    // worker for a second or more, and the application's quitting with it.)
    bool warmUp() const;

private:
    struct Network;
    // Lets the network go and notes why; under m_lock.
    void refuse(const QString &why) const;
    Parts m_parts;
    mutable std::mutex m_lock;
    mutable std::unique_ptr<Network> m_network; // under m_lock
    mutable bool m_tried = false;               // under m_lock
};
