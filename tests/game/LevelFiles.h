// Level files written by the game's tests: boards of the rows given, with
// permutations that tell the orients apart.
#pragma once

#include <string>
#include <vector>

namespace gametest {

// For chips of five values: orient o moves the list o + 1 places to the
// front, so after a turn the first value is o + 1.
inline std::string ShiftPolicies(int count = 5) {
  std::string xml;
  for (int o = 0; o < 4; ++o) {
    xml += "<Policy val=\"" + std::to_string(o) + "\" num=\"" + std::to_string(count) + "\">";
    for (int i = 0; i < count; ++i)
      xml += "<Act id=\"" + std::to_string((i + o + 1) % count) + "\"/>";
    xml += "</Policy>";
  }
  return xml;
}

inline std::string Rows(const char* element, const std::vector<std::string>& rows) {
  std::string xml = std::string("<") + element + ">";
  for (const std::string& r : rows) xml += "<Row val=\"" + r + "\"/>";
  return xml + "</" + element + ">";
}

// A level of that kind whose board is the rows, every chip active; the
// inner text goes inside the Level element.
inline std::string LevelOf(const std::string& type, const std::vector<std::string>& rows,
                           const std::string& inner, const std::string& attributes = "") {
  std::vector<std::string> active;
  for (const std::string& r : rows) active.push_back(std::string(r.size(), '#'));
  return "<Level type=\"" + type + "\" x=\"" + std::to_string(rows.empty() ? 0 : rows[0].size()) +
         "\" y=\"" + std::to_string(rows.size()) + "\" num=\"5\" " + attributes + ">" +
         Rows("Array", rows) + Rows("Activity", active) + inner + "</Level>";
}

// A puzzle shown solved: no turns.
inline std::string SolvedPuzzle(const std::vector<std::string>& rows, const std::string& inner = "",
                                const std::string& attributes = "help=\"false\"") {
  return LevelOf("PUZZLE", rows, "<Seed val=\"1\" seed_turns=\"0\"/>" + ShiftPolicies() + inner,
                 attributes);
}

}  // namespace gametest
