#include "framework/XMLDocumentLoad.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>

#include "framework/File.h"
#include "framework/Log.h"
#include "framework/XMLElementLoad.h"

XMLDocumentLoad::XMLDocumentLoad(const char* filter) : filter_(filter ? filter : "") {}

XMLDocumentLoad::~XMLDocumentLoad() { filter_.clear(); }

XMLDocumentLoad* CreateXMLDocumentLoad(const char* filter) { return new XMLDocumentLoad(filter); }

bool XMLDocumentLoad::Load(const char* file) {
  Out_log("Loading:%s...", file ? file : "");
  FileBuffer buffer(file);
  if (!buffer.IsLoaded()) return false;
  const char* text = reinterpret_cast<const char*>(buffer.GetData());
  if (MeasureXmlNesting(text) > kMaxNesting) {
    Out_log("nested too deeply: %s", file);
    return false;
  }
  TiXmlDocument document;
  if (!document.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN)) return false;
  // A declaration or comment alone is no data.
  TiXmlElement* root = document.RootElement();
  if (!root) return false;

  const char* name = root->Value();
  if (!filter_.empty() && filter_ != name) {
    Walk(root, nullptr);
    return true;
  }
  ILoadable* loader = CreateLoader(name);
  if (loader) {
    XMLElementLoad view(this, root);
    loader->Load(nullptr, &view);
  }
  Walk(root, loader);
  if (loader) loader->End(nullptr);
  return true;
}

void XMLDocumentLoad::Walk(TiXmlNode* node, ILoadable* parent) {
  for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    TiXmlElement* element = child->ToElement();
    if (!element) continue;
    const char* name = element->Value();
    if (!filter_.empty() && filter_ != name) continue;
    ILoadable* loader = CreateLoader(name);
    if (loader) {
      XMLElementLoad view(this, element);
      loader->Load(parent, &view);
    }
    // Stop at once below and after the element that failed; the levels
    // above still end their own element and may load one more sibling.
    if (IsAborted()) return;
    Walk(element, loader);
    if (loader) loader->End(parent);
  }
}

int MeasureXmlNesting(const char* text) {
  if (!text) return 0;
  int depth = 0, deepest = 0;
  const char* p = text;
  auto skipPast = [&p](const char* end) {
    const char* found = std::strstr(p, end);
    p = found ? found + std::strlen(end) : p + std::strlen(p);
  };
  while (*p) {
    if (*p != '<') {
      ++p;
      continue;
    }
    const unsigned char next = static_cast<unsigned char>(p[1]);
    if (next == '/') {
      if (depth > 0) --depth;
      skipPast(">");
    } else if (std::strncmp(p, "<!--", 4) == 0) {
      p += 4;
      skipPast("-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p += 9;
      skipPast("]]>");
    } else if (std::isalpha(next) || next == '_' || next >= 127) {
      // A start tag; quoted values may hold '>' and "/>".
      ++p;
      char quote = 0, last = 0;
      while (*p && (quote || *p != '>')) {
        if (quote) {
          if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
          quote = *p;
        }
        if (!quote && *p != '"' && *p != '\'') last = *p;
        ++p;
      }
      if (*p == '>') ++p;
      // An empty element is a level of its own too, only one that closes at once.
      if (depth + 1 > deepest) deepest = depth + 1;
      if (last != '/') ++depth;
    } else {
      // Declarations and anything else TinyXML reads up to the next '>'.
      ++p;
      skipPast(">");
    }
  }
  return deepest;
}
