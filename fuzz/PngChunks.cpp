/*
 * Mutates PNG-like streams in ways that get past their framing. mutate draws one of three roads:
 * half the time libFuzzer's own mutation of all the bytes, otherwise the data of one chunk or the
 * unpacked rows. The last two find their way by chunks, whose entries are offsets into the
 * caller's buffer, build the new stream in a separate vector and copy it over the input only at
 * the end through putBack. New chunks carry no valid CRC until mendChecksums has run, so it comes
 * last.
 */
#include "PngChunks.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <zlib.h>

// Supplied by libFuzzer at link time: changes the bytes in place and answers their new size, at
// most maxSize.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace PngChunks {

namespace {

// Rows unpacked for mutation are cut at this many bytes.
constexpr std::size_t maxRows = 1 << 20;

std::uint32_t readBig(const std::uint8_t *at)
{
    // Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit
    // a signed int. The bytes 00 00 01 02 give 258.
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

void writeBig(std::uint8_t *at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

void appendChunk(std::vector<std::uint8_t> &out, const std::uint8_t type[4], const std::vector<std::uint8_t> &data)
{
    const std::size_t at = out.size();
    // Twelve bytes of frame: length, type and CRC of four each, so 13 bytes of data take 25. The
    // resize fills with zeros, which leaves the CRC at 0. It may also move the buffer, so type
    // must not point into out.
    out.resize(at + 12 + data.size());
    writeBig(&out[at], std::uint32_t(data.size()));
    std::memcpy(&out[at + 4], type, 4);
    if (!data.empty())
        std::memcpy(&out[at + 8], data.data(), data.size());
}

// Hands the stream back when it fits; the bytes are left as they were otherwise.
std::size_t putBack(const std::vector<std::uint8_t> &stream, std::uint8_t *data, std::size_t size, std::size_t maxSize)
{
    if (stream.size() > maxSize)
        return size;
    std::memcpy(data, stream.data(), stream.size());
    return stream.size();
}

// The data of one chunk mutated, its length set to match.
std::size_t mutateOneChunk(std::uint8_t *data, std::size_t size, std::size_t maxSize, std::minstd_rand &random)
{
    const std::vector<Chunk> all = chunks(data, size);
    if (all.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    const Chunk &chosen = all[random() % all.size()];
    if (chosen.size == 0) // libFuzzer's mutations take one byte at least
        return LLVMFuzzerMutate(data, size, maxSize);
    // What the data may grow to while the rest of the stream stays: with 100 bytes, 20 of them in
    // this chunk, and a maximum of 130, room is 50.
    const std::size_t room = maxSize - (size - chosen.size);
    std::vector<std::uint8_t> inside(data + chosen.dataAt(), data + chosen.dataAt() + chosen.size);
    // The mutation may write up to room bytes, so the buffer is stretched first and cut to the
    // answered size afterwards.
    inside.resize(std::max<std::size_t>(room, 1));
    inside.resize(LLVMFuzzerMutate(inside.data(), chosen.size, room));
    std::vector<std::uint8_t> stream(data, data + chosen.at);
    appendChunk(stream, data + chosen.at + 4, inside);
    stream.insert(stream.end(), data + chosen.end(), data + size);
    return putBack(stream, data, size, maxSize);
}

// The picture's rows unpacked from every IDAT, mutated and packed again into one IDAT in the first's
// place.
std::size_t mutateRows(std::uint8_t *data, std::size_t size, std::size_t maxSize)
{
    const std::vector<Chunk> all = chunks(data, size);
    std::vector<std::uint8_t> packed;
    // One zlib stream may be split between IDAT chunks at any byte, so the pieces are joined
    // before unpacking.
    for (const Chunk &chunk : all)
        if (chunk.is(data, "IDAT"))
            packed.insert(packed.end(), data + chunk.dataAt(), data + chunk.dataAt() + chunk.size);
    if (packed.empty())
        return LLVMFuzzerMutate(data, size, maxSize);

    std::vector<std::uint8_t> rows(maxRows);
    z_stream in{};
    if (inflateInit(&in) != Z_OK)
        return LLVMFuzzerMutate(data, size, maxSize);
    in.next_in = packed.data();
    in.avail_in = uInt(packed.size());
    in.next_out = rows.data();
    in.avail_out = uInt(rows.size());
    // The result is not looked at on purpose of the next step: a broken, cut or overlong stream
    // still leaves total_out usable bytes.
    inflate(&in, Z_FINISH);
    const std::size_t unpacked = in.total_out;
    inflateEnd(&in);
    if (unpacked == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    // rows is still maxRows long here, which lets the mutation grow the picture before the cut.
    rows.resize(LLVMFuzzerMutate(rows.data(), unpacked, rows.size()));

    // compressBound is the worst case, so the output always has room; length goes in as the
    // capacity and comes out as the packed size.
    std::vector<std::uint8_t> repacked(compressBound(uLong(rows.size())));
    uLongf length = uLongf(repacked.size());
    if (compress2(repacked.data(), &length, rows.data(), uLong(rows.size()), 6) != Z_OK)
        return size;
    repacked.resize(length);

    std::vector<std::uint8_t> stream(data, data + 8);
    bool placed = false;
    for (const Chunk &chunk : all) {
        if (!chunk.is(data, "IDAT"))
            stream.insert(stream.end(), data + chunk.at, data + chunk.end());
        else if (!placed) {
            appendChunk(stream, data + chunk.at + 4, repacked);
            placed = true;
        }
    }
    // Bytes after the last whole chunk, such as a truncated one, are kept. all has at least one
    // entry here, since packed was not empty.
    const std::size_t tail = all.back().end();
    stream.insert(stream.end(), data + tail, data + size);
    return putBack(stream, data, size, maxSize);
}

} // namespace

bool Chunk::is(const std::uint8_t *stream, const char type[4]) const
{
    return std::memcmp(stream + at + 4, type, 4) == 0;
}

bool isChunked(const std::uint8_t *data, std::size_t size)
{
    static const std::uint8_t tail[4] = {'\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data + 4, tail, 4) != 0)
        return false;
    return std::memcmp(data, "\x89PNG", 4) == 0 || std::memcmp(data, "\x8aMNG", 4) == 0 ||
           std::memcmp(data, "\x8bJNG", 4) == 0;
}

std::vector<Chunk> chunks(const std::uint8_t *data, std::size_t size)
{
    std::vector<Chunk> found;
    if (!isChunked(data, size))
        return found;
    // The subtraction cannot wrap: isChunked has asked for 8 bytes, and each step lands at size at
    // most.
    for (std::size_t at = 8; size - at >= 12;) {
        const std::uint32_t length = readBig(data + at);
        // Compared by subtraction so that a huge length cannot overflow a sum. With 40 bytes and
        // at = 8, the longest data accepted is 20.
        if (length > size - at - 12)
            break;
        found.push_back({at, length});
        at += 12 + std::size_t(length);
    }
    return found;
}

void mendChecksums(std::uint8_t *data, std::size_t size)
{
    // The CRC covers type and data but not the length, hence the start at + 4 and the 4 added to
    // the size. Only CRC fields are written, so the offsets found stay true.
    for (const Chunk &chunk : chunks(data, size))
        writeBig(data + chunk.dataAt() + chunk.size,
                 std::uint32_t(crc32(0, data + chunk.at + 4, uInt(chunk.size + 4))));
}

std::size_t mutate(std::uint8_t *data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    std::minstd_rand random(seed);
    if (!isChunked(data, size))
        return LLVMFuzzerMutate(data, size, maxSize);
    switch (random() % 4) {
    case 0: size = mutateOneChunk(data, size, maxSize, random); break;
    case 1: size = mutateRows(data, size, maxSize); break;
    default: size = LLVMFuzzerMutate(data, size, maxSize); break;
    }
    // The chunks are looked up afresh, as the mutation may have moved them; if it broke the
    // signature, none are found and nothing is written.
    if (random() % 16 != 0)
        mendChecksums(data, size);
    return size;
}

} // namespace PngChunks
