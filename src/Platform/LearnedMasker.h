#pragma once

#include "Platform/SubjectMasker.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;
namespace cv {
class Mat;
}

// Foreground by a salient-object network (U²-Net-p, ONNX) run by OpenCV's DNN module: the picture
// flattened onto white, 320 × 320, scaled to its maximum and normalised as the network was trained; the
// fused map stretched to 0…1, brought to the picture's proportions and cut at a fifth, low enough for
// thin legs and tails. The certainty is the network's own mean answer over the map's core (above one
// half). The model is read off the GUI thread; a missing, damaged or refused model gives no mask at all,
// noted once. The network keeps its working memory (some 170 MB) from its first pass until it is let go;
// the next picture then reads the model again.
class LearnedMasker final : public SubjectMasker {
public:
    struct Parts {
        QString modelFile;
        // Threads that share each forward pass with the worker asking for it; not owned; none: the worker
        // alone.
        QThreadPool *threads = nullptr;
        // Where the lines about the model go (read, tried, let go; missing or refused once); may be empty.
        std::function<void(const QString &)> note;
    };

    explicit LearnedMasker(Parts parts);
    ~LearnedMasker() override;

    // Several callers at once take turns on the network.
    std::optional<Mask> mask(const QImage &picture) const override;
    // Reads the model and runs it once on a plain picture, sharing the pass with the lent threads as a
    // picture's pass does (some 0.8 s), so that the next picture finds the network set up; true when usable.
    bool warmUp() const;
    // Reads the model unless it is read (some 70 ms, a few MB); the first picture then sets the network up
    // in its own pass (some 0.3 s more than a set-up one). True when usable.
    bool read() const;
    // Whether the model is read, set up or not, since the network was last let go.
    bool isRead() const;
    // Whether the network is set up: read and run once since it was last let go.
    bool isReady() const;
    // Lets the network and its working memory go, back to the system; false while a picture or a
    // warm-up holds it. A refused model stays refused.
    bool letGo() const;
    // How many pictures were asked for so far.
    unsigned long long uses() const;
    // For quitting: a forward pass under way ends at its next step, its answer dropped, and no later
    // picture gets a mask.
    void stop() const;

private:
    struct Network;
    // Reads and checks the model once; under m_lock.
    bool load() const;
    // One forward pass of the loaded network, helped by helpers: the fused map, empty when stopped or
    // refused (then noted). Under m_lock.
    cv::Mat pass(const cv::Mat &input, QThreadPool *helpers) const;
    // Lets the network go and notes why; under m_lock.
    void refuse(const QString &why) const;
    Parts m_parts;
    mutable std::mutex m_lock;
    mutable std::unique_ptr<Network> m_network; // under m_lock
    mutable bool m_tried = false;               // under m_lock
    mutable bool m_warm = false;                // under m_lock
    mutable std::atomic<bool> m_read = false;   // m_network, read without the lock
    mutable std::atomic<bool> m_ready = false;  // m_warm, read without the lock
    mutable std::atomic<unsigned long long> m_uses = 0;
    mutable std::atomic<bool> m_stopped = false;
};
