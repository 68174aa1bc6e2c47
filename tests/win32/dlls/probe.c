/* A DLL for the in-memory loader's tests: pointers that need relocation,
 * writable data, an import by ordinal, both calling conventions, and an
 * entry point that writes each reason it is called with into XJ_PROBE_LOG
 * (the module's own memory is gone by the time a test looks). */
#include <windows.h>

int Seven(void); /* ordinal_helper.dll, by ordinal only */

static int counter;
static const char greeting[] = "hello";
int Add(int a, int b) { return a + b; }

/* Three absolute addresses the linker wrote for the preferred base. */
static const void* const table[] = {&counter, greeting, (const void*)Add};

const void* const* RelocatedTable(void) { return table; }
int Count(void) { return ++counter; }
int Twice(int a) { return 2 * a; }
int CallImportedByOrdinal(void) { return Seven(); }

/* Where this call's frame lies: from one call site it is the same each time
 * unless a call in between left the caller's stack pointer displaced. */
const void* StackMark(void) { return __builtin_frame_address(0); }

/* Weighted, so an argument in the wrong place shows. */
int WINAPI SumStdcall(int a, int b, int c, int d, int e, int f) { return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f; }
int SumCdecl(int a, int b, int c, int d, int e, int f) { return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f; }

BOOL WINAPI DllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  char log[64];
  DWORD n = GetEnvironmentVariableA("XJ_PROBE_LOG", log, sizeof log - 1);
  (void)instance, (void)reserved;
  if (n >= sizeof log - 1) n = 0;
  log[n] = (char)('0' + reason);
  log[n + 1] = 0;
  SetEnvironmentVariableA("XJ_PROBE_LOG", log);
#ifdef REFUSE_ATTACH
  return reason != DLL_PROCESS_ATTACH;
#else
  return TRUE;
#endif
}
