#pragma once

#include <QByteArray>

// What of a PNG stream the picture decoder hands to libpng. libpng makes room for a whole chunk, as long
// as its header announces, before it reads its data, and reads and inflates every text chunk before the
// picture: a hundred bytes announcing a gigabyte of text, or a few kilobytes of deflated text, would
// cost that much memory, for text nothing here shows.
namespace PngStream {

// Whether the bytes start with the PNG signature.
bool isPng(const QByteArray &bytes);

// The stream with its text chunks (tEXt, zTXt, iTXt) left out, and cut before a chunk that announces
// more bytes than follow it, but for the picture's data (IDAT), which libpng reads as it goes: libpng
// would make room for the whole chunk before finding the stream cut short, and refuses the stream
// then as it does where it is cut. The bytes as they are when there is nothing to leave out.
QByteArray withoutText(const QByteArray &bytes);

} // namespace PngStream
