// Shared pieces of the fuzz targets that read data files: a scratch folder
// made the current one (the file layer reads names from it), the files
// written there, the application through which data files include others,
// and the checks that keep an input to that folder and to work that fuzzes
// quickly. These bounds are the harness's: the game takes what its data asks.
#pragma once

#include <tinyxml.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/File.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"

namespace fuzzfiles {

using Bytes = std::vector<std::uint8_t>;

// Inputs longer than this are passed over: a data file that size already
// reaches every path, and longer ones only slow the search.
constexpr std::size_t kMaxInput = 64 * 1024;

// The scratch folder below TMPDIR, made and entered on the first call and
// removed at exit; data files name one another from the current folder. A
// target that uses it must be given its corpus by absolute paths (as
// tools/fuzz-run.sh does), since libFuzzer reads them after the first input.
// The name is never destroyed: the exit handler reads it.
inline const std::string& Folder() {
  static const std::string* path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kes-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made || chdir(made) != 0) std::abort();
    auto* name = new std::string(made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return name;
  }();
  return *path;
}

inline void Write(const std::string& name, const void* bytes, std::size_t size) {
  Folder();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(bytes, 1, size, f);
  std::fclose(f);
}
inline void Write(const std::string& name, const Bytes& bytes) {
  Write(name, bytes.data(), bytes.size());
}
inline void Write(const std::string& name, const std::string& text) {
  Write(name, text.data(), text.size());
}

class FuzzApplication : public Application, public Singleton<FuzzApplication> {
 public:
  FuzzApplication() : Application(nullptr) {}
};

// The application that data files are loaded through (sound, music and font
// elements name other files), with its error text cleared, so that what one
// input set does not stop the next.
inline Application* App() {
  Application* app = Singleton<FuzzApplication>::Instance();
  app->SetError(nullptr);
  return app;
}

// The input as the XML loader sees it: the file layer ends the text at the
// first zero byte.
inline std::string Text(const std::uint8_t* data, std::size_t size) {
  const void* zero = std::memchr(data, 0, size);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
  return std::string(reinterpret_cast<const char*>(data), length);
}

// A walk over the document the loader would walk (parsed the same way; one
// it refuses for its nesting is not parsed here either). For each element,
// visit (element) returns false to stop the walk.
template <typename Visit>
bool WalkXml(const std::string& text, Visit visit) {
  if (MeasureXmlNesting(text.c_str()) > XMLDocumentLoad::kMaxNesting) return true;
  // With the zeros the file layer puts behind a file: TinyXML steps over a
  // UTF-8 sequence by the length its first byte gives, even across the
  // terminator.
  std::string padded = text;
  padded.append(FileBuffer::kPadding, '\0');
  TiXmlDocument document;
  if (!document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UNKNOWN)) return true;
  std::vector<const TiXmlElement*> open;
  if (const TiXmlElement* root = document.RootElement()) open.push_back(root);
  while (!open.empty()) {
    const TiXmlElement* e = open.back();
    open.pop_back();
    if (!visit(*e)) return false;
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
      open.push_back(c);
  }
  return true;
}

// Whether the document keeps to the folder: no attribute value holds a path
// separator, so that no input opens a file of its own choosing (a device, a
// file elsewhere). And no "Sound" asks for more than maxCopies copies: each
// copy decodes the sound again, and a count near 2^31 would only spin.
inline bool KeepsToFolder(const std::string& text, int maxCopies) {
  return WalkXml(text, [maxCopies](const TiXmlElement& e) {
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next())
      if (std::strpbrk(a->Value(), "/\\")) return false;
    int copies = 0;
    if (std::strcmp(e.Value(), "Sound") == 0 &&
        e.QueryIntAttribute("multi", &copies) == TIXML_SUCCESS && copies > maxCopies)
      return false;
    return true;
  });
}

// Writes an XML input as "input.xml" when it is short enough and keeps to
// the folder (see KeepsToFolder); false, and nothing written, otherwise.
inline bool TakeXmlInput(const std::uint8_t* data, std::size_t size, int maxCopies) {
  if (size > kMaxInput || !KeepsToFolder(Text(data, size), maxCopies)) return false;
  Write("input.xml", data, size);
  return true;
}

// Every value of the attribute on the elements of that name, in no set order.
inline std::vector<std::string> Values(const std::string& text, const char* element,
                                       const char* attribute) {
  std::vector<std::string> out;
  WalkXml(text, [&](const TiXmlElement& e) {
    const char* v = std::strcmp(e.Value(), element) == 0 ? e.Attribute(attribute) : nullptr;
    if (v) out.push_back(v);
    return true;
  });
  return out;
}

}  // namespace fuzzfiles
