#include "jet/database_header.h"

#include "jet/bytes.h"
#include "jet/format.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace jet {

namespace {

namespace H = format::header;

// The RC4 key stream for the header mask.
std::array<std::uint8_t, H::kMaskedLength> headerKeyStream() {
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + H::kMaskKey[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::array<std::uint8_t, H::kMaskedLength> stream{};
    for (std::size_t n = 0, i = 0, j = 0; n < stream.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        stream[n] = s[(s[i] + s[j]) & 0xFF];
    }
    return stream;
}

bool startsWith(Bytes page, const char* text, std::size_t length) {
    return page.size() >= H::kMagicOffset + length &&
           std::memcmp(page.data() + H::kMagicOffset, text, length) == 0;
}

// The password area holds the password XOR-ed with a mask made from the
// creation date; an area equal to the bare mask means "no password".
bool passwordIsSet(const std::uint8_t* page, double creationDate) {
    std::int32_t maskValue = 0;
    if (std::isfinite(creationDate) && creationDate > -2147483648.0 && creationDate < 2147483648.0)
        maskValue = static_cast<std::int32_t>(creationDate);
    std::uint8_t mask[4];
    writeLE(mask, maskValue);
    for (std::size_t i = 0; i < H::kPasswordLength; ++i)
        if ((page[H::kPasswordOffset + i] ^ mask[i % 4]) != 0) return true;
    return false;
}

}  // namespace

void toggleHeaderMask(std::uint8_t* page0) {
    static const auto stream = headerKeyStream();
    for (std::size_t i = 0; i < stream.size(); ++i) page0[H::kMaskedOffset + i] ^= stream[i];
}

DatabaseHeader readDatabaseHeader(Bytes page0) {
    if (page0.size() < H::kMaskedOffset + H::kMaskedLength)
        throw FormatError(ErrorKind::NotADatabase, "is too short to be a database (" + std::to_string(page0.size()) + " bytes)");
    if (startsWith(page0, H::kMagicMsisam, H::kMagicLength))
        throw FormatError(ErrorKind::OtherFormat, "is an MSISAM database, not a Jet 4.0 database");
    if (page0[0] != format::page_type::kHeader || !startsWith(page0, H::kMagic, H::kMagicLength))
        throw FormatError(ErrorKind::NotADatabase, "is not a Jet database");

    DatabaseHeader header;
    header.version = page0[H::kVersionOffset];
    if (header.version == H::kVersionJet3)
        throw FormatError(ErrorKind::OtherFormat, "is a Jet 3 database (Access 97); only Jet 4.0 databases can be opened");
    if (header.version != H::kVersionJet4)
        throw FormatError(ErrorKind::OtherFormat, "is in a newer Access format (version byte " + std::to_string(header.version) +
                          "); only Jet 4.0 databases can be opened");

    std::vector<std::uint8_t> page(page0.begin(), page0.end());
    toggleHeaderMask(page.data());
    header.codePage = readU16(&page[H::kCodePageOffset]);
    header.databaseKey = readU32(&page[H::kDatabaseKeyOffset]);
    header.sortOrder = readU16(&page[H::kSortOrderOffset]);
    header.collationVersion = page[H::kCollationVersionOffset];
    std::memcpy(&header.creationDate, &page[H::kCreationDateOffset], sizeof(double));
    header.hasPassword = passwordIsSet(page.data(), header.creationDate);

    if (header.databaseKey != 0) throw FormatError(ErrorKind::Encrypted, "is encrypted; encrypted databases cannot be opened");
    if (header.hasPassword)
        throw FormatError(ErrorKind::PasswordProtected, "is protected by a database password; such databases cannot be opened");
    return header;
}

}  // namespace jet
