// Where an .xlsx read's time goes, step by step, beside the whole read
// and the .xls reader on the same rows: the parts inflated alone, parsed
// by libxml2 with handlers that do nothing (whole in memory, and fed
// while inflated as the reader does), and the reader itself. The first
// two are what any reader built on libxml2 pays. Medians of 9 runs of
// processor time. Usage: xlsx_steps_bench BOOK.xlsx [SAME.xls]
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "roster/workbook/workbook.h"
#include "roster/workbook/xml_events.h"
#include "roster/workbook/zip_parts.h"

namespace {

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(const std::function<void()>& step) {
  std::vector<double> times;
  for (int run = 0; run < 9; ++run) {
    const double start = CpuMs();
    step();
    times.push_back(CpuMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Nothing : xj::XmlHandler {
  void Start(std::string_view, std::string_view, std::span<const xj::XmlAttribute>) override {}
  void End(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
};

std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xlsx_steps_bench BOOK.xlsx [SAME.xls]\n");
    return 2;
  }
  const auto book = xj::ReadFileBytes(argv[1]);
  const auto zip = book ? xj::ZipParts::Open(Span(*book)) : nullptr;
  if (!zip) return 1;
  double floor = 0;
  for (const char* name : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
    if (!zip->Has(name)) continue;
    std::string xml;
    const double inflate = Median([&] { xml = zip->Read(name).value_or(""); });
    const double parse = Median([&] {
      Nothing nothing;
      xj::ParseXml(xml, nothing);
    });
    const double streamed = Median([&] {
      Nothing nothing;
      xj::XmlPushParser parser(nothing);
      zip->Stream(name, [&](std::string_view piece) { parser.Feed(piece); });
      parser.Finish();
    });
    std::printf("%-26s %9zu bytes: inflate %6.1f ms, parse doing nothing %6.1f ms, both while inflating %6.1f ms\n",
                name, xml.size(), inflate, parse, streamed);
    floor += streamed;
  }
  const double whole = Median([&] { xj::ReadRosterSheet(Span(*book)); });
  std::printf("libxml2 and inflating alone %6.1f ms; the .xlsx reader %6.1f ms\n", floor, whole);
  if (argc > 2) {
    const auto xls = xj::ReadFileBytes(argv[2]);
    if (!xls) return 1;
    const double biff = Median([&] { xj::ReadRosterSheet(Span(*xls)); });
    std::printf("the .xls reader on %s %6.1f ms: libxml2 alone is %.1fx it, the .xlsx reader %.1fx\n", argv[2], biff,
                floor / biff, whole / biff);
  }
  return 0;
}
