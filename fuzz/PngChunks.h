#pragma once

// PNG and MNG streams as the picture decoder's fuzz target mutates them: a signature, then chunks of
// a big-endian length, a type, the data and a CRC-32 of type and data.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PngChunks {

struct Chunk {
    std::size_t at = 0;     // where its length starts
    std::uint32_t size = 0; // of its data
    bool is(const std::uint8_t *stream, const char type[4]) const;
    std::size_t dataAt() const { return at + 8; }
    std::size_t end() const { return at + 12 + size; }
};

// Whether the bytes start with the PNG, MNG or JNG signature.
bool isChunked(const std::uint8_t *data, std::size_t size);

// The whole chunks after the signature, in order, up to the first that does not fit.
std::vector<Chunk> chunks(const std::uint8_t *data, std::size_t size);

// Writes the right CRC into every whole chunk.
void mendChecksums(std::uint8_t *data, std::size_t size);

// Mutates the bytes in place (at most maxSize of them): as libFuzzer does, or only the data of one
// chunk, or the unpacked rows of a PNG's picture packed again; then mends the CRCs, except now and
// then, so that their refusal is still tried. Answers the new size.
std::size_t mutate(std::uint8_t *data, std::size_t size, std::size_t maxSize, unsigned seed);

} // namespace PngChunks
