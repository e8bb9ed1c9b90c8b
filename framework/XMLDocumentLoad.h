// A data file read with TinyXML and walked element by element, depth first,
// through the registered loaders.
#pragma once

#include <string>

#include "framework/IDocumentLoad.h"

class TiXmlNode;

class XMLDocumentLoad : public IDocumentLoad {
 public:
  // With a filter, only elements of that name (and no subtree of another
  // name) are loaded; null or empty means none.
  explicit XMLDocumentLoad(const char* filter);
  ~XMLDocumentLoad() override;
  bool Load(const char* file) override;

  // Deeper documents are refused before parsing: the parser and the walk
  // both recurse once per level.
  static constexpr int kMaxNesting = 1000;

 private:
  void Walk(TiXmlNode* node, ILoadable* parent);

  std::string filter_;
};

// The caller deletes the document.
XMLDocumentLoad* CreateXMLDocumentLoad(const char* filter);

// The deepest element nesting of an XML text, counted as TinyXML will parse
// it (comments, CDATA, declarations and quoted values hold no elements).
int MeasureXmlNesting(const char* text);
