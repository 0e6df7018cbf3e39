/*
 * Writes a WishList as JSON that gives equal lists equal bytes, which lets ListFiles compare lists
 * by their encoding. encode() sizes a Buffer from the list's contents, then drives a Writer that
 * places commas, line breaks and indents by itself. The calls must follow the grammar: key()
 * before a member's value, element() before an array's element, and an end for each begin. Numbers
 * that are not finite, which JSON cannot express, become the reader's fallbacks, empty the outline
 * or drop the sticker; a date without a written form throws EncodeError.
 */
#include "Model/ListCoding.h"
#include "Model/Sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// The writer of list files: pretty-printed JSON with sorted keys, deterministic to the byte.

namespace {

// Here bytes.size() is the room available and length the part written; what lies between is
// uninitialised.
class Buffer {
public:
    explicit Buffer(qsizetype expected) : bytes(std::max<qsizetype>(expected, 64), Qt::Uninitialized) {}

    void push_back(char c)
    {
        // Room is made before data() is taken, because growing may move the storage.
        reserve(1);
        bytes.data()[length++] = c;
    }
    void append(const char *text, qsizetype count)
    {
        reserve(count);
        std::memcpy(bytes.data() + length, text, std::size_t(count));
        length += count;
    }
    void append(const char *text) { append(text, qsizetype(std::strlen(text))); }
    void append(qsizetype count, char c)
    {
        reserve(count);
        std::memset(bytes.data() + length, c, std::size_t(count));
        length += count;
    }
    // Cuts off the unwritten tail and gives the storage away. length is not reset, so the buffer
    // is finished after this call.
    QByteArray take()
    {
        bytes.truncate(length);
        return std::move(bytes);
    }

private:
    QByteArray bytes;
    qsizetype length = 0;

    void reserve(qsizetype count)
    {
        // Doubling keeps the total copying proportional to the output; a single large append goes
        // straight to what it needs. With 64 bytes of room, 60 used and 100 to add, the new size
        // is max(128, 160) = 160.
        if (length + count > bytes.size())
            bytes.resize(std::max(bytes.size() * 2, length + count));
    }
};

// Pretty printer: two-space indent, "key" : value, points on one line, empty arrays as [].
class Writer {
public:
    explicit Writer(qsizetype expected) : out(expected) {}

    Buffer out;

    void beginObject()
    {
        out.push_back('{');
        ++depth;
        first = true;
    }
    void endObject() { close('}'); }
    void beginArray()
    {
        out.push_back('[');
        ++depth;
        first = true;
    }
    void endArray() { close(']'); }

    // The name is written without escaping, so it must be plain text that needs none.
    void key(const char *name)
    {
        separate();
        out.push_back('"');
        out.append(name);
        out.append("\" : ");
    }
    void element() { separate(); }

    void string(const QString &text) { appendJsonString(out, text); }
    void number(double value)
    {
        if (value == 0)
            value = 0; // -0 is written as 0: equal values, equal bytes
        // The shortest form that reads back as the same double takes at most 24 characters, so the
        // conversion cannot fail for lack of room.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr - buffer);
    }
    void point(Point p)
    {
        out.push_back('[');
        number(p.x);
        out.append(", ");
        number(p.y);
        out.push_back(']');
    }

    static void appendJsonString(Buffer &out, const QString &text)
    {
        static const char hex[] = "0123456789abcdef";
        const QByteArray utf8 = text.toUtf8();
        out.push_back('"');
        for (const char ch : utf8) {
            // Where char is signed, bytes of multi-byte characters would be negative and pass the
            // control character test below.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            // JSON allows a bare slash too; changing this would change the bytes of each list
            // holding a link.
            case '/':
                out.append("\\/");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    out.append(escape, sizeof escape);
                } else {
                    out.push_back(ch);
                }
            }
        }
        out.push_back('"');
    }

