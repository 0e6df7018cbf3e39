#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

// Separates a picture's subject from its background.
class SubjectMasker {
public:
    // One byte per pixel, 0 for background; at the masker's own resolution, covering the whole picture.
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bytes; // row after row, width bytes each
        double certainty = 1;            // how sure the masker is of this subject, 0…1; 1 when it cannot tell
        bool operator==(const Mask &) const = default;
    };

    virtual ~SubjectMasker();

    // None when no subject is found. Called from worker threads, several at once.
    virtual std::optional<Mask> mask(const QImage &picture) const = 0;
    // The thing set on the picture's ground where that ground is one plain colour along the whole border
    // (a board on a table cloth, a box on white), cut from it; none on any other ground, found at little
    // cost. None by default.
    virtual std::optional<Mask> maskOnPlainGround(const QImage &picture) const;
};
