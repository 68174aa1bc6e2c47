/*
 * Loads probe DLLs from bytes through MemoryModule, calls their exports with CallExport and checks
 * relocation, import binding, page protections, entry-point calls and clean-up after a refused
 * load. The probe's entry point appends each reason it gets to XJ_PROBE_LOG. The fixture empties
 * that variable before each test, and EntryLog reads it back, so "10" means one attach
 * (DLL_PROCESS_ATTACH is 1) and then one detach (0). Call brackets every export call between two
 * StackMark calls, so a convention mismatch shows as a moved stack. Malformed images are made by
 * patching the good probe at file offsets found through pe::ReadLayout and FileOffset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "embedded/memory_module_win32.h"

namespace xj {
namespace {

using Bytes = std::vector<uint8_t>;

// A missing DLL records a failure and gives empty bytes, so the Load that follows fails instead of
// crashing.
Bytes Dll(const char* name) {
  const auto bytes = ReadFileBytes(std::string(XJ_TEST_DLL_DIR) + "/" + name + ".dll");
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes();
}

// Dereferences the layout without checking, so it is only for images that parse.
uint64_t PreferredBase(const Bytes& dll) { return pe::ReadLayout(dll)->imageBase; }

// Whether the loader gave the block at `address` back: taking it again
// shows that everywhere. Asking VirtualQuery does not: 32-bit Wine calls
// free memory outside the ranges it reserved at its start "reserved".
::testing::AssertionResult IsFree(uint64_t address) {
  void* const wanted = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
  // Reserves one byte at exactly that address and releases it at once, so the check leaves nothing
  // behind; only a reservation placed at `wanted` itself proves the block free.
  void* const taken = VirtualAlloc(wanted, 1, MEM_RESERVE, PAGE_NOACCESS);
  if (taken) VirtualFree(taken, 0, MEM_RELEASE);
  if (taken == wanted) return ::testing::AssertionSuccess();
  // Only on failure: describes whatever block holds the address, for the failure message.
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(wanted, &info, sizeof info);
  return ::testing::AssertionFailure() << std::hex << address << " lies in a block at " << info.AllocationBase
                                       << " of state " << info.State << ", type " << info.Type << ", "
                                       << info.RegionSize << " bytes";
}

// The file offset of an image offset, through the section that holds it.
size_t FileOffset(const Bytes& dll, uint32_t rva) {
  const pe::Layout layout = *pe::ReadLayout(dll);
  // The offset must fall within the section's raw data, which is the part present in the file; for
  // example, with a section at image offset 0x2000 and file offset 0x600, 0x2010 maps to 0x610.
  for (const pe::Section& s : layout.sections)
    if (rva >= s.virtualAddress && rva < s.virtualAddress + s.rawSize) return s.rawOffset + (rva - s.virtualAddress);
  ADD_FAILURE() << "no section holds " << rva;
  return 0;
}

// Reads and writes 32 bits at a byte offset in the machine's byte order, with no bounds check; the
// caller must keep at + 4 within the vector.
void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Calls an export of a probe and checks that the call left the stack where
// it found it: a stdcall export removes its own arguments, a cdecl one
// leaves them, and either way the caller's frame must be intact afterwards.
template <typename T>
T Call(const MemoryModule& m, const char* name, std::initializer_list<uintptr_t> arguments = {}) {
  std::optional<uintptr_t> answer;
  uintptr_t marks[2] = {};
  // The loop runs twice, and the first pass calls the export right after its mark, so the export
  // call lies between the two StackMark calls made from the same line.
  for (uintptr_t& mark : marks) {  // one call site, so one stack depth when nothing moved it
    mark = CallExport(m, "StackMark", {}).value_or(0);
    if (&mark == marks) answer = CallExport(m, name, arguments);
  }
  // A zero mark means StackMark itself could not be called.
  EXPECT_NE(marks[0], 0u);
  EXPECT_EQ(marks[0], marks[1]) << "the stack moved across a call of " << name;
  EXPECT_TRUE(answer.has_value()) << name;
  return (T)answer.value_or(0);  // an integer or a pointer, as the export answers
}

class MemoryModuleTest : public ::testing::Test {
 protected:
  // The search directory must point at the test DLLs before any Load, or the probe's import of
  // ordinal_helper.dll cannot resolve. The log is emptied so each test sees only its own
  // entry-point calls.
  void SetUp() override {
    // The probe imports ordinal_helper.dll, which lies beside it.
    SetDllDirectoryW(Widen(XJ_TEST_DLL_DIR).c_str());
    SetEnvironmentVariableA("XJ_PROBE_LOG", "");
  }
  // Passing nullptr restores the default DLL search order for later tests.
  void TearDown() override { SetDllDirectoryW(nullptr); }

  static std::string EntryLog() {
    char log[64] = "";
    // Reads at most 63 characters; gives "" when the variable is empty or unset.
    GetEnvironmentVariableA("XJ_PROBE_LOG", log, sizeof log);
    return log;
  }
  // Widens byte by byte, which keeps ASCII paths intact.
  static std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
};

TEST_F(MemoryModuleTest, LoadsAndRunsDllsOfUnusualAlignments) {
  // Each variant is loaded into a fresh module and freed before the next.
  for (const char* name : {"probe", "probe_sparse", "probe_odd"}) {
    SCOPED_TRACE(name);
    MemoryModule m;
    ASSERT_TRUE(m.Load(Dll(name)));
    EXPECT_EQ(Call<int>(m, "Add", {2, 40}), 42);
    // Count increments a static, so 1 and then 2 show that the writable data persists between
    // calls.
    EXPECT_EQ(Call<int>(m, "Count"), 1);
    EXPECT_EQ(Call<int>(m, "Count"), 2);
    EXPECT_EQ(Call<int>(m, "CallImportedByOrdinal"), 7) << "imported as a bare ordinal";
    // 1 + 4 + 9 + 16 + 25 + 36 = 91; both conventions must give it, and Call's stack check tells a
    // misplaced cleanup apart.
    EXPECT_EQ(Call<int>(m, "SumStdcall", {1, 2, 3, 4, 5, 6}), 91);
    EXPECT_EQ(Call<int>(m, "SumCdecl", {1, 2, 3, 4, 5, 6}), 91);
    EXPECT_FALSE(CallExport(m, "Missing", {}).has_value());
    EXPECT_TRUE(m.Free());
  }
}

TEST_F(MemoryModuleTest, RefusesAnImageWhosePagesWouldBeWritableAndExecutable) {
  // Sections smaller than a page share pages between code and data.
  MemoryModule m;
  // The refused image must leave no base, and the empty log shows the entry point never ran.
  EXPECT_FALSE(m.Load(Dll("probe_dense")));
  EXPECT_EQ(m.Base(), 0u);
  EXPECT_EQ(EntryLog(), "");
}

TEST_F(MemoryModuleTest, ShiftsEveryRelocatedPointerWhenThePreferredBaseIsTaken) {
  const Bytes dll = Dll("probe");
  MemoryModule first, second;
  ASSERT_TRUE(first.Load(dll));
  ASSERT_TRUE(second.Load(dll));
  // The first module takes the preferred base, so the second must be placed elsewhere and its
  // absolute pointers relocated.
  ASSERT_EQ(first.Base(), PreferredBase(dll));
  ASSERT_NE(second.Base(), first.Base());
  const auto* atPreferred = Call<const uintptr_t*>(first, "RelocatedTable");
  const auto* moved = Call<const uintptr_t*>(second, "RelocatedTable");
  // Each of the three table entries keeps its offset from its own module's base; for example, an
  // entry at base + 0x3000 in the first module must be at second.Base() + 0x3000 in the second.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(moved[i] - second.Base(), atPreferred[i] - first.Base()) << i;
  // The third entry is Add's address, and the second entry points at the "hello" greeting.
  EXPECT_EQ(moved[2], second.FindExport("Add"));
  EXPECT_STREQ(reinterpret_cast<const char*>(moved[1]), "hello");
  EXPECT_TRUE(first.Free());
  EXPECT_TRUE(second.Free());
}

TEST_F(MemoryModuleTest, LeavesNoPageWritableAndExecutable) {
  MemoryModule m;
  ASSERT_TRUE(m.Load(Dll("probe")));
  const uint32_t size = pe::ReadLayout(Dll("probe"))->imageSize;
  // Walks the whole image region by region, stepping to the end of each region VirtualQuery
  // reports.
  for (uintptr_t at = m.Base(); at < m.Base() + size;) {
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_TRUE(VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info));
    EXPECT_NE(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READWRITE)) << std::hex << at - m.Base();
    EXPECT_NE(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_WRITECOPY)) << std::hex << at - m.Base();
    at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  const auto protection = [](uintptr_t address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info);
    return info.Protect;
  };
  // Code is execute-read, the counter that table[0] points at is read-write, and the headers at
  // the base are read-only.
  EXPECT_EQ(protection(m.FindExport("Add")), static_cast<DWORD>(PAGE_EXECUTE_READ));
  EXPECT_EQ(protection(Call<const uintptr_t*>(m, "RelocatedTable")[0]), static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(protection(m.Base()), static_cast<DWORD>(PAGE_READONLY));
  EXPECT_TRUE(m.Free());
}

TEST_F(MemoryModuleTest, BindsAnImportTableWithoutLookupTable) {
  Bytes dll = Dll("probe");
  const pe::Directory imports = pe::ReadLayout(dll)->imports;
  size_t cleared = 0;
  // Import descriptors are 20 bytes long. The loop zeroes the lookup-table field at offset 0 of
  // each one, up to the terminator, whose address-table field at offset 16 is zero. The loader
  // must then bind from the address table alone.
  for (size_t at = FileOffset(dll, imports.rva); Get32(dll, at + 16) != 0; at += 20, ++cleared) Put32(dll, at, 0);
  ASSERT_GE(cleared, 2u);  // kernel32 and the ordinal helper at least
  MemoryModule m;
  ASSERT_TRUE(m.Load(dll));
  EXPECT_EQ(Call<int>(m, "CallImportedByOrdinal"), 7);
  // "1": one attach, and no detach while the module is still loaded.
  EXPECT_EQ(EntryLog(), "1");
  EXPECT_TRUE(m.Free());
}

TEST_F(MemoryModuleTest, DetachesAndReleasesADllThatRefusesToAttach) {
  const Bytes dll = Dll("probe_refuses");
  MemoryModule m;
  EXPECT_FALSE(m.Load(dll));
  // "10": the refused attach is followed by a detach before the block is released.
  EXPECT_EQ(EntryLog(), "10");
  EXPECT_EQ(m.Base(), 0u);
  EXPECT_TRUE(IsFree(PreferredBase(dll)));
}

TEST_F(MemoryModuleTest, NeverCallsAnEntryPointOfZero) {
  // Address 0 would be the image's own headers.
  Bytes dll = Dll("probe");
  // The 32 bits at offset 60 give the NT headers; adding 24 skips the signature and file header to
  // reach the optional header, and adding 16 more reaches the entry-point field, which is set to
  // zero.
  Put32(dll, Get32(dll, 60) + 24 + 16, 0);
  MemoryModule m;
  ASSERT_TRUE(m.Load(dll));
  EXPECT_EQ(Call<int>(m, "Add", {1, 2}), 3);
  EXPECT_TRUE(m.Free());
  // Neither Load nor Free ran an entry point, so the log stays empty.
  EXPECT_EQ(EntryLog(), "");
}

TEST_F(MemoryModuleTest, LoadReleasesTheModuleItHoldsFirst) {
  const Bytes dll = Dll("probe");
  MemoryModule m;
  ASSERT_TRUE(m.Load(dll));
  ASSERT_TRUE(m.Load(dll));
  // "101": attach, then a detach of the old module, then an attach of the new one.
  EXPECT_EQ(EntryLog(), "101");
  EXPECT_EQ(m.Base(), PreferredBase(dll)) << "the old block was released before the new one was taken";
  EXPECT_TRUE(m.Free());
}

TEST_F(MemoryModuleTest, FreeDetachesReleasesAndForgetsTheExports) {
  const Bytes dll = Dll("probe");
  MemoryModule m;
  // Free with nothing loaded succeeds, and so does the repeated Free at the end.
  EXPECT_TRUE(m.Free()) << "nothing held";
  ASSERT_TRUE(m.Load(dll));
  ASSERT_NE(m.FindExport("Add"), 0u);
  EXPECT_TRUE(m.Free());
  EXPECT_EQ(EntryLog(), "10");
  EXPECT_EQ(m.FindExport("Add"), 0u);
  EXPECT_TRUE(IsFree(PreferredBase(dll)));
  EXPECT_TRUE(m.Free());
}

TEST_F(MemoryModuleTest, TakesDecimalNamesAsOrdinalsAndKeepsLetterCase) {
  MemoryModule m;
  ASSERT_TRUE(m.Load(Dll("probe")));
  // "1" is read as ordinal 1, and in this probe that is Add.
  EXPECT_EQ(m.FindExport("1"), m.FindExport("Add"));
  EXPECT_EQ(Call<int>(m, "01", {21}), 42) << "01 is a name, not ordinal 1";
  EXPECT_NE(m.FindExport("01"), m.FindExport("1"));
  // Lookup is case-sensitive, takes no zero, negative or partial names, and gives 0 for the empty
  // name.
  for (const char* missing : {"add", "ADD", "-1", "0", "Ad", ""}) EXPECT_EQ(m.FindExport(missing), 0u) << missing;
  EXPECT_TRUE(m.Free());
}

TEST_F(MemoryModuleTest, RefusesMalformedImagesLeavingNothingAllocated) {
  const Bytes good = Dll("probe");
  const pe::Layout layout = *pe::ReadLayout(good);
  // The 32 bits at offset 60 locate the NT headers; the characteristics flags lie 22 bytes further
  // on.
  const uint32_t nt = Get32(good, 60);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  // Each case changes one thing in a copy of the good image: it cuts the file short, changes the
  // DOS signature, clears the executable flag, points the NT headers past the end, moves a
  // section's raw data beyond the file, or makes a relocation block 8 bytes longer than its
  // directory.
  const Case cases[] = {
      {"63 bytes", [](Bytes& b) { b.resize(63); }},
      {"wrong DOS signature", [](Bytes& b) { b[0] = 'Z'; }},
      {"no executable flag", [=](Bytes& b) { b[nt + 22] &= ~0x02; }},
      {"e_lfanew past the end", [](Bytes& b) { Put32(b, 60, static_cast<uint32_t>(b.size())); }},
      {"section data outside",
       [=](Bytes& b) { Put32(b, layout.headerBytes - 40 + 20, static_cast<uint32_t>(b.size())); }},
      {"relocation block outside",
       [&](Bytes& b) { Put32(b, FileOffset(b, layout.relocations.rva) + 4, layout.relocations.size + 8); }},
      {"unresolvable import",
       [](Bytes& b) {
         const std::string name = "SetEnvironmentVariableA";
         // Changes the first byte of the imported function's name in the file, so kernel32 cannot
         // supply it and binding fails.
         auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
         ASSERT_NE(at, b.end());
         *at = 'X';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.spoil(bad);
    MemoryModule m;
    // Every refusal must leave no base, no exports, the preferred block free and the entry point
    // never called.
    EXPECT_FALSE(m.Load(bad));
    EXPECT_EQ(m.Base(), 0u);
    EXPECT_EQ(m.FindExport("Add"), 0u);
    EXPECT_TRUE(IsFree(layout.imageBase));
    EXPECT_EQ(EntryLog(), "") << "the entry point never ran";
  }
}

}  // namespace
}  // namespace xj
