#pragma once

#include <array>
#include <cstdint>

namespace jet {

// How one UTF-16 code unit takes part in a text index key of the "General"
// sort order (version 0, the Jet 4.0 default).
struct SortCode {
    enum class Kind : char {
        Ignored = 'X',             // contributes nothing
        Simple = 'S',              // inline bytes only
        International = 'I',       // inline bytes and extra bytes
        Unprintable = 'U',         // bytes in the key's unprintable section
        Modifier = 'P',            // adds a modifier to the last extra byte
        InternationalExt = 'Z',    // inline, optional extra, and a two-bit code
    };
    struct Bytes {
        std::array<std::uint8_t, 4> data{};
        std::uint8_t size = 0;
        bool empty() const { return size == 0; }
        const std::uint8_t* begin() const { return data.data(); }
        const std::uint8_t* end() const { return data.data() + size; }
    };

    Kind kind = Kind::Ignored;
    Bytes inlineBytes;     // Simple, International, InternationalExt (also surrogates)
    Bytes extraBytes;      // International, InternationalExt, surrogates
    Bytes unprintable;     // Unprintable
    std::uint8_t modifier = 0;  // Modifier
    std::uint8_t crazyCode = 0; // InternationalExt: 2 or 3; 0 otherwise
};

// The sort code of one UTF-16 code unit (surrogate halves included).
SortCode generalLegacySortCode(char16_t unit);

}  // namespace jet
