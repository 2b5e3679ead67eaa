#pragma once

// Private to the database layer: one step of UTF-8 decoding, for the text
// order and Like, which read SQLite's text bytes without building a QString.

namespace db::detail {

// Reads the code point that begins at s[i] (of n bytes) into c and moves i
// past it. Returns false, leaving i as it was, when the bytes there are not
// a whole, valid UTF-8 sequence (overlong forms aside: SQLite's text never
// holds them).
inline bool NextCodePoint(const unsigned char* s, int n, int& i, char32_t& c)
{
    const unsigned char b = s[i];
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    }
    int len = 0;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        c = b & 0x07;
    } else {
        return false;
    }
    if (i + len > n)
        return false;
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return false;
    i += len;
    return true;
}

} // namespace db::detail
