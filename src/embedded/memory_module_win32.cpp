#include "embedded/memory_module_win32.h"

#include <array>
#include <string>

namespace xj {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kHostMachine = 0x8664;
constexpr pe::Format kHostFormat = pe::Format::kPe32Plus;
#else
constexpr uint16_t kHostMachine = 0x014C;
constexpr pe::Format kHostFormat = pe::Format::kPe32;
#endif

uint32_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

DWORD ProtectionOf(const pe::PageAccess& access) {
  if (access.execute) return PAGE_EXECUTE_READ;
  return access.write ? PAGE_READWRITE : PAGE_READONLY;
}

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, void*);

}  // namespace

bool MemoryModule::Load(std::span<const uint8_t> image) {
  if (!Free()) return false;
  auto layout = pe::ReadLayout(image);
  if (!layout || layout->machine != kHostMachine || layout->format != kHostFormat) return false;
  const auto plan = pe::PageAccessPlan(*layout, PageSize());
  if (!plan) return false;

  // Writable while it is being put together; each page gets its own access
  // once relocation and imports are done, so none is writable and executable.
  void* base = VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(layout->imageBase)), layout->imageSize,
                            MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!base) base = VirtualAlloc(nullptr, layout->imageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!base) return false;
  base_ = base;
  layout_ = std::move(*layout);
  const std::span<uint8_t> mapped(static_cast<uint8_t*>(base), layout_.imageSize);
  pe::MapSections(layout_, image, mapped);

  std::string libraryName;
  HMODULE library = nullptr;
  const auto resolve = [&](const pe::ImportRequest& request) -> uint64_t {
    if (!library || request.library != libraryName) {
      libraryName = request.library;
      library = LoadLibraryA(libraryName.c_str());
      if (!library) return 0;
      libraries_.push_back(library);
    }
    const std::string name(request.name);
    const FARPROC function =
        GetProcAddress(library, request.name.empty() ? MAKEINTRESOURCEA(request.ordinal) : name.c_str());
    return reinterpret_cast<uintptr_t>(function);
  };
  bool ready =
      pe::Relocate(layout_, mapped, reinterpret_cast<uintptr_t>(base)) && pe::BindImports(layout_, mapped, resolve);
  for (const pe::PageAccess& run : *plan) {
    DWORD old;
    if (!ready) break;
    ready = VirtualProtect(mapped.data() + run.offset, run.size, ProtectionOf(run), &old);
  }
  if (!ready) {
    Release();
    return false;
  }
  FlushInstructionCache(GetCurrentProcess(), base, layout_.imageSize);
#if defined(__x86_64__)
  // Without its unwind table, an exception could not pass through the code.
  if (layout_.exceptions.size >= sizeof(RUNTIME_FUNCTION))
    exceptionsRegistered_ =
        RtlAddFunctionTable(reinterpret_cast<PRUNTIME_FUNCTION>(mapped.data() + layout_.exceptions.rva),
                            layout_.exceptions.size / sizeof(RUNTIME_FUNCTION), Base());
#endif
  if (!CallEntry(DLL_PROCESS_ATTACH)) {
    CallEntry(DLL_PROCESS_DETACH);
    Release();
    return false;
  }
  return true;
}

bool MemoryModule::Free() {
  if (!base_) return true;
  CallEntry(DLL_PROCESS_DETACH);
  Release();
  return base_ == nullptr;
}

void MemoryModule::Release() {
#if defined(__x86_64__)
  if (exceptionsRegistered_)
    RtlDeleteFunctionTable(reinterpret_cast<PRUNTIME_FUNCTION>(static_cast<uint8_t*>(base_) + layout_.exceptions.rva));
  exceptionsRegistered_ = false;
#endif
  if (!VirtualFree(base_, 0, MEM_RELEASE)) return;
  base_ = nullptr;
  for (HMODULE library : libraries_) FreeLibrary(library);
  libraries_.clear();
}

bool MemoryModule::CallEntry(DWORD reason) const {
  if (!layout_.IsDll() || layout_.entryPoint == 0) return true;
  const auto entry = reinterpret_cast<EntryPoint>(static_cast<uint8_t*>(base_) + layout_.entryPoint);
  return entry(static_cast<HINSTANCE>(base_), reason, nullptr) != FALSE;
}

uintptr_t MemoryModule::FindExport(const char* name) const {
  if (!base_) return 0;
  const std::span<const uint8_t> mapped(static_cast<const uint8_t*>(base_), layout_.imageSize);
  const uint32_t offset = pe::FindExport(layout_, mapped, name);
  return offset ? Base() + offset : 0;
}

namespace {

constexpr size_t kMostArguments = 8;

uintptr_t CallAddress(uintptr_t address, const std::array<uintptr_t, kMostArguments>& arguments, size_t count) {
#if defined(__i386__)
  // Pushes right to left and puts the stack pointer back from a register
  // the callee preserves, whoever removes the arguments.
  uintptr_t result;
  const uintptr_t* last = arguments.data() + count;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "1:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "pushl -4(%%edx)\n\t"
      "subl $4, %%edx\n\t"
      "decl %%ecx\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "calll *%%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(result), "+c"(count), "+d"(last)
      : "D"(address)
      : "esi", "memory", "cc");
  return result;
#else
  // One convention: the caller owns the stack, so unused arguments are harmless.
  (void)count;
  using Function =
      uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  const auto& a = arguments;
  return reinterpret_cast<Function>(address)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
#endif
}

}  // namespace

std::optional<uintptr_t> CallExport(const MemoryModule& module, const char* name,
                                    std::initializer_list<uintptr_t> arguments) {
  const uintptr_t address = module.FindExport(name);
  if (address == 0 || arguments.size() > kMostArguments) return std::nullopt;
  std::array<uintptr_t, kMostArguments> padded{};
  std::copy(arguments.begin(), arguments.end(), padded.begin());
  return CallAddress(address, padded, arguments.size());
}

}  // namespace xj
