// XML and HTML read as a stream of events through libxml2's SAX
// interface: no tree is built, no network or file is reached, and a
// document with a DTD (where entity bombs live) is refused.
#pragma once
#include <memory>
#include <span>
#include <string_view>

namespace xj {

struct XmlAttribute {
  std::string_view uri;  // the namespace; empty in HTML
  std::string_view local;
  std::string_view value;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(std::string_view uri, std::string_view local, std::span<const XmlAttribute> attributes) = 0;
  virtual void End(std::string_view uri, std::string_view local) = 0;
  virtual void Text(std::string_view text) = 0;

  // Called by a handler that needs no more of the document, well-formed
  // or not beyond this point.
  void Done() { done_ = true; }
  // Called by a handler that found the document unusable.
  void Fail() { failed_ = true; }
  bool done() const { return done_; }
  bool failed() const { return failed_; }

 private:
  bool done_ = false;
  bool failed_ = false;
};

// Elements nest at most this deep; deeper documents are refused.
inline constexpr int kMaxXmlDepth = 256;

// `utf8` is the document in UTF-8 whatever its declaration says. False
// when it is not well-formed (before the handler is done), has a DTD,
// nests too deep, or the handler failed.
bool ParseXml(std::string_view utf8, XmlHandler& handler);

// The same as ParseXml for a document that arrives in pieces, such as a
// part of a ZIP as it is inflated: each piece is parsed when it comes, so
// the whole document is never held at once.
class XmlPushParser {
 public:
  explicit XmlPushParser(XmlHandler& handler);
  ~XmlPushParser();
  XmlPushParser(const XmlPushParser&) = delete;
  XmlPushParser& operator=(const XmlPushParser&) = delete;

  // The next piece; ignored once the document is refused or the handler
  // needs no more.
  void Feed(std::string_view piece);
  // After the last piece: what ParseXml would have said of the whole.
  bool Finish();
  // Whether any bytes came at all.
  bool Fed() const;

  struct State;

 private:
  bool Stopped() const;
  void Push(std::string_view bytes);
  std::unique_ptr<State> state_;
};

// HTML as a browser reads it: tags closed where HTML closes them, element
// and attribute names in lower case, entities such as &nbsp; decoded.
// False when the handler failed or the document nests too deep.
bool ParseHtml(std::string_view utf8, XmlHandler& handler);

}  // namespace xj
