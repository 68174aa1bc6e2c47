/* Stands in for the skin component inside a copy of the program. Each
 * attach adds a line with the skin data's length to skin-attach.log, and
 * at that moment puts skin-order.kym in place as the settings file, so the
 * program shows those settings only if it reads them after attaching. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static void Beside(wchar_t* path, const wchar_t* name) {
  GetModuleFileNameW(NULL, path, MAX_PATH);
  lstrcpyW(wcsrchr(path, L'\\') + 1, name);
}

int WINAPI SkinAttach(const char* data, int length, const char* text, int reserved1, int reserved2, int reserved3) {
  wchar_t log[MAX_PATH], staged[MAX_PATH], settings[MAX_PATH];
  char line[64];
  DWORD written;
  HANDLE file;
  (void)data, (void)text;
  Beside(log, L"skin-attach.log");
  file = CreateFileW(log, FILE_APPEND_DATA, 0, NULL, OPEN_ALWAYS, 0, NULL);
  snprintf(line, sizeof line, "attach %d %d %d %d %d\r\n", length, text != NULL, reserved1, reserved2, reserved3);
  WriteFile(file, line, (DWORD)strlen(line), &written, NULL);
  CloseHandle(file);
  Beside(staged, L"skin-order.kym");
  Beside(settings, L"\u8bbe\u7f6e.kym"); /* the settings file's name */
  CopyFileW(staged, settings, FALSE);
  return 1;
}
