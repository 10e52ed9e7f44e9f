#pragma once

// Text as the file stores it (UCS-2, or the compressed form), and the
// conversions between UTF-16 and UTF-8 the engine's callers use for names.

#include "jet/bytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Decodes a stored text value into `out` (reusing its storage). With
// `compressible` set (always, for values: writers compress memos whatever the
// column's flag says), a value starting with the compression marker is in the
// compressed form: one byte a character, a 0x00 byte switching between that
// and two bytes a character.
void decodeText(Bytes stored, bool compressible, std::u16string& out);
// The same into a buffer of at least maxDecodedLength(stored) characters;
// returns the number of characters written.
std::size_t decodeTextTo(Bytes stored, bool compressible, char16_t* out);
inline std::size_t maxDecodedLength(Bytes stored) { return stored.size(); }

std::string toUtf8(std::u16string_view text);
// The same, appended to `out` (for writers of much text, which reuse one buffer).
void appendUtf8(std::string& out, std::u16string_view text);
std::u16string fromUtf8(std::string_view text);
// A name as definitions and property blobs store it: its length in bytes
// (u16), then UTF-16LE.
void appendCountedName(std::vector<std::uint8_t>& out, std::string_view utf8);

// Letter case folded the way Jet compares names and text: upper and lower
// case of the same letter are equal (Latin, Greek, Cyrillic, full width).
char16_t foldCase(char16_t c);
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b);
bool equalIgnoringCase(std::string_view utf8a, std::string_view utf8b);

}  // namespace jet
