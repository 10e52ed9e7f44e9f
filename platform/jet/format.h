#pragma once

// Every offset, size, limit and marker of the Jet 4.0 file format that the
// engine uses: pages, table definitions, rows, values, long values, usage
// maps, index pages and the markers of index keys, the catalog, the .ldb lock
// file, and what the writer puts into new structures. The engine names them
// from here; add new ones here, in the section of the part that needs them.
// Four kinds of number stay beside their code on purpose: the natural widths
// of numbers and of the length fields read as such (a Long is 4 bytes, a u16
// count 2); the arithmetic of encodings (the sign flips of index keys, the
// words of a Numeric, the bits of a new usage map, the text sort codes of
// general_legacy_codes); the columns of Jet's system tables, a schema listed
// in system_tables.cpp; and the layouts that are this program's own, not
// Jet's (the redo log in journal.cpp, the lock bytes in database_locks.h).

#include <cstddef>
#include <cstdint>

namespace jet::format {

// ---------------------------------------------------------------------------
// File geometry
inline constexpr std::size_t kPageSize = 4096;
inline constexpr std::uint32_t kMaxPages = 524288;  // 2 GiB
// The header, the global usage map and the catalog's definition.
inline constexpr std::uint32_t kMinimumPages = 3;

// ---------------------------------------------------------------------------
// Page 0: the database header
namespace header {
inline constexpr std::size_t kMagicOffset = 0x04;
inline constexpr char kMagic[] = "Standard Jet DB";  // 15 characters and a NUL
inline constexpr std::size_t kMagicLength = 16;
inline constexpr char kMagicMsisam[] = "MSISAM Database";
inline constexpr std::size_t kVersionOffset = 0x14;
inline constexpr std::uint8_t kVersionJet3 = 0x00;
inline constexpr std::uint8_t kVersionJet4 = 0x01;
// The block 0x18..0x97 is masked with an RC4 stream keyed by these bytes.
inline constexpr std::size_t kMaskedOffset = 0x18;
inline constexpr std::size_t kMaskedLength = 128;
inline constexpr std::uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
inline constexpr std::size_t kCodePageOffset = 0x3C;
inline constexpr std::size_t kDatabaseKeyOffset = 0x3E;
inline constexpr std::size_t kPasswordOffset = 0x42;
inline constexpr std::size_t kPasswordLength = 40;
inline constexpr std::size_t kSortOrderOffset = 0x6E;
inline constexpr std::size_t kCollationVersionOffset = 0x71;
inline constexpr std::size_t kCreationDateOffset = 0x72;
}  // namespace header

// ---------------------------------------------------------------------------
// Page types (byte 0 of every page)
namespace page_type {
inline constexpr std::uint8_t kHeader = 0x00;
inline constexpr std::uint8_t kData = 0x01;
inline constexpr std::uint8_t kTableDefinition = 0x02;
inline constexpr std::uint8_t kIndexNode = 0x03;
inline constexpr std::uint8_t kIndexLeaf = 0x04;
inline constexpr std::uint8_t kUsageMap = 0x05;
// Byte 1 of every page; writers set it to this constant.
inline constexpr std::size_t kMarkerOffset = 0x01;
inline constexpr std::uint8_t kMarker = 0x01;
}  // namespace page_type

// ---------------------------------------------------------------------------
// Row pointers: byte 0 the row number, bytes 1..3 the page number.
inline constexpr std::uint32_t kRowPointerRowMask = 0xFF;
inline constexpr unsigned kRowPointerPageShift = 8;
inline constexpr std::size_t kRowPointerSize = 4;

// ---------------------------------------------------------------------------
// Data pages (also long-value pages and pages holding usage-map rows)
namespace data_page {
inline constexpr std::size_t kFreeSpaceOffset = 0x02;
inline constexpr std::size_t kOwnerOffset = 0x04;
inline constexpr std::size_t kReservedOffset = 0x08;
inline constexpr std::size_t kRowCountOffset = 0x0C;
inline constexpr std::size_t kRowTableOffset = 0x0E;
inline constexpr std::size_t kRowTableEntrySize = 2;
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr std::uint16_t kOverflowFlag = 0x4000;  // row holds a pointer to its data
inline constexpr std::uint16_t kDeletedFlag = 0x8000;
inline constexpr std::uint8_t kLongValueOwner[4] = {'L', 'V', 'A', 'L'};
inline constexpr std::size_t kMaxRowsPerPage = 255;
}  // namespace data_page

// ---------------------------------------------------------------------------
// Table definition (TDEF). Offsets are into the assembled definition, whose
// first 8 bytes are the first page's header.
namespace tdef {
inline constexpr std::size_t kFreeSpaceOffset = 0x02;  // first page only
inline constexpr std::size_t kNextPageOffset = 0x04;
inline constexpr std::size_t kPageHeaderSize = 8;  // continuation pages carry data from here
inline constexpr std::size_t kLengthOffset = 0x08;
inline constexpr std::size_t kRowCountOffset = 0x10;
inline constexpr std::size_t kAutoNumberOffset = 0x14;
inline constexpr std::size_t kTableTypeOffset = 0x28;
inline constexpr std::size_t kMaxColumnsOffset = 0x29;
inline constexpr std::size_t kVarColumnsOffset = 0x2B;
inline constexpr std::size_t kColumnCountOffset = 0x2D;
inline constexpr std::size_t kIndexCountOffset = 0x2F;
inline constexpr std::size_t kRealIndexCountOffset = 0x33;
inline constexpr std::size_t kOwnedPagesMapOffset = 0x37;
inline constexpr std::size_t kFreePagesMapOffset = 0x3B;
inline constexpr std::size_t kFixedHeaderSize = 0x3F;
inline constexpr std::uint8_t kUserTable = 0x4E;
inline constexpr std::uint8_t kSystemTable = 0x53;

inline constexpr std::size_t kRealIndexCountBlockSize = 12;
inline constexpr std::size_t kRealIndexUniqueCountOffset = 4;

inline constexpr std::size_t kColumnDescriptorSize = 25;
inline constexpr std::size_t kColumnTypeOffset = 0;
inline constexpr std::size_t kColumnNumberOffset = 5;
inline constexpr std::size_t kColumnVarIndexOffset = 7;
inline constexpr std::size_t kColumnCollationOffset = 11;  // text: LCID (2 bytes)
inline constexpr std::size_t kColumnCollationVersionOffset = 14;
inline constexpr std::size_t kColumnPrecisionOffset = 11;  // numeric
inline constexpr std::size_t kColumnScaleOffset = 12;      // numeric
inline constexpr std::size_t kColumnFlagsOffset = 15;
inline constexpr std::size_t kColumnExtraFlagsOffset = 16;
inline constexpr std::size_t kColumnFixedOffsetOffset = 21;
inline constexpr std::size_t kColumnLengthOffset = 23;

inline constexpr std::size_t kRealIndexDescriptorSize = 52;
inline constexpr std::size_t kRealIndexColumnsOffset = 4;
inline constexpr std::size_t kRealIndexMaxColumns = 10;

inline constexpr std::size_t kMaxColumns = 255;
inline constexpr std::size_t kMaxNameChars = 64;     // of a table, column or index
inline constexpr std::size_t kMaxTextChars = 255;    // a Text column's length in characters
inline constexpr std::size_t kMaxBinaryBytes = 255;  // a Binary column's length in bytes
inline constexpr int kMaxNumericPrecision = 28;
inline constexpr std::size_t kRealIndexColumnEntrySize = 3;
inline constexpr std::uint16_t kRealIndexUnusedColumn = 0xFFFF;
inline constexpr std::uint8_t kRealIndexAscending = 0x01;
inline constexpr std::size_t kRealIndexUsageMapOffset = 34;
inline constexpr std::size_t kRealIndexRootPageOffset = 38;
inline constexpr std::size_t kRealIndexFlagsOffset = 46;

inline constexpr std::size_t kLogicalIndexDescriptorSize = 28;
inline constexpr std::size_t kLogicalIndexNumberOffset = 4;
inline constexpr std::size_t kLogicalIndexRealNumberOffset = 8;
inline constexpr std::size_t kLogicalIndexFkRoleOffset = 12;
inline constexpr std::size_t kLogicalIndexFkOtherIndexOffset = 13;
inline constexpr std::size_t kLogicalIndexFkOtherTableOffset = 17;
inline constexpr std::size_t kLogicalIndexCascadeUpdateOffset = 21;
inline constexpr std::size_t kLogicalIndexCascadeDeleteOffset = 22;
inline constexpr std::size_t kLogicalIndexKindOffset = 23;
inline constexpr std::uint32_t kNoForeignKeyIndex = 0xFFFFFFFF;  // at kLogicalIndexFkOtherIndexOffset

inline constexpr std::size_t kLongValueMapEntrySize = 10;  // column, owned map, free map
inline constexpr std::uint16_t kLongValueMapEnd = 0xFFFF;
inline constexpr std::size_t kLongValueMapOwnedOffset = 2;
inline constexpr std::size_t kLongValueMapFreeOffset = 6;
}  // namespace tdef

// Column type codes
namespace column_type {
inline constexpr std::uint8_t kBoolean = 0x01;
inline constexpr std::uint8_t kByte = 0x02;
inline constexpr std::uint8_t kInteger = 0x03;
inline constexpr std::uint8_t kLong = 0x04;
inline constexpr std::uint8_t kCurrency = 0x05;
inline constexpr std::uint8_t kSingle = 0x06;
inline constexpr std::uint8_t kDouble = 0x07;
inline constexpr std::uint8_t kDateTime = 0x08;
inline constexpr std::uint8_t kBinary = 0x09;
inline constexpr std::uint8_t kText = 0x0A;
inline constexpr std::uint8_t kOle = 0x0B;
inline constexpr std::uint8_t kMemo = 0x0C;
inline constexpr std::uint8_t kUnknown0D = 0x0D;  // read as binary
inline constexpr std::uint8_t kGuid = 0x0F;
inline constexpr std::uint8_t kNumeric = 0x10;
inline constexpr std::uint8_t kComplexBlob = 0x11;  // opaque fixed blob of a system table
}  // namespace column_type

namespace column_flag {
inline constexpr std::uint8_t kFixedLength = 0x01;
inline constexpr std::uint8_t kUpdatable = 0x02;
inline constexpr std::uint8_t kAutoNumber = 0x04;
inline constexpr std::uint8_t kGuidAutoNumber = 0x40;
inline constexpr std::uint8_t kHyperlink = 0x80;
}  // namespace column_flag

namespace column_extra_flag {
inline constexpr std::uint8_t kCompressedUnicode = 0x01;
}

namespace index_flag {
inline constexpr std::uint8_t kUnique = 0x01;
inline constexpr std::uint8_t kIgnoreNulls = 0x02;
inline constexpr std::uint8_t kRequired = 0x08;
}  // namespace index_flag

namespace index_kind {
inline constexpr std::uint8_t kNormal = 0;
inline constexpr std::uint8_t kPrimaryKey = 1;
inline constexpr std::uint8_t kForeignKey = 2;
}  // namespace index_kind

// ---------------------------------------------------------------------------
// Values
namespace value {
inline constexpr std::size_t kNumericSize = 17;  // sign byte + 4 words, most significant first
inline constexpr std::uint8_t kNumericNegative = 0x80;
inline constexpr std::size_t kGuidSize = 16;
inline constexpr std::uint8_t kCompressedTextMarker[2] = {0xFF, 0xFE};
inline constexpr std::uint8_t kCompressedTextToggle = 0x00;  // switches between one and two bytes a character
// Date/Time values count days from 1899-12-30; the Unix epoch is this day.
inline constexpr long long kDaysFrom1899To1970 = 25569;
}  // namespace value

namespace long_value {
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
inline constexpr std::uint32_t kKindMask = 0xC0000000;
inline constexpr std::uint32_t kInline = 0x80000000;
inline constexpr std::uint32_t kSingleRow = 0x40000000;
inline constexpr std::uint32_t kChain = 0x00000000;
inline constexpr std::size_t kFirstRowOffset = 4;
inline constexpr std::size_t kChainPointerSize = 4;
// What Jet writes: a value up to this length in one row, a longer one as a
// chain of fragments holding this much data each (after the next pointer).
inline constexpr std::size_t kSingleRowMax = 4076;
inline constexpr std::size_t kChainFragmentData = 4072;
}  // namespace long_value

// ---------------------------------------------------------------------------
// Rows: u16 column count at the start, then fixed data; at the end the null
// mask, before it the variable-column count, offsets and end-of-data offset.
namespace row {
inline constexpr std::size_t kColumnCountSize = 2;
inline constexpr std::size_t kVarEntrySize = 2;
}  // namespace row

// ---------------------------------------------------------------------------
// Usage maps
namespace usage_map {
inline constexpr std::uint8_t kInlineBitmap = 0x00;
inline constexpr std::uint8_t kReferenceMap = 0x01;
inline constexpr std::size_t kInlineStartPageOffset = 1;
inline constexpr std::size_t kInlineBitmapOffset = 5;
inline constexpr std::size_t kReferencePagesOffset = 1;
inline constexpr std::size_t kBitmapPageDataOffset = 4;
inline constexpr std::uint32_t kPagesPerBitmapPage = (kPageSize - kBitmapPageDataOffset) * 8;
}  // namespace usage_map

// ---------------------------------------------------------------------------
// Index pages
namespace index_page {
inline constexpr std::size_t kFreeSpaceOffset = 0x02;
inline constexpr std::size_t kOwnerOffset = 0x04;
inline constexpr std::size_t kPrevPageOffset = 0x0C;
inline constexpr std::size_t kNextPageOffset = 0x10;
inline constexpr std::size_t kTailPageOffset = 0x14;
inline constexpr std::size_t kPrefixLengthOffset = 0x18;
inline constexpr std::size_t kEntryBitmapOffset = 0x1B;
inline constexpr std::size_t kEntryBitmapLength = 453;
inline constexpr std::size_t kEntryDataOffset = 0x1E0;
inline constexpr std::size_t kLeafPointerSize = 4;   // 3-byte big-endian page, row
inline constexpr std::size_t kNodeChildSize = 4;     // big-endian child page
inline constexpr std::size_t kMaxPrefixLength = 255;
}  // namespace index_page

// Index keys: each value starts with a marker of its direction, or is a
// single Null marker.
namespace index_key {
inline constexpr std::uint8_t kValueAscending = 0x7F;
inline constexpr std::uint8_t kValueDescending = 0x80;
inline constexpr std::uint8_t kNullAscending = 0x00;
inline constexpr std::uint8_t kNullDescending = 0xFF;
inline constexpr std::size_t kMaxTextChars = 255;   // of a text value in a key
inline constexpr std::size_t kBinarySegment = 8;    // binary values go in segments of this many bytes
inline constexpr std::uint8_t kSegmentContinues = 0x09;
}  // namespace index_key

// ---------------------------------------------------------------------------
// The system catalog
namespace catalog {
inline constexpr std::uint32_t kCatalogDefinitionPage = 2;  // MSysObjects
inline constexpr std::uint32_t kObjectIdPageMask = 0x00FFFFFF;
inline constexpr std::int16_t kTypeTable = 1;
inline constexpr std::int16_t kTypeDatabase = 2;
inline constexpr std::int16_t kTypeContainer = 3;
inline constexpr std::uint32_t kRootObjectId = 0x0F000000;
// The containers and the database object every file holds.
inline constexpr std::int32_t kTablesContainerId = 0x0F000001;
inline constexpr std::int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr std::int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr std::int32_t kDatabaseObjectId = 0x10000000;
// Further containers are numbered up from here.
inline constexpr std::uint32_t kFirstOtherContainerId = 0x80000000;
inline constexpr std::uint32_t kSystemObjectFlags = 0x80000002;
inline constexpr char kTablesContainer[] = "Tables";
inline constexpr char kObjectsTable[] = "MSysObjects";
inline constexpr char kPropertiesColumn[] = "LvProp";  // the entry's property blob
}  // namespace catalog

// The property blob of a catalog entry (MSysObjects.LvProp).
namespace property_blob {
inline constexpr std::uint8_t kMagic[4] = {'M', 'R', '2', 0x00};
inline constexpr std::size_t kChunkHeaderSize = 6;       // u32 length, u16 kind
inline constexpr std::size_t kChunkKindOffset = 4;
inline constexpr std::uint16_t kNamesChunk = 0x80;
inline constexpr std::uint16_t kObjectChunk = 0x00;      // values of the object itself
inline constexpr std::uint16_t kColumnChunk = 0x01;      // values of one column
inline constexpr std::size_t kEntryHeaderSize = 8;       // u16 length, u8 DDL, u8 type, u16 name, u16 size
inline constexpr std::size_t kEntryTypeOffset = 3;
inline constexpr std::size_t kEntryNameOffset = 4;
inline constexpr std::size_t kEntrySizeOffset = 6;
inline constexpr char kRequired[] = "Required";
inline constexpr char kAllowZeroLength[] = "AllowZeroLength";
}  // namespace property_blob

// Relationships between tables (MSysRelationships), one row per column pair.
namespace relationship {
inline constexpr char kTable[] = "MSysRelationships";
inline constexpr char kName[] = "szRelationship";
inline constexpr char kAttributes[] = "grbit";
inline constexpr char kReferencingTable[] = "szObject";
inline constexpr char kReferencedTable[] = "szReferencedObject";
// Attribute bit of a relationship whose referential integrity is not enforced.
inline constexpr std::int32_t kNotEnforced = 0x00000002;
}  // namespace relationship

// The .ldb lock file beside the database: one record per opener. Opener k
// (1 to kMaxUsers) holds the user lock kUserLockBase + k and writes record k - 1.
namespace lock_file {
inline constexpr std::uint64_t kUserLockBase = 0x10000000;
inline constexpr int kMaxUsers = 255;
inline constexpr std::size_t kRecordSize = 64;  // computer name, then user name
inline constexpr std::size_t kNameSize = 32;    // NUL-terminated
}  // namespace lock_file

// ===========================================================================
// Writing: values the writer puts into new or changed structures.
namespace write {
// Unexplained constants that Jet writes into every table definition and
// descriptor; readers and Jet itself expect them.
inline constexpr std::uint32_t kDefinitionMagic = 1625;      // TDEF 0x0C, column +1, logical index +0
inline constexpr std::uint32_t kRealIndexMagic = 1923;       // real index descriptor +0
inline constexpr std::size_t kDefinitionMagicOffset = 0x0C;
inline constexpr std::size_t kAutoNumberEnabledOffset = 0x18;  // 1: autonumbers work
inline constexpr std::size_t kColumnMagicOffset = 1;
inline constexpr std::size_t kColumnMiscOffset = 9;         // Jet writes the column number
inline constexpr std::size_t kLogicalIndexMagicOffset = 0;
inline constexpr std::uint8_t kRealIndexAlwaysSet = 0x80;   // index flags: set by Jet 4 on every index
inline constexpr std::size_t kFirstPageFreeSpaceBase = 8;   // TDEF page free = 4096 - used - 8

// Rows longer than this are refused (the largest row Jet itself writes).
inline constexpr std::size_t kMaxRowSize = 4060;
inline constexpr std::size_t kMaxTextCompressChars = 1024;  // Memo: longer text stays UCS-2
inline constexpr std::size_t kInlineLongValueMax = 64;

// Index pages: bytes of entries a page can hold.
inline constexpr std::size_t kIndexEntryBytesPerPage = kPageSize - index_page::kEntryDataOffset;
inline constexpr std::size_t kIndexUnknownByteOffset = 0x1A;

// Usage-map rows written by this engine: type byte, start page, 64 bytes of bits.
inline constexpr std::size_t kUsageMapRowSize = 69;
inline constexpr std::size_t kUsageMapTypeOffset = 0;

// Page 1: the global map of free pages (row 0) and a second, unused map (row 1).
inline constexpr std::uint32_t kGlobalMapPage = 1;
inline constexpr std::uint32_t kGlobalMapOwner = 1;
inline constexpr std::uint16_t kGlobalMapRow = 0;
}  // namespace write

// Page 0 of a new file: the values Jet writes that no reader explains.
namespace new_header {
inline constexpr std::uint8_t kPageStart[4] = {0x00, 0x01, 0x00, 0x00};
inline constexpr std::uint8_t kMaskedBlockStart[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                       0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                       0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
inline constexpr std::uint16_t kCodePage = 1252;
inline constexpr std::size_t kUnknown6AOffset = 0x6A;
inline constexpr std::uint8_t kUnknown6A[4] = {0xAA, 0x21, 0x00, 0x00};
inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;
inline constexpr std::size_t kVersionStringOffset = 0x98;
inline constexpr std::uint8_t kVersionString[8] = {0x54, 0x06, 0x00, 0x00, 0x34, 0x2E, 0x30, 0x00};
inline constexpr std::size_t kCommitSlotsOffset = 0xE00;
inline constexpr std::size_t kCommitSlotCount = 256;
inline constexpr std::uint8_t kCommitSlot[2] = {0x00, 0x01};
}  // namespace new_header


}  // namespace jet::format
