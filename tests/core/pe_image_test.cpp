/*
 * Tests the PE loader routines on images built in memory. ReadLayout checks a file's headers and
 * section table and returns a Layout, and MapSections copies headers and sections into a buffer of
 * the Layout's imageSize. Relocate, BindImports, FindExport and PageAccessPlan then work on that
 * Layout and buffer. TestImage writes each header field at its standard offset, so a test can
 * spoil one field, or place tables inside a section's bytes, and check that the routine refuses or
 * answers as required. Both the PE32 and PE32+ optional header forms are covered.
 */
#include "embedded/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace xj::pe {
namespace {

using Bytes = std::vector<uint8_t>;

// These write and read in host byte order; PE fields are little-endian, so they match the file
// only on a little-endian host.
void Put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put64(Bytes& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint64_t Get64(std::span<const uint8_t> b, size_t at) {
  uint64_t v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

constexpr uint32_t kCode = 0x60000020;  // code, execute, read
constexpr uint32_t kData = 0xC0000040;  // initialised data, read, write
constexpr uint32_t kBss = 0xC0000080;   // uninitialised data, read, write
constexpr uint64_t kBase = 0x10000000;

// A small image as a linker would lay it out: headers, then each section's
// raw data at the next 0x200 boundary. Sections' contents are given at
// their image offsets, so tables can point at each other.
struct TestImage {
  // One section: rva and virtualSize place it in memory and data is its raw bytes in the file;
  // empty data gives a section with no file bytes, as for uninitialised data.
  struct Part {
    uint32_t rva, virtualSize, characteristics;
    Bytes data;
  };
  Format format = Format::kPe32;
  uint32_t sectionAlignment = 0x1000;
  uint32_t declaredSize = 0x3000;
  uint32_t entry = 0x1000;
  std::vector<Part> parts;
  // Sixteen RVA and size pairs; the tests set index 0 for exports, 1 for imports and 5 for
  // relocations.
  Directory directories[16] = {};

  static constexpr uint32_t kNt = 0x40;
  uint32_t OptionalSize() const { return format == Format::kPe32 ? 224 : 240; }
  uint32_t SectionTable() const { return kNt + 24 + OptionalSize(); }

  Bytes Build() const {
    const bool wide = format == Format::kPe32Plus;
    // File offset of the first section's bytes: the end of the section table rounded up to 0x200.
    // For PE32 with two sections, 0x138 + 2 × 40 = 0x188, which rounds to 0x200.
    uint32_t raw = (SectionTable() + 40 * static_cast<uint32_t>(parts.size()) + 0x1FF) & ~0x1FFu;
    Bytes b(raw);
    Put16(b, 0, 0x5A4D);
    Put32(b, 60, kNt);
    Put32(b, kNt, 0x4550);
    Put16(b, kNt + 4, wide ? 0x8664 : 0x14C);
    Put16(b, kNt + 6, static_cast<uint16_t>(parts.size()));
    Put16(b, kNt + 20, static_cast<uint16_t>(OptionalSize()));
    // The malformed-image case clears bit 0x0002 from these characteristics and expects ReadLayout
    // to refuse the result.
    Put16(b, kNt + 22, 0x2102);
    const uint32_t opt = kNt + 24;
    Put16(b, opt, wide ? 0x20B : 0x10B);
    Put32(b, opt + 16, entry);
    // In PE32+, ImageBase is 8 bytes at offset 24; in PE32 it is 4 bytes at offset 28, because
    // offset 24 holds BaseOfData.
    if (wide)
      Put64(b, opt + 24, kBase);
    else
      Put32(b, opt + 28, static_cast<uint32_t>(kBase));
    Put32(b, opt + 32, sectionAlignment);
    Put32(b, opt + 36, 0x200);
    Put32(b, opt + 56, declaredSize);
    const uint32_t dirs = opt + (wide ? 112 : 96);
    Put32(b, dirs - 4, 16);
    for (int i = 0; i < 16; ++i) {
      Put32(b, dirs + 8 * i, directories[i].rva);
      Put32(b, dirs + 8 * i + 4, directories[i].size);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      const Part& p = parts[i];
      const size_t at = SectionTable() + 40 * i;
      const uint32_t rawSize = static_cast<uint32_t>(p.data.size());
      Put32(b, at + 8, p.virtualSize);
      Put32(b, at + 12, p.rva);
      Put32(b, at + 16, rawSize);
      // PointerToRawData is the running file offset, and each section's bytes are appended right
      // after the previous one's; a section without bytes takes no file space and gets offset 0.
      Put32(b, at + 20, rawSize ? raw : 0);
      Put32(b, at + 36, p.characteristics);
      b.insert(b.end(), p.data.begin(), p.data.end());
      raw += rawSize;
    }
    return b;
  }
};

TestImage TwoSections() {
  TestImage t;
  t.parts.push_back({0x1000, 0x10, kCode, Bytes(0x10, 0xC3)});
  t.parts.push_back({0x2000, 0x100, kData, Bytes(0x100)});
  return t;
}

// Maps the image into memory the way the loader does.
struct Mapped {
  Layout layout;
  Bytes image;
};
// ReadLayout must accept the file first; the image buffer starts zero-filled at imageSize before
// MapSections copies into it.
Mapped Map(const Bytes& file) {
  auto layout = ReadLayout(file);
  EXPECT_TRUE(layout.has_value());
  Mapped m{*layout, Bytes(layout->imageSize)};
  MapSections(m.layout, file, m.image);
  return m;
}

TEST(PeLayoutTest, RefusesMalformedImages) {
  const Bytes good = TwoSections().Build();
  ASSERT_TRUE(ReadLayout(good).has_value());
  const uint32_t sectionTable = TwoSections().SectionTable();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"63 bytes", [](Bytes& b) { b.resize(63); }},
      {"wrong DOS signature", [](Bytes& b) { b[1] = 'X'; }},
      {"wrong NT signature", [](Bytes& b) { b[TestImage::kNt + 1] = 'X'; }},
      {"e_lfanew past the end", [](Bytes& b) { Put32(b, 60, static_cast<uint32_t>(b.size()) - 2); }},
      {"e_lfanew far past the end", [](Bytes& b) { Put32(b, 60, 0xFFFFFFF0); }},
      {"no executable flag", [](Bytes& b) { Put16(b, TestImage::kNt + 22, 0x2100); }},
      {"unknown optional header", [](Bytes& b) { Put16(b, TestImage::kNt + 24, 0x107); }},
      {"optional header too small", [](Bytes& b) { Put16(b, TestImage::kNt + 20, 200); }},
      {"section table past the end", [](Bytes& b) { Put16(b, TestImage::kNt + 6, 500); }},
      {"raw data past the end", [=](Bytes& b) { Put32(b, sectionTable + 40 + 20, static_cast<uint32_t>(b.size())); }},
      {"raw size past the end", [=](Bytes& b) { Put32(b, sectionTable + 40 + 16, 0xFFFFFF00); }},
      {"section alignment 0", [](Bytes& b) { Put32(b, TestImage::kNt + 24 + 32, 0); }},
      {"image size 0",
       [=](Bytes& b) {
         // Both values are zeroed so that no section can supply an image size in place of
         // SizeOfImage.
         Put32(b, TestImage::kNt + 24 + 56, 0);
         Put16(b, TestImage::kNt + 6, 0);
       }},
      {"gigantic section", [=](Bytes& b) { Put32(b, sectionTable + 40 + 8, 0xF0000000); }},
      {"entry point outside", [](Bytes& b) { Put32(b, TestImage::kNt + 24 + 16, 0x7000); }},
      {"export directory outside",
       [](Bytes& b) { Put32(b, TestImage::kNt + 24 + 96, 0x2F00), Put32(b, TestImage::kNt + 24 + 100, 0x200); }},
      {"relocations outside",
       [](Bytes& b) { Put32(b, TestImage::kNt + 24 + 96 + 40, 0x9000), Put32(b, TestImage::kNt + 24 + 100 + 40, 8); }},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.spoil(b);
    EXPECT_FALSE(ReadLayout(b).has_value()) << c.what;
  }
}

// The bss section starts at 0x3000 and spans 0x100000 bytes, so the image must reach 0x103000
// despite the declared 0x1000; it has no file bytes, so everything from 0x3000 on reads as zero.
TEST(PeLayoutTest, ImageSizeCoversEverySectionAndUninitialisedDataIsZero) {
  TestImage t = TwoSections();
  t.declaredSize = 0x1000;  // understated: the sections decide
  t.parts.push_back({0x3000, 0x100000, kBss, {}});
  const Bytes file = t.Build();
  const Mapped m = Map(file);
  EXPECT_EQ(m.layout.imageSize, 0x103000u);
  EXPECT_EQ(m.image[0x1000], 0xC3);
  EXPECT_EQ(std::memcmp(m.image.data(), file.data(), m.layout.headerBytes), 0);
  EXPECT_TRUE(std::all_of(m.image.begin() + 0x3000, m.image.end(), [](uint8_t v) { return v == 0; }));
}

// The data section spans 0x10000 to 0x10100, and its end rounds up to the 0x10000 alignment,
// giving 0x20000.
TEST(PeLayoutTest, RoundsSectionEndsToTheSectionAlignment) {
  TestImage t = TwoSections();
  t.sectionAlignment = 0x10000;
  t.parts[1].rva = 0x10000;
  t.parts[0].virtualSize = 0x20;
  t.declaredSize = 0x400;
  EXPECT_EQ(ReadLayout(t.Build())->imageSize, 0x20000u);
}

// A data section holding two pointers into the image and a relocation
// block naming them, with a padding entry after.
TestImage WithRelocations(Format format) {
  TestImage t = TwoSections();
  t.format = format;
  const bool wide = format == Format::kPe32Plus;
  Bytes& data = t.parts[1].data;
  if (wide) {
    Put64(data, 0, kBase + 0x1000);
    Put64(data, 8, kBase + 0x2040);
  } else {
    Put32(data, 0, static_cast<uint32_t>(kBase) + 0x1000);
    Put32(data, 8, static_cast<uint32_t>(kBase) + 0x2040);
  }
  // Standard relocation types: 0x3000 patches a 32-bit value and 0xA000 a 64-bit one; the low 12
  // bits are the offset within the page.
  const uint16_t type = wide ? 0xA000 : 0x3000;
  Put32(data, 0x80, 0x2000);  // block: page 0x2000, 8 + 3 entries
  // 14 = an 8-byte block header + three 2-byte entries; the last entry is type 0, which names
  // nothing to patch.
  Put32(data, 0x84, 14);
  Put16(data, 0x88, type | 0x000);
  Put16(data, 0x8A, type | 0x008);
  Put16(data, 0x8C, 0);
  // The directory is 16 bytes, two more than the block, so two zero bytes follow the block inside
  // it.
  t.directories[5] = {0x2080, 16};
  return t;
}

TEST(PeRelocateTest, ShiftsEveryNamedPointerByTheDifference) {
  for (Format format : {Format::kPe32, Format::kPe32Plus}) {
    // The image is loaded at kBase, above it and below it, so the difference is zero, positive and
    // negative; at kBase + 0x230000, the pointer kBase + 0x1000 must become kBase + 0x231000.
    for (uint64_t loadedAt : {kBase, kBase + 0x230000, kBase - 0x10000}) {
      Mapped m = Map(WithRelocations(format).Build());
      ASSERT_TRUE(Relocate(m.layout, m.image, loadedAt));
      const uint64_t first = format == Format::kPe32 ? Get32(m.image, 0x2000) : Get64(m.image, 0x2000);
      const uint64_t second = format == Format::kPe32 ? Get32(m.image, 0x2008) : Get64(m.image, 0x2008);
      EXPECT_EQ(first, loadedAt + 0x1000);
      EXPECT_EQ(second, loadedAt + 0x2040);
      EXPECT_EQ(Get32(m.image, 0x2004), 0u) << "only the named values change";
    }
  }
}

TEST(PeRelocateTest, RefusesBlocksOutsideTheirDirectoryOrImage) {
  struct Case {
    const char* what;
    uint32_t page, blockSize;
  };
  // A block size of 0x400 runs past the 16-byte directory, 4 is smaller than the 8-byte header,
  // and page 0x3000 starts where the 0x3000-byte image ends.
  for (const Case& c :
       {Case{"block longer than the directory", 0x2000, 0x400}, Case{"block shorter than its header", 0x2000, 4},
        Case{"address outside the image", 0x3000, 14}}) {
    TestImage t = WithRelocations(Format::kPe32);
    Put32(t.parts[1].data, 0x80, c.page);
    Put32(t.parts[1].data, 0x84, c.blockSize);
    Mapped m = Map(t.Build());
    EXPECT_FALSE(Relocate(m.layout, m.image, kBase + 0x10000)) << c.what;
  }
}

// Import tables at 0x2100 in the data section, with no separate lookup
// table: the names live only in the FirstThunk array.
TestImage WithImports(Format format) {
  TestImage t = TwoSections();
  t.format = format;
  const bool wide = format == Format::kPe32Plus;
  Bytes& data = t.parts[1].data;
  data.resize(0x200);
  t.parts[1].virtualSize = 0x200;
  Put32(data, 0x100 + 12, 0x2180);  // descriptor: Name, FirstThunk; 20 zero bytes end the list
  Put32(data, 0x100 + 16, 0x2140);
  std::memcpy(data.data() + 0x180, "helper.dll", 11);
  // A hint/name entry: two hint bytes, then the name, so the thunk points at 0x21A0 and the name
  // starts at 0x21A2.
  std::memcpy(data.data() + 0x1A0 + 2, "Named", 6);
  if (wide) {
    Put64(data, 0x140, 0x21A0);
    // The top bit marks an import by ordinal, here 7; the zero slot after it ends the thunk list.
    Put64(data, 0x148, 0x8000000000000007ull);
  } else {
    Put32(data, 0x140, 0x21A0);
    Put32(data, 0x144, 0x80000007u);
  }
  // Size 40 covers this descriptor and the all-zero one that follows it.
  t.directories[1] = {0x2100, 40};
  return t;
}

TEST(PeImportTest, BindsNamesAndBareOrdinalsFromTheFirstThunkArray) {
  for (Format format : {Format::kPe32, Format::kPe32Plus}) {
    Mapped m = Map(WithImports(format).Build());
    std::vector<std::string> asked;
    // The resolver records each request and answers 0x7001, then 0x7002; these must land in the
    // two FirstThunk slots, 4 or 8 bytes apart.
    ASSERT_TRUE(BindImports(m.layout, m.image, [&](const ImportRequest& r) -> uint64_t {
      asked.push_back(std::string(r.library) + ":" +
                      (r.name.empty() ? "#" + std::to_string(r.ordinal) : std::string(r.name)));
      return 0x7000 + asked.size();
    }));
    EXPECT_EQ(asked, (std::vector<std::string>{"helper.dll:Named", "helper.dll:#7"}));
    const size_t slot = format == Format::kPe32 ? 4 : 8;
    EXPECT_EQ(Get32(m.image, 0x2140), 0x7001u);
    EXPECT_EQ(Get32(m.image, 0x2140 + slot), 0x7002u);
  }
}

TEST(PeImportTest, FailsOnAnUnresolvedImportOrATableOutsideTheImage) {
  Mapped m = Map(WithImports(Format::kPe32).Build());
  int calls = 0;
  // Returning 0 for the second request counts as unresolved and makes BindImports fail.
  EXPECT_FALSE(BindImports(m.layout, m.image, [&](const ImportRequest&) -> uint64_t { return ++calls == 2 ? 0 : 1; }));
  EXPECT_EQ(calls, 2);

  // Each of these offsets gets 0x7FFFFFF0 in turn (the descriptor's Name, its FirstThunk and the
  // first thunk), so each points far outside the 0x3000-byte image.
  for (uint32_t offset : {0x100u + 12, 0x100u + 16, 0x140u}) {
    TestImage t = WithImports(Format::kPe32);
    Put32(t.parts[1].data, offset, 0x7FFFFFF0);
    Mapped bad = Map(t.Build());
    EXPECT_FALSE(BindImports(bad.layout, bad.image, [](const ImportRequest&) -> uint64_t { return 1; })) << offset;
  }
}

// Exports: ordinal base 1; functions 0x1000, 0 (a gap), 0x1008; names
// "Add" -> index 0, "01" -> index 2, "Gap" -> index 1, then "Gap" -> index 0.
TestImage WithExports() {
  TestImage t = TwoSections();
  Bytes& data = t.parts[1].data;
  data.resize(0x300);
  t.parts[1].virtualSize = 0x300;
  const uint32_t dir = 0x2100;
  Put32(data, 0x100 + 16, 1);       // Base
  Put32(data, 0x100 + 20, 3);       // NumberOfFunctions
  Put32(data, 0x100 + 24, 4);       // NumberOfNames
  Put32(data, 0x100 + 28, 0x2140);  // AddressOfFunctions
  Put32(data, 0x100 + 32, 0x2160);  // AddressOfNames
  Put32(data, 0x100 + 36, 0x2180);  // AddressOfNameOrdinals
  Put32(data, 0x140, 0x1000);
  Put32(data, 0x148, 0x1008);
  const char* names[] = {"Add", "01", "Gap", "Gap"};
  // The first "Gap" maps to index 1, whose address 0 is a gap, and the second maps to index 0; the
  // names are not in sorted order.
  const uint16_t indexes[] = {0, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    Put32(data, 0x160 + 4 * i, 0x2200 + 0x10 * i);
    Put16(data, 0x180 + 2 * i, indexes[i]);
    std::strcpy(reinterpret_cast<char*>(data.data()) + 0x200 + 0x10 * i, names[i]);
  }
  // The directory's 0x140 bytes from 0x2100 cover the tables and the name strings, which end
  // before 0x2240.
  t.directories[0] = {dir, 0x140};
  return t;
}

TEST(PeExportTest, FindsByNameOrOrdinal) {
  const Mapped m = Map(WithExports().Build());
  struct Case {
    const char* name;
    uint32_t expected;
  };
  // Ordinal "3" is index 3 - 1 = 2, giving 0x1008. "01" is answered from the name table, since
  // ordinal 1 would give 0x1000. "2" reaches the gap, "4" and "0" fall outside 1 to 3, and
  // "99999999999" exceeds 32 bits. Names match case-sensitively, and "Gap" gets its answer from
  // the later entry.
  for (const Case& c : {Case{"Add", 0x1000}, Case{"1", 0x1000}, Case{"3", 0x1008}, Case{"01", 0x1008}, Case{"2", 0},
                        Case{"4", 0}, Case{"0", 0}, Case{"-1", 0}, Case{"+1", 0}, Case{"add", 0}, Case{"ADD", 0},
                        Case{"Ad", 0}, Case{"", 0}, Case{"Gap", 0x1000}, Case{"99999999999", 0}}) {
    EXPECT_EQ(FindExport(m.layout, m.image, c.name), c.expected) << c.name;
  }
}

TEST(PeExportTest, AnswersZeroWithoutExportsOrForTablesOutsideTheImage) {
  const Mapped none = Map(TwoSections().Build());
  EXPECT_EQ(FindExport(none.layout, none.image, "Add"), 0u);
  // Moving AddressOfFunctions, AddressOfNames or AddressOfNameOrdinals outside the image stops
  // lookup by name, while lookup by ordinal fails only without the functions table.
  for (uint32_t field : {28u, 32u, 36u}) {
    TestImage t = WithExports();
    Put32(t.parts[1].data, 0x100 + field, 0xFFFFFFF0);
    const Mapped m = Map(t.Build());
    EXPECT_EQ(FindExport(m.layout, m.image, "Add"), 0u) << field;
    EXPECT_EQ(FindExport(m.layout, m.image, "3"), field == 28 ? 0u : 0x1008u) << field;
  }
}

TEST(PeAccessTest, GivesEachSectionItsOwnPages) {
  TestImage t = TwoSections();
  t.parts.push_back({0x3000, 0x1800, kBss, {}});
  // The data at 0x2000 and the bss from 0x3000 to 0x4800 share write access, so they form one
  // region of 0x3000 bytes, ending at the bss end rounded up to 0x5000.
  const auto plan = PageAccessPlan(*ReadLayout(t.Build()));
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->size(), 3u);
  EXPECT_EQ((*plan)[0].offset, 0u);  // headers, read-only
  EXPECT_FALSE((*plan)[0].write || (*plan)[0].execute);
  EXPECT_EQ((*plan)[1].offset, 0x1000u);
  EXPECT_TRUE((*plan)[1].execute && !(*plan)[1].write);
  EXPECT_EQ((*plan)[2].offset, 0x2000u);
  EXPECT_EQ((*plan)[2].size, 0x3000u);
  EXPECT_TRUE((*plan)[2].write && !(*plan)[2].execute);
}

TEST(PeAccessTest, RefusesAPageThatWouldBeWritableAndExecutable) {
  TestImage t = TwoSections();
  // With 0x200 alignment, the headers, the code at 0x200 and the data at 0x400 all fall in the
  // first 4 KiB page, which would then need both the code's execute and the data's write access.
  t.sectionAlignment = 0x200;
  t.parts[0].rva = 0x200;
  t.parts[1].rva = 0x400;
  t.entry = 0x200;
  EXPECT_FALSE(PageAccessPlan(*ReadLayout(t.Build())).has_value());
}

}  // namespace
}  // namespace xj::pe
