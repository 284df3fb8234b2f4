// A strict reader of the XML that the sketches write: one root element, elements,
// attributes in double or single quotes, text, comments and the declaration; the five
// named entities and character references. Anything else (a bare & or <, a tag left
// open, a repeated attribute, an unknown entity) is an error with its position, so a
// document it reads is well-formed for any XML reader.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace strict_xml {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;  // values with the entities decoded
  std::string text;                               // the element's own text, decoded
  std::vector<Element> children;

  bool has(const std::string& key) const { return attributes.count(key) != 0; }
  std::string get(const std::string& key) const;  // throws when missing
  bool hasClass(std::string_view word) const;
};

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Element parse(std::string_view document);

// Every element below (and including) `root`, in document order.
std::vector<const Element*> allElements(const Element& root);

}  // namespace strict_xml
