/*
 * Reads and writes property blobs. After the signature comes a sequence of chunks, each carrying
 * its own inclusive length; the parser skips chunks of unknown kind by that length. A names chunk
 * fills a table that later value entries refer to by index, so names must be read before the
 * entries that use them. Each object or column chunk becomes one PropertyGroup. Encoding gathers
 * every name first, in first-seen order, then writes the names chunk and one chunk per group.
 */
#include "jet/property_blob.h"

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/text.h"

#include <cstring>

namespace jet {
namespace {

namespace P = format::property_blob;

// The length is in bytes, so it gives length/2 UTF-16 units; an odd last byte is dropped. pos
// moves past the length and the name.
std::string nameAt(const ByteReader& in, std::size_t& pos) {
    const std::uint16_t length = in.u16(pos);
    const Bytes bytes = in.slice(pos + 2, length);
    pos += 2 + length;
    std::u16string name(length / 2, u'\0');
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(readU16(&bytes[2 * i]));
    return toUtf8(name);
}


// Starts a chunk of `kind`; returns where its length goes.
std::size_t beginChunk(std::vector<std::uint8_t>& out, std::uint16_t kind) {
    // Four bytes are reserved for the length and filled by endChunk with the inclusive size. An
    // empty chunk therefore comes out as 6.
    const std::size_t at = out.size();
    out.resize(out.size() + 4);
    appendU16(out, kind);
    return at;
}
void endChunk(std::vector<std::uint8_t>& out, std::size_t at) {
    writeU32(out.data() + at, static_cast<std::uint32_t>(out.size() - at));
}

}  // namespace

// Names match ignoring case, and the first match wins. An empty value or a zero first byte reads
// as false.
bool PropertyGroup::flag(std::string_view name, bool fallback) const {
    for (const auto& p : properties)
        if (equalIgnoringCase(p.name, name)) return !p.value.empty() && p.value[0] != 0;
    return fallback;
}

std::vector<PropertyGroup> parsePropertyBlob(Bytes blob) {
    const ByteReader in(blob, "a property blob");
    std::vector<PropertyGroup> groups;
    // An empty blob yields no groups without checking the signature.
    if (blob.empty()) return groups;
    if (std::memcmp(in.slice(0, sizeof P::kMagic).data(), P::kMagic, sizeof P::kMagic) != 0)
        throw FormatError("a property blob has an unknown signature");
    std::vector<std::string> names;
    for (std::size_t chunk = sizeof P::kMagic; chunk < blob.size();) {
        const std::uint32_t length = in.u32(chunk);
        const std::uint16_t kind = in.u16(chunk + P::kChunkKindOffset);
        // A length below the header size would keep `chunk` from moving past the header.
        if (length < P::kChunkHeaderSize) throw FormatError("a property blob has an empty chunk");
        in.require(chunk, length);
        const std::size_t end = chunk + length;
        std::size_t pos = chunk + P::kChunkHeaderSize;
        if (kind == P::kNamesChunk) {
            while (pos < end) names.push_back(nameAt(in, pos));
        } else if (kind == P::kObjectChunk || kind == P::kColumnChunk) {
            PropertyGroup& group = groups.emplace_back();
            // The block length counts its own 4 bytes plus a counted name. An empty name gives
            // 4+2=6, so only a block above 6 carries a column name.
            const std::uint32_t nameBlock = in.u32(pos);
            if (nameBlock < 4 || nameBlock > end - pos) throw FormatError("a property blob's chunk name is cut short");
            std::size_t namePos = pos + 4;
            if (nameBlock > 6) group.column = nameAt(in, namePos);
            pos += nameBlock;
            while (pos < end) {
                const std::uint16_t entryLength = in.u16(pos);
                if (entryLength < P::kEntryHeaderSize || entryLength > end - pos)
                    throw FormatError("a property blob's entry is cut short");
                const std::uint16_t nameIndex = in.u16(pos + P::kEntryNameOffset);
                const std::uint16_t size = in.u16(pos + P::kEntrySizeOffset);
                // Only names from chunks already read can be referred to.
                if (nameIndex >= names.size()) throw FormatError("a property blob names an unknown property");
                if (size > entryLength - P::kEntryHeaderSize) throw FormatError("a property value is cut short");
                const Bytes value = in.slice(pos + P::kEntryHeaderSize, size);
                group.properties.push_back({names[nameIndex], in.u8(pos + P::kEntryTypeOffset), {value.begin(), value.end()}});
                pos += entryLength;
            }
        }
        // A name in the names chunk can read past `end`; this catches it after the fact.
        if (pos > end) throw FormatError("a property blob's chunk overruns its length");
        chunk = end;
    }
    return groups;
}

std::vector<std::uint8_t> encodePropertyBlob(const std::vector<PropertyGroup>& groups) {
    std::vector<std::uint8_t> out(std::begin(P::kMagic), std::end(P::kMagic));
    std::vector<std::string> names;
    // A linear search that returns an existing index or appends the name.
    const auto indexOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return i;
        names.push_back(name);
        return names.size() - 1;
    };
    // All names are registered before writing, so the names chunk lists every one.
    for (const auto& g : groups)
        for (const auto& p : g.properties) indexOf(p.name);
    std::size_t chunk = beginChunk(out, P::kNamesChunk);
    for (const auto& name : names) appendCountedName(out, name);
    endChunk(out, chunk);
    for (const auto& g : groups) {
        chunk = beginChunk(out, g.column.empty() ? P::kObjectChunk : P::kColumnChunk);
        const std::size_t nameBlock = out.size();
        out.resize(out.size() + 4);
        appendCountedName(out, g.column);
        // Inclusive of its own 4 bytes, so the object's own group, with an empty name, writes 6.
        writeU32(out.data() + nameBlock, static_cast<std::uint32_t>(out.size() - nameBlock));
        for (const auto& p : g.properties) {
            appendU16(out, static_cast<std::uint16_t>(P::kEntryHeaderSize + p.value.size()));
            out.push_back(0);  // not set through the data-definition language
            out.push_back(p.type);
            appendU16(out, static_cast<std::uint16_t>(indexOf(p.name)));
            appendU16(out, static_cast<std::uint16_t>(p.value.size()));
            out.insert(out.end(), p.value.begin(), p.value.end());
        }
        endChunk(out, chunk);
    }
    return out;
}

}  // namespace jet