private:
    int depth = 0;
    bool first = true;

    void newline()
    {
        out.push_back('\n');
        out.append(qsizetype(depth) * 2, ' ');
    }
    void separate()
    {
        if (!first)
            out.push_back(',');
        first = false;
        newline();
    }
    // When first is still true nothing was written inside, and the brackets meet as []. Otherwise
    // the bracket goes on its own line at the outer depth, since depth is lowered first.
    void close(char bracket)
    {
        --depth;
        if (!first)
            newline();
        out.push_back(bracket);
        // The enclosing level now has content, namely what was just closed, so its next key or
        // element needs a comma.
        first = false;
    }
};

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Failing the whole encoding is deliberate: a gift written with an empty date would come back
// dated at the moment of reading.
QString requiredDateText(const QDateTime &date)
{
    QString text = ListCoding::dateText(date);
    if (text.isEmpty())
        throw ListCoding::EncodeError("date without a written form");
    return text;
}

// Keys in sorted order.
void writeItem(Writer &w, const WishItem &item)
{
    w.beginObject();
    w.key("addedAt");
    w.string(requiredDateText(item.addedAt));
    w.key("center");
    w.point(isFinite(item.center) ? item.center : Sheet::centre);
    w.key("cutPolygon");
    w.beginArray();
    // The outline is written whole or as an empty array, because leaving out single points would
    // change its shape.
    bool polygonFinite = true;
    for (const Point &p : item.cutPolygon)
        polygonFinite = polygonFinite && isFinite(p);
    if (polygonFinite) {
        for (const Point &p : item.cutPolygon) {
            w.element();
            w.point(p);
        }
    }
    w.endArray();
    w.key("id");
    w.string(ListCoding::uuidText(item.id));
    w.key("imageAspect");
    w.number(finiteOr(item.imageAspect, 1));
    w.key("imageFile");
    w.string(item.imageFile);
    w.key("link");
    w.string(item.link);
    w.key("price");
    w.string(item.price);
    w.key("rotation");
    w.number(finiteOr(item.rotation, 0));
    w.key("tape");
    w.string(toString(item.tape));
    w.key("tapeAngle");
    w.number(finiteOr(item.tapeAngle, 0));
    w.key("tapeOffset");
    w.number(finiteOr(item.tapeOffset, 0));
    w.key("title");
    w.string(item.title);
    w.key("width");
    w.number(finiteOr(item.width, 180));
    w.endObject();
}

// A sticker has no fallback values on reading, so one that is not finite is left out rather than
// altered.
bool isWritable(const Sticker &sticker)
{
    return isFinite(sticker.center) && std::isfinite(sticker.size) && std::isfinite(sticker.rotation);
}

void writeSticker(Writer &w, const Sticker &sticker)
{
    w.beginObject();
    w.key("center");
    w.point(sticker.center);
    w.key("id");
    w.string(ListCoding::uuidText(sticker.id));
    w.key("kind");
    w.string(toString(sticker.kind));
    w.key("rotation");
    w.number(sticker.rotation);
    w.key("size");
    w.number(sticker.size);
    w.endObject();
}

} // namespace

namespace ListCoding {

QByteArray encode(const WishList &list)
{
    std::size_t points = 0;
    for (const WishItem &item : list.items)
        points += item.cutPolygon.size();
    // Only an estimate: a poor one costs a reallocation or spare room, never correctness. Two
    // gifts with 100 outline points between them and one sticker give 1024 + 1200 + 160 + 5600 =
    // 7984 bytes.
    Writer w(qsizetype(1024 + 600 * list.items.size() + 160 * list.stickers.size() + 56 * points));

    w.beginObject();
    w.key("greeting");
    w.string(list.greeting);
    w.key("id");
    w.string(uuidText(list.id));
    w.key("items");
    w.beginArray();
    for (const WishItem &item : list.items) {
        w.element();
        writeItem(w, item);
    }
    w.endArray();
    w.key("message");
    w.string(list.message);
    w.key("paper");
    w.string(toString(list.paper));
    w.key("signature");
    w.string(list.signature);
    w.key("stickers");
    w.beginArray();
    for (const Sticker &sticker : list.stickers) {
        // Skipped before element(), which would already have written a comma and a line break.
        if (!isWritable(sticker))
            continue;
        w.element();
        writeSticker(w, sticker);
    }
    w.endArray();
    w.key("title");
    w.string(list.title);
    w.endObject();
    return w.out.take();
}

QByteArray jsonString(const QString &text)
{
    // Room for the text and its quotes; escapes and characters outside ASCII make the buffer grow.
    Buffer out(text.size() + 2);
    Writer::appendJsonString(out, text);
    return out.take();
}

} // namespace ListCoding
