/*
 * Converts text between its stored forms and UTF-16, and between UTF-16 and UTF-8, and folds
 * letter case for comparisons. decodeTextTo does the byte work for stored values, and decodeText
 * sizes a string around it. appendUtf8 and fromUtf8 replace malformed input with U+FFFD instead of
 * failing. equalIgnoringCase builds on foldCase, and appendCountedName writes names through
 * fromUtf8.
 */
#include "jet/text.h"

#include "jet/format.h"

namespace jet {

// After the two marker bytes, decoding starts in one-byte mode, and each toggle byte flips between
// one-byte and two-byte little-endian characters. Example: marker, 'A', toggle, 0x3A 0x04 gives
// "A" then U+043A. The count never exceeds the byte count.
std::size_t decodeTextTo(Bytes stored, bool compressible, char16_t* out) {
    const auto& marker = format::value::kCompressedTextMarker;
    std::size_t count = 0;
    if (compressible && stored.size() >= 2 && stored[0] == marker[0] && stored[1] == marker[1]) {
        bool oneByte = true;
        for (std::size_t i = 2; i < stored.size();) {
            if (stored[i] == format::value::kCompressedTextToggle) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                out[count++] = char16_t(stored[i]);
                ++i;
            } else {
                if (i + 1 >= stored.size()) break;  // a lone trailing byte carries nothing
                out[count++] = char16_t(stored[i] | (stored[i + 1] << 8));
                i += 2;
            }
        }
        return count;
    }
    // Uncompressed values are little-endian byte pairs, and an odd last byte is dropped; for
    // example, 5 bytes give 2 characters.
    count = stored.size() / 2;
    for (std::size_t i = 0; i < count; ++i) out[i] = char16_t(stored[2 * i] | (stored[2 * i + 1] << 8));
    return count;
}

void decodeText(Bytes stored, bool compressible, std::u16string& out) {
    // Sized to the upper bound first, then shrunk to the count actually written.
    out.resize(maxDecodedLength(stored));
    out.resize(decodeTextTo(stored, compressible, out.data()));
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per UTF-16 unit is enough: a surrogate pair is two units and needs four bytes.
    out.reserve(text.size() * 3);
    appendUtf8(out, text);
    return out;
}

void appendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one combines. For example, D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // an unpaired surrogate has no UTF-8 form
        }
        // Encodes 1, 2, 3 or 4 bytes by code point range, each continuation byte carrying 6 bits.
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

// Decodes by lead byte and takes 6 bits from each continuation byte. A bad lead byte, a sequence
// cut short by the end, or a bad continuation gives U+FFFD and advances one byte, so decoding
// resumes at the very next byte.
std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        std::size_t length = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07;
        }
        if (length > 1) {
            if (i + length > text.size()) {
                c = 0xFFFD, length = 1;
            } else {
                for (std::size_t k = 1; k < length; ++k) {
                    const unsigned char cont = static_cast<unsigned char>(text[i + k]);
                    if ((cont & 0xC0) != 0x80) {
                        c = 0xFFFD, length = 1;
                        break;
                    }
                    c = (c << 6) | (cont & 0x3F);
                }
            }
        }
        // Code points above U+FFFF become a surrogate pair, and values above U+10FFFF become
        // U+FFFD.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(c > 0x10FFFF ? char16_t(0xFFFD) : char16_t(c));
        }
        i += length;
    }
    return out;
}

// Maps capitals to small letters by fixed offsets per script; 0xD7 (the multiplication sign) is
// not a letter. In Latin Extended-A most capitals are even with the small letter one above. In
// 0x139–0x148 and 0x179–0x17E the capitals are odd, and 0x178 maps to 0xFF.
char16_t foldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    if (c < 0xC0) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);  // Latin-1 capitals
    if (c >= 0x100 && c <= 0x17F) {                                      // Latin Extended-A pairs
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? char16_t(c + 1) : c;
        if (c == 0x178) return 0xFF;
        if (c == 0x138 || c == 0x149 || c == 0x17F) return c;  // letters without a pair
        return (c & 1) ? c : char16_t(c + 1);
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);  // Greek capitals
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);                // Cyrillic capitals
    // 0x400–0x40F map 80 above, to 0x450–0x45F.
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
    if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);              // full-width Latin
    return c;
}

// Characters that are already equal skip folding.
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

bool equalIgnoringCase(std::string_view utf8a, std::string_view utf8b) {
    return equalIgnoringCase(fromUtf8(utf8a), fromUtf8(utf8b));
}

// The prefix counts bytes, which is twice the UTF-16 units; for example, a three-letter name gives
// 6 followed by three u16 values.
void appendCountedName(std::vector<std::uint8_t>& out, std::string_view utf8) {
    const std::u16string text = fromUtf8(utf8);
    appendU16(out, static_cast<std::uint16_t>(text.size() * 2));
    for (char16_t c : text) appendU16(out, static_cast<std::uint16_t>(c));
}

}  // namespace jet
