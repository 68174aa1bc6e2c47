#include "roster/workbook/xml_events.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace xj {
namespace {

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Element names and namespaces come from the parser's dictionary, one
// copy of each for the whole document: their lengths are remembered by
// address, as a worksheet's hundreds of thousands of elements repeat a
// handful of names.
class NameLengths {
 public:
  std::string_view operator()(const xmlChar* name) {
    if (!name) return {};
    Slot& slot = slots_[(reinterpret_cast<uintptr_t>(name) >> 3) % kSlots];
    if (slot.name != name) slot = {name, std::char_traits<char>::length(reinterpret_cast<const char*>(name))};
    return {reinterpret_cast<const char*>(name), slot.length};
  }

 private:
  static constexpr size_t kSlots = 64;
  struct Slot {
    const xmlChar* name = nullptr;
    size_t length = 0;
  };
  Slot slots_[kSlots];
};

struct Session {
  XmlHandler& handler;
  xmlParserCtxtPtr context = nullptr;
  int depth = 0;
  bool tooDeep = false;
  bool sawDtd = false;
  std::vector<XmlAttribute> attributes;
  std::vector<std::string> unescaped;  // values that needed "&#38;" undone
  NameLengths names;                   // of the XML parser's names, which its dictionary keeps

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
    s.attributes.push_back({s.names(a[2]), s.names(a[0]), value});
  }
  s.handler.Start(s.names(uri), s.names(local), s.attributes);
  s.AfterEvent();
}

void OnEndNs(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar* uri) {
  Session& s = Of(ctx);
  if (s.Stopped()) return;
  --s.depth;
  s.handler.End(s.names(uri), s.names(local));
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

enum class Prolog { kClean, kDoctype, kUnfinished };

// Whether a document type declaration comes before the first element:
// the only place one may stand, and the only place entities are declared.
// Checking just that much spares a scan of a worksheet's megabytes. A
// document that arrives in pieces is scanned as it grows, each byte once.
class PrologScan {
 public:
  Prolog Scan(std::string_view text) {
    for (;;) {
      if (inside_ != Inside::kNothing) {
        const std::string_view close = inside_ == Inside::kComment ? "-->" : "?>";
        const size_t end = text.find(close, at_);
        if (end == std::string_view::npos) {
          at_ = std::max(at_, text.size() - std::min(text.size(), close.size() - 1));
          return Prolog::kUnfinished;
        }
        inside_ = Inside::kNothing;
        at_ = end + close.size();
      }
      const size_t open = text.find('<', at_);
      if (open == std::string_view::npos) {
        at_ = text.size();
        return Prolog::kUnfinished;
      }
      at_ = open;
      const std::string_view rest = text.substr(open);
      if (rest.size() < 4) return Prolog::kUnfinished;
      if (rest.starts_with("<!--")) {
        inside_ = Inside::kComment;
        at_ += 4;
      } else if (rest.starts_with("<?")) {
        inside_ = Inside::kInstruction;
        at_ += 2;
      } else {
        // The first element, or a declaration: the one allowed is a DTD.
        return rest.starts_with("<!") ? Prolog::kDoctype : Prolog::kClean;
      }
    }
  }

 private:
  enum class Inside { kNothing, kComment, kInstruction };
  Inside inside_ = Inside::kNothing;
  size_t at_ = 0;
};

bool HasDoctype(std::string_view utf8) { return PrologScan().Scan(utf8) == Prolog::kDoctype; }

xmlSAXHandler XmlSax() {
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
  return sax;
}

constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;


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
  if (HasDoctype(utf8)) return false;
  if (utf8.size() > INT_MAX) return false;
  xmlSAXHandler sax = XmlSax();
  Session session{handler};
  xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size()));
  if (!context) return false;
  xmlCtxtUseOptions(context, kXmlOptions);
  return Run(context, sax, session, false);
}

struct XmlPushParser::State {
  explicit State(XmlHandler& handler) : session{handler} {}
  Session session;
  xmlParserCtxtPtr context = nullptr;
  std::string prolog;  // what came before the first element, until it is known to hold no DTD
  PrologScan prologScan;
  bool prologChecked = false;
  bool refused = false;
  bool fed = false;
};

XmlPushParser::XmlPushParser(XmlHandler& handler) : state_(std::make_unique<State>(handler)) {}

XmlPushParser::~XmlPushParser() {
  if (!state_->context) return;
  if (state_->context->myDoc) xmlFreeDoc(state_->context->myDoc);
  state_->context->myDoc = nullptr;
  xmlFreeParserCtxt(state_->context);
}

bool XmlPushParser::Fed() const { return state_->fed; }

bool XmlPushParser::Stopped() const {
  const Session& s = state_->session;
  return state_->refused || s.Stopped() || (state_->context && state_->context->disableSAX);
}

void XmlPushParser::Feed(std::string_view piece) {
  if (Stopped() || piece.empty()) return;
  state_->fed = true;
  if (!state_->prologChecked) {
    state_->prolog.append(piece);
    const Prolog prolog = state_->prologScan.Scan(state_->prolog);
    if (prolog == Prolog::kUnfinished) return;
    if (prolog == Prolog::kDoctype) {
      state_->refused = true;
      return;
    }
    state_->prologChecked = true;
    std::string head = std::move(state_->prolog);
    Push(head);
    return;
  }
  Push(piece);
}

void XmlPushParser::Push(std::string_view bytes) {
  if (!state_->context) {
    // The first bytes go in with the context, which tells UTF-16 by them
    // as a document parsed whole is told; anything else is UTF-8, whatever
    // its declaration says.
    xmlSAXHandler sax = XmlSax();
    const size_t first = std::min<size_t>(bytes.size(), 4);
    state_->context = xmlCreatePushParserCtxt(&sax, nullptr, bytes.data(), static_cast<int>(first), nullptr);
    if (!state_->context) {
      state_->refused = true;
      return;
    }
    bytes.remove_prefix(first);
    state_->session.context = state_->context;
    state_->context->_private = &state_->session;
    xmlCtxtUseOptions(state_->context, kXmlOptions);
  }
  // Pieces are at most a buffer of inflated bytes; a larger one goes in
  // parts the parser's int lengths can hold.
  while (!bytes.empty() && !Stopped()) {
    const size_t take = std::min<size_t>(bytes.size(), 1 << 20);
    xmlParseChunk(state_->context, bytes.data(), static_cast<int>(take), 0);
    bytes.remove_prefix(take);
  }
}

bool XmlPushParser::Finish() {
  Session& s = state_->session;
  if (state_->refused || s.tooDeep || s.sawDtd || s.handler.failed()) return false;
  if (s.handler.done()) return true;
  if (!state_->prologChecked) {
    // The whole document came without an element: let the parser judge it.
    if (state_->prologScan.Scan(state_->prolog) == Prolog::kDoctype) return false;
    state_->prologChecked = true;
    std::string head = std::move(state_->prolog);
    Push(head);
    if (!state_->context) return false;
  }
  if (!state_->context->disableSAX) xmlParseChunk(state_->context, nullptr, 0, 1);
  return !s.handler.failed() && !s.tooDeep && !s.sawDtd &&
         (s.handler.done() || (state_->context->wellFormed && !state_->context->disableSAX));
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
