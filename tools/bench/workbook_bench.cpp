// The roster readers side by side with two other readers, in one run:
// FreeXL on .xls files and openpyxl's read-only mode (Debian's
// python3-openpyxl) on .xlsx files. Each reads the file from disk and
// takes columns A to D of every row. Medians of 21 runs (5 for openpyxl)
// of the processor time used, user and system: the machine these run on is
// shared, and wall-clock time there mostly measures the others.
// Runs of the two native readers alternate, after one untimed run of each:
// the C library's allocator adapts to the first large blocks a process
// frees and keeps memory afterwards, so whichever reader ran first on a
// fresh process would otherwise pay page faults the others never see.
// Usage: workbook_bench FILE...
#include <freexl.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "roster/workbook/workbook.h"

namespace {

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timed {
  std::function<size_t()> read;
  std::vector<double> times;
  size_t rows = 0;
  double Median() {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }
};

// Each reader once untimed, then `runs` timed rounds of one run each.
void Alternate(int runs, std::vector<Timed*> readers) {
  for (Timed* reader : readers) reader->read();
  for (int run = 0; run < runs; ++run)
    for (Timed* reader : readers) {
      const double start = CpuMs();
      reader->rows = reader->read();
      reader->times.push_back(CpuMs() - start);
    }
}

size_t Ours(const std::string& path) {
  const auto bytes = xj::ReadFileBytes(path);
  if (!bytes) return 0;
  const auto sheet = xj::ReadRosterSheet({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  return sheet ? sheet->rows.size() : 0;
}

size_t FreeXl(const std::string& path) {
  const void* book = nullptr;
  if (freexl_open(path.c_str(), &book) != FREEXL_OK) return 0;
  unsigned rows = 0;
  unsigned short columns = 0;
  size_t cells = 0;
  if (freexl_select_active_worksheet(book, 0) == FREEXL_OK &&
      freexl_worksheet_dimensions(book, &rows, &columns) == FREEXL_OK) {
    for (unsigned r = 1; r < rows; ++r)
      for (unsigned short c = 0; c < 4 && c < columns; ++c) {
        FreeXL_CellValue cell;
        cells += freexl_get_cell_value(book, r, c, &cell) == FREEXL_OK;
      }
  }
  freexl_close(book);
  return cells / 4;
}

// openpyxl in its own process, timed inside it so Python's start-up does
// not count.
double Openpyxl(const std::string& path, size_t& rows) {
  const std::string script =
      "import sys,time,openpyxl\n"
      "t=[]\n"
      "for _ in range(5):\n"
      "  s=time.process_time()\n"
      "  b=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
      "  n=sum(1 for r in b.worksheets[0].iter_rows(min_row=2,max_col=4,values_only=True))\n"
      "  b.close()\n"
      "  t.append((time.process_time()-s)*1000)\n"
      "print(sorted(t)[2],n)\n";
  const std::string command = "/usr/bin/python3 -c '" + script + "' '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double ms = -1;
  if (std::fscanf(pipe, "%lf %zu", &ms, &rows) != 2) ms = -1;
  pclose(pipe);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: workbook_bench FILE...\n");
    return 2;
  }
  std::printf("%-40s %-10s %10s %8s\n", "file", "reader", "cpu ms", "rows");
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const std::string name = path.substr(path.find_last_of('/') + 1);
    Timed ours{[&] { return Ours(path); }};
    Timed freeXl{[&] { return FreeXl(path); }};
    const bool xls = path.ends_with(".xls");
    Alternate(21, xls ? std::vector<Timed*>{&ours, &freeXl} : std::vector<Timed*>{&ours});
    std::printf("%-40s %-10s %10.1f %8zu\n", name.c_str(), "ours", ours.Median(), ours.rows);
    if (xls) std::printf("%-40s %-10s %10.1f %8zu\n", name.c_str(), "FreeXL", freeXl.Median(), freeXl.rows);
    if (path.ends_with(".xlsx")) {
      size_t rows = 0;
      const double ms = Openpyxl(path, rows);
      std::printf("%-40s %-10s %10.1f %8zu\n", name.c_str(), "openpyxl", ms, rows);
    }
  }
  return 0;
}
