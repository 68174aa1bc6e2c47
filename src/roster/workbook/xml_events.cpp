#include "roster/workbook/xml_events.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <string>
#include <vector>

namespace xj {
namespace {

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

struct Session {
  XmlHandler& handler;
  xmlParserCtxtPtr context = nullptr;
  int depth = 0;
  bool tooDeep = false;
  bool sawDtd = false;
  std::vector<XmlAttribute> attributes;
  std::vector<std::string> unescaped;  // values that needed "&#38;" undone

  void AfterEvent() {
    if (handler.done() || handler.failed() || tooDeep || sawDtd) xmlStopParser(context);
  }
  bool Enter() {
    if (++depth > kMaxXmlDepth) {
      tooDeep = true;
      xmlStopParser(context);
      return false;
    }
    return true;
  }
  bool Stopped() const { return handler.done() || handler.failed() || tooDeep || sawDtd; }
};

Session& Of(void* context) { return *static_cast<Session*>(static_cast<xmlParserCtxtPtr>(context)->_private); }

void OnStartNs(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
               int count, int, const xmlChar** attributes) {
  Session& s = Of(ctx);
  if (s.Stopped() || !s.Enter()) return;
  s.attributes.clear();
  s.unescaped.clear();
  s.unescaped.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    std::string_view value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
    // Without entity substitution the parser hands "&" in a value over
    // as "&#38;"; nothing else can reach a value that way.
    if (value.find("&#38;") != std::string_view::npos) {
      std::string plain;
      for (size_t from = 0;;) {
        const size_t at = value.find("&#38;", from);
        plain.append(value.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        plain += '&';
        from = at + 5;
      }
      s.unescaped.push_back(std::move(plain));
      value = s.unescaped.back();
    }
    s.attributes.push_back({View(a[2]), View(a[0]), value});
  }
  s.handler.Start(View(uri), View(local), s.attributes);
  s.AfterEvent();
}

void OnEndNs(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar* uri) {
  Session& s = Of(ctx);
  if (s.Stopped()) return;
  --s.depth;
  s.handler.End(View(uri), View(local));
  s.AfterEvent();
}

void OnText(void* ctx, const xmlChar* text, int length) {
  Session& s = Of(ctx);
  if (s.Stopped()) return;
  s.handler.Text({reinterpret_cast<const char*>(text), static_cast<size_t>(length)});
  s.AfterEvent();
}

void OnDtd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Session& s = Of(ctx);
  s.sawDtd = true;
  xmlStopParser(s.context);
}

void OnHtmlStart(void* ctx, const xmlChar* name, const xmlChar** pairs) {
  Session& s = Of(ctx);
  if (s.Stopped() || !s.Enter()) return;
  s.attributes.clear();
  for (const xmlChar** a = pairs; a && a[0]; a += 2) s.attributes.push_back({{}, View(a[0]), View(a[1])});
  s.handler.Start({}, View(name), s.attributes);
  s.AfterEvent();
}

void OnHtmlEnd(void* ctx, const xmlChar* name) {
  Session& s = Of(ctx);
  if (s.Stopped()) return;
  --s.depth;
  s.handler.End({}, View(name));
  s.AfterEvent();
}

void Quiet(void*, const char*, ...) {}
void QuietStructured(void*, xmlErrorPtr) {}

// Runs a parser context made for `utf8` with our handler in place of the
// tree builder.
bool Run(xmlParserCtxtPtr context, xmlSAXHandler& sax, Session& session, bool html) {
  if (!context) return false;
  session.context = context;
  xmlSAXHandlerPtr own = context->sax;
  context->sax = &sax;
  context->userData = context;
  context->_private = &session;
  xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);
  const int wellFormed = html ? (htmlParseDocument(context), 1) : (xmlParseDocument(context), context->wellFormed);
  const bool ok = !session.handler.failed() && !session.tooDeep && !session.sawDtd &&
                  (session.handler.done() || (wellFormed && !context->disableSAX));
  if (html && context->myDoc) xmlFreeDoc(context->myDoc);
  if (!html && context->myDoc) xmlFreeDoc(context->myDoc);
  context->myDoc = nullptr;
  context->sax = own;
  if (html)
    htmlFreeParserCtxt(context);
  else
    xmlFreeParserCtxt(context);
  return ok;
}

}  // namespace

bool ParseXml(std::string_view utf8, XmlHandler& handler) {
  // Workbook parts have no DTD; one that has is refused before parsing,
  // so no entity of it is ever expanded.
  if (utf8.find("<!DOCTYPE") != std::string_view::npos || utf8.find("<!ENTITY") != std::string_view::npos)
    return false;
  if (utf8.size() > INT_MAX) return false;
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStartNs;
  sax.endElementNs = OnEndNs;
  sax.characters = OnText;
  sax.cdataBlock = OnText;
  sax.ignorableWhitespace = OnText;
  sax.internalSubset = OnDtd;
  sax.externalSubset = OnDtd;
  sax.warning = Quiet;
  sax.error = Quiet;
  sax.fatalError = Quiet;
  sax.serror = QuietStructured;
  Session session{handler};
  xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size()));
  if (!context) return false;
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC);
  return Run(context, sax, session, false);
}

bool ParseHtml(std::string_view utf8, XmlHandler& handler) {
  if (utf8.size() > INT_MAX) return false;
  xmlSAXHandler sax{};
  sax.startElement = OnHtmlStart;
  sax.endElement = OnHtmlEnd;
  sax.characters = OnText;
  sax.cdataBlock = OnText;
  sax.ignorableWhitespace = OnText;
  sax.warning = Quiet;
  sax.error = Quiet;
  sax.fatalError = Quiet;
  Session session{handler};
  htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size()));
  if (!context) return false;
  htmlCtxtUseOptions(context, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER |
                                  HTML_PARSE_IGNORE_ENC | HTML_PARSE_NODEFDTD);
  return Run(context, sax, session, true);
}

}  // namespace xj
