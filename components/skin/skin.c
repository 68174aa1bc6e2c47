/* The skin component: gives the windows of the calling thread the colours
 * of a skin, for the windows that exist when it is attached and for those
 * created afterwards. It only answers colour requests and paints top-level
 * backgrounds; text, behaviour and the pixels of other controls stay theirs.
 *
 * Skin data is text: a first line "xj-skin 1", then "key=RRGGBB" lines for
 * window, text and field; "#" lines are comments. */
#include <windows.h>

typedef struct {
  COLORREF window, text, field;
} Colours;

static Colours colours;
/* Paints top-level backgrounds only; it is never handed to a control. */
static HBRUSH windowBrush;
static HHOOK creationHook;

/* Each skinned window's own procedure. Looked up on every message, so kept
 * here: a window property is a round trip to Wine's server each time, a
 * thousand of them while the main window opens. Only the attaching
 * thread's windows are skinned, so only that thread uses the table. */
typedef struct {
  HWND hwnd;
  WNDPROC previous;
} Skinned;
static Skinned* skinned;
static int skinnedCount, skinnedCapacity;

static Skinned* FindSkinned(HWND hwnd) {
  int i;
  for (i = 0; i < skinnedCount; ++i)
    if (skinned[i].hwnd == hwnd) return &skinned[i];
  return NULL;
}

/* 0 when there is no room for another window. */
static int AddSkinned(HWND hwnd, WNDPROC previous) {
  if (skinnedCount == skinnedCapacity) {
    const int capacity = skinnedCapacity ? skinnedCapacity * 2 : 128;
    Skinned* grown = skinned ? HeapReAlloc(GetProcessHeap(), 0, skinned, capacity * sizeof *grown)
                             : HeapAlloc(GetProcessHeap(), 0, capacity * sizeof *grown);
    if (!grown) return 0;
    skinned = grown;
    skinnedCapacity = capacity;
  }
  skinned[skinnedCount].hwnd = hwnd;
  skinned[skinnedCount].previous = previous;
  ++skinnedCount;
  return 1;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Reads "RRGGBB" at `p`, with `n` bytes left; -1 when it is not one. */
static long ReadColour(const char* p, long n) {
  long rgb = 0;
  int i;
  if (n < 6) return -1;
  for (i = 0; i < 6; ++i) {
    const int d = HexDigit(p[i]);
    if (d < 0) return -1;
    rgb = rgb * 16 + d;
  }
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

static int StartsWith(const char* p, long n, const char* word) {
  long i = 0;
  for (; word[i]; ++i)
    if (i >= n || p[i] != word[i]) return 0;
  return 1;
}

/* Fills `out` from the skin data; 0 when the data is not a skin or lacks a colour. */
static int ParseSkin(const char* data, long length, Colours* out) {
  static const char magic[] = "xj-skin 1";
  int found = 0;
  long at = 0;
  if (!data || length < (long)sizeof magic - 1 || !StartsWith(data, length, magic)) return 0;
  while (at < length) {
    long end = at;
    while (end < length && data[end] != '\n') ++end;
    {
      const char* line = data + at;
      const long n = end - at;
      struct {
        const char* key;
        COLORREF* into;
        int bit;
      } fields[] = {{"window=", &out->window, 1}, {"text=", &out->text, 2}, {"field=", &out->field, 4}};
      int i;
      for (i = 0; i < 3; ++i) {
        const long keyLength = lstrlenA(fields[i].key);
        if (StartsWith(line, n, fields[i].key)) {
          const long c = ReadColour(line + keyLength, n - keyLength);
          if (c < 0) return 0;
          *fields[i].into = (COLORREF)c;
          found |= fields[i].bit;
        }
      }
    }
    at = end + 1;
  }
  return found == 7;
}

static BOOL IsGroupBox(HWND hwnd) {
  wchar_t name[16];
  return GetClassNameW(hwnd, name, 16) && lstrcmpiW(name, L"Button") == 0 &&
         (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

static BOOL CALLBACK LeaveOutChild(HWND child, LPARAM lParam) {
  HDC dc = (HDC)lParam;
  RECT r;
  /* Only direct children: a child paints its own area, a group box excepted,
   * whose inside is its parent's background. */
  if (GetParent(child) != WindowFromDC(dc) || !IsWindowVisible(child) || IsGroupBox(child)) return TRUE;
  GetWindowRect(child, &r);
  MapWindowPoints(NULL, GetParent(child), (POINT*)&r, 2);
  ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  return TRUE;
}

/* Answers with the DC's own brush, a stock object: some controls delete
 * the brush they are given (the link control under Wine does), and a
 * deleted skin brush would leave every later window unpainted. */
static LRESULT ColourControl(HDC dc, COLORREF background) {
  SetTextColor(dc, colours.text);
  SetBkColor(dc, background);
  SetDCBrushColor(dc, background);
  return (LRESULT)GetStockObject(DC_BRUSH);
}

static LRESULT CALLBACK SkinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Skinned* entry = FindSkinned(hwnd);
  const WNDPROC previous = entry ? entry->previous : DefWindowProcW;
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      CallWindowProcW(previous, hwnd, message, wParam, lParam);
      return ColourControl((HDC)wParam, colours.window);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      CallWindowProcW(previous, hwnd, message, wParam, lParam);
      return ColourControl((HDC)wParam, colours.field);
    case WM_ERASEBKGND:
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
        HDC dc = (HDC)wParam;
        RECT client;
        const int saved = SaveDC(dc);
        EnumChildWindows(hwnd, LeaveOutChild, (LPARAM)dc);
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, windowBrush);
        RestoreDC(dc, saved);
        return 1;
      }
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)previous);
      if (entry) *entry = skinned[--skinnedCount];
      return CallWindowProcW(previous, hwnd, message, wParam, lParam);
  }
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

static void Skin(HWND hwnd) {
  if (FindSkinned(hwnd) || !AddSkinned(hwnd, (WNDPROC)GetWindowLongPtrW(hwnd, GWLP_WNDPROC))) return;
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)SkinProc);
  InvalidateRect(hwnd, NULL, TRUE);
}

static BOOL CALLBACK SkinChild(HWND hwnd, LPARAM unused) {
  (void)unused;
  Skin(hwnd);
  return TRUE;
}

static BOOL CALLBACK SkinExisting(HWND hwnd, LPARAM unused) {
  Skin(hwnd);
  EnumChildWindows(hwnd, SkinChild, unused);
  return TRUE;
}

static LRESULT CALLBACK OnCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) Skin((HWND)wParam);
  return CallNextHookEx(creationHook, code, wParam, lParam);
}

/* Attaches the skin to the calling thread once; later calls change nothing.
 * `text` and the three integers are reserved and must be 0. Answers 1 when
 * the skin is attached. */
int WINAPI SkinAttach(const char* data, int length, const char* text, int reserved1, int reserved2, int reserved3) {
  Colours parsed;
  (void)text, (void)reserved1, (void)reserved2, (void)reserved3;
  if (creationHook || !ParseSkin(data, length, &parsed)) return 0;
  colours = parsed;
  windowBrush = CreateSolidBrush(colours.window);
  creationHook = SetWindowsHookExW(WH_CBT, OnCreation, NULL, GetCurrentThreadId());
  if (!creationHook) return 0;
  EnumThreadWindows(GetCurrentThreadId(), SkinExisting, 0);
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance, (void)reserved;
  if (reason == DLL_PROCESS_DETACH && creationHook) {
    UnhookWindowsHookEx(creationHook);
    creationHook = NULL;
  }
  return TRUE;
}
