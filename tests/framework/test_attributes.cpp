// The attribute getters of the element view and the keyword, colour and
// digit readers behind them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>

#include "framework/Attributes.h"
#include "framework/StringUtil.h"
#include "framework/XMLElementLoad.h"

namespace {

// One parsed element and its view; `attributes` is the text inside the tag.
class Element {
 public:
  // Members are initialised in the order they are declared, so doc_ is already built when Parse
  // fills it here. The root element handed to view_ belongs to doc_, so doc_ must stay declared
  // before view_.
  explicit Element(const std::string& attributes) : view_(nullptr, Parse(doc_, attributes)) {}
  XMLElementLoad& operator*() { return view_; }
  XMLElementLoad* operator->() { return &view_; }

 private:
  // Static because it runs while the object is still being built, so it works only on the document
  // it is given. An empty text still makes an element, one without attributes.
  static TiXmlElement* Parse(TiXmlDocument& doc, const std::string& attributes) {
    const std::string xml = "<e " + attributes + "/>";
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return doc.RootElement();
  }
  TiXmlDocument doc_;
  XMLElementLoad view_;
};

// name="value", or nothing for a null value.
std::string Attr(const char* name, const char* value) {
  // A null value leaves the attribute out, while an empty one writes the name with empty quotes,
  // so the tables below can test both. The value is not escaped and must not hold a double quote.
  return value ? std::string(name) + "=\"" + value + "\"" : std::string();
}

}  // namespace

TEST(Attributes, BlendKeywords) {
  // A COMMON result holds the first factor in its top byte, the second in the next and 8 in the
  // low half: COMMON_10_02 gives 0x0A, 0x02 and 0x0008. A factor of -1 is cut to the byte 0xFF.
  // The other keywords match by prefix and by case, so COLORFUL reads as COLOR, and an unknown
  // text gives 0 just as NORMAL does.
  struct Case {
    const char* text;
    std::uint32_t expected;
  } cases[] = {
      {nullptr, 0},           {"NORMAL", 0},          {"ADDITIVE", 1},
      {"ADDITIVE_X", 1},      {"additive", 0},        {"WHITECOLOR", 2},
      {"COLOR", 3},           {"COLORFUL", 3},        {"BLACKCOLOR", 4},
      {"ALPHAREF", 5},        {"LINE", 6},            {"COMMON_05_06", 0x05060008},
      {"COMMON_10_02", 0x0A020008},
      {"COMMON_5_06", 0x05060008},   // the factors stand at fixed places
      {"XNORMAL", 0},         {"", 0},
      // Missing factors read as texts without digits: -1 in both places.
      {"COMMON", 0xFFFF0008},  {"COMMON_05", 0xFFFF0008},
      {"COMMON_05_", 0xFFFF0008}, {"COMMON_xx_06", 0xFF060008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(absent)");
    Element e(Attr("blend", c.text));
    // Compared as unsigned so that a value with its top bit set, such as 0xFFFF0008, is matched by
    // its bits.
    EXPECT_EQ(static_cast<std::uint32_t>(e->GetBlend()), c.expected);
    EXPECT_EQ(static_cast<std::uint32_t>(ReadBlendKeyword(c.text)), c.expected);
  }
}

TEST(Attributes, FlagAndAlignLists) {
  // Names are split at '|' and their bits combined with OR: 0x10, 0x100 and 0x200 make 0x310, and
  // a repeated TOP still leaves 5. The first item that matches no name ends the reading, so
  // B_ACTIVE after XX adds nothing. Names match by prefix, which is why LEFTTOP counts as LEFT
  // alone.
  struct Case {
    const char* text;
    std::uint32_t flags;
    std::int32_t align;
  } cases[] = {
      {nullptr, 0, 0},
      {"", 0, 0},
      {"B_NORMAL|B_ACTIVE|DYNAMIC", 0x310, 0},
      {"B_NORMAL | B_ACTIVE", 0x100, 0},
      {"XX|B_ACTIVE", 0, 0},
      {"DYNAMIC|XX|B_ACTIVE", 0x10, 0},
      {"B_PRESSED|B_DISABLED|", 0xC00, 0},
      {"B_CHECKED|B_UNCHECKED", 0x3000, 0},
      {"LEFT|TOP", 0, 5},
      {"LEFTTOP", 0, 1},
      {"RIGHT|BOTTOM|EXPAND", 0, 26},
      {"TOP|LEFT|TOP", 0, 5},
      {"left", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(absent)");
    // Both attributes get the same text, which also shows that flag names mean nothing to align
    // and align names nothing to flag.
    Element e(Attr("flag", c.text) + " " + Attr("align", c.text));
    EXPECT_EQ(e->GetFlags(), c.flags);
    EXPECT_EQ(e->GetAlign(), c.align);
  }
}

TEST(Attributes, ControlAndParticleTypes) {
  // Whole words match without regard to case. Check and the "Button " with a trailing space both
  // give 0, as a missing type does.
  struct TypeCase {
    const char* text;
    std::int32_t expected;
  } types[] = {
      {"Button", 1}, {"button", 1}, {"Progress", 4}, {"checkbox", 2}, {"CHECKBOX", 2},
      {"Check", 0},  {"Editbox", 3}, {"SLIDERHOR", 5}, {"Button ", 0}, {nullptr, 0},
  };
  for (const TypeCase& c : types) {
    Element e(Attr("type", c.text));
    EXPECT_EQ(e->GetControlType(), c.expected) << (c.text ? c.text : "(absent)");
  }
  // The mask goes with one attribute and its bits: 15 with velocity_type as 1 to 3, 240 with
  // force_type in steps of 16, 3840 with influence_type in steps of 256. A mask of 16 gives 0 for
  // center, whose value there is 32.
  struct ParticleCase {
    std::int32_t mask;
    const char* attributes;
    std::int32_t expected;
  } particles[] = {
      {240, "force_type=\"center\"", 32},
      {16, "force_type=\"center\"", 0},
      {240, "force_type=\"Tangent\"", 16},
      {240, "force_type=\"NORMAL\"", 0},
      {15, "velocity_type=\"normal\"", 1},
      {15, "velocity_type=\"TANGENT\"", 2},
      {15, "velocity_type=\"Center\"", 3},
      {15, "force_type=\"center\"", 0},
      {3840, "influence_type=\"linear\"", 256},
      {3840, "influence_type=\"Square\"", 512},
      {3840, "influence_type=\"SQRT\"", 768},
      {3840, "influence_type=\"SQRTX\"", 0},
      {0, "velocity_type=\"normal\"", 0},
  };
  for (const ParticleCase& c : particles) {
    Element e(c.attributes);
    EXPECT_EQ(e->GetParticleType(c.mask), c.expected) << c.mask << " " << c.attributes;
  }
}

TEST(Attributes, Colours) {
  // The length decides the layout: 2 digits fill only the top byte, 6 fill the lower three and
  // leave the top one 0, and 8 fill all four. Other lengths and null give 0xFFFFFFFF. A character
  // that is no hex digit counts 0, so "zz" is 0 and not the fallback.
  struct Case {
    const char* text;
    std::uint32_t expected;
  } cases[] = {
      {"80", 0x80000000},       {"FF8000", 0x00FF8000}, {"FF123456", 0xFF123456},
      {"123", 0xFFFFFFFF},      {nullptr, 0xFFFFFFFF},  {"5555AA", 0x005555AA},
      {"ff8000", 0x00FF8000},   {"zz", 0x00000000},     {"", 0xFFFFFFFF},
      {"FF1234567", 0xFFFFFFFF}, {"0G0000", 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(GetColor(c.text), c.expected);
    Element e(Attr("color", c.text));
    EXPECT_EQ(e->GetColor(), c.expected);
  }
}

TEST(Attributes, HexDigitsAndNumbers) {
  // The shift counts modulo 32: 32 leaves the digit in place and -4 acts as 28. Bits pushed past
  // the top are lost, so 0xF shifted by 31 keeps only its lowest bit, 0x80000000.
  struct DigitCase {
    char digit;
    std::int32_t shift;
    std::uint32_t expected;
  } digits[] = {
      {'0', 0, 0},   {'9', 4, 0x90},          {'a', 8, 0xA00}, {'F', 28, 0xF0000000},
      {'g', 0, 0},   {'A', 32, 10},           {'1', -4, 0x10000000}, {'f', 31, 0x80000000},
  };
  Element e("");
  for (const DigitCase& c : digits) {
    EXPECT_EQ(GetHex(c.digit, c.shift), c.expected) << c.digit << " " << c.shift;
    EXPECT_EQ(e->GetHex(c.digit, c.shift), c.expected) << c.digit << " " << c.shift;
  }
  struct NumberCase {
    const char* text;
    std::uint32_t expected;
  } numbers[] = {
      {"1F", 31},
      {"0x1F", 31},  // the 'x' counts 0 in its place
      {nullptr, 0},
      {"", 0},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"123456789", 0x23456789},  // the last 8 digits
      {"ABCDEF0123456789", 0x23456789},
      {"ff", 0xFF},
  };
  for (const NumberCase& c : numbers) {
    Element n(Attr("v", c.text));
    EXPECT_EQ(n->GetHexAttribute("v"), c.expected) << (c.text ? c.text : "(absent)");
  }
}

TEST(Attributes, NamedValues) {
  struct BoolCase {
    const char* text;
    std::uint8_t expected;
  } bools[] = {
      {"true", 1}, {"TRUE", 1}, {"True", 1}, {"1", 0}, {"yes", 0},
      {"", 0},     {"truex", 0}, {nullptr, 0},
  };
  for (const BoolCase& c : bools) {
    Element e(Attr("b", c.text));
    // Neither 0 nor 1, so a getter that left the variable unwritten would fail every row.
    std::uint8_t out = 7;
    e->GetBool("b", &out);
    EXPECT_EQ(out, c.expected) << (c.text ? c.text : "(absent)");
    EXPECT_EQ(static_cast<bool>((*e)["b"]), c.expected != 0);
  }

  // The integer reading stops at the first character that is no digit, so "1e3" is 1 as an int but
  // 1000 as a float. The float values are all exact in binary and can be compared with plain
  // equality.
  struct NumberCase {
    const char* text;
    std::int32_t asInt;
    float asFloat;
  } numbers[] = {
      {"12abc", 12, 12.0f}, {"abc", 0, 0.0f},   {nullptr, 0, 0.0f}, {"-5", -5, -5.0f},
      {"2.5x", 2, 2.5f},    {" 7", 7, 7.0f},    {"", 0, 0.0f},      {"1e3", 1, 1000.0f},
  };
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.text ? c.text : "(absent)");
    Element e(Attr("n", c.text));
    // A value the attribute cannot give reads as 0, whatever was there.
    std::int32_t i = 99;
    e->GetInt("n", &i);
    EXPECT_EQ(i, c.asInt);
    float f = 99.0f;
    e->GetFloat("n", &f);
    EXPECT_EQ(f, c.asFloat);
    EXPECT_EQ(static_cast<int>((*e)["n"]), c.asInt);
    EXPECT_EQ(static_cast<unsigned int>((*e)["n"]), static_cast<unsigned int>(c.asInt));
    EXPECT_EQ(static_cast<float>((*e)["n"]), c.asFloat);
  }

  // The largest float is about 3.4e38, so even 3.5e38 is out of range and becomes infinity instead
  // of the largest finite value.
  Element big("f=\"1e39\" g=\"-1e39\" h=\"3.5e38\"");
  float f = 0;
  big->GetFloat("f", &f);
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
  // The expected sign changes with each read, so a value left over from the read before cannot
  // pass.
  big->GetFloat("g", &f);
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  big->GetFloat("h", &f);
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
}

TEST(Attributes, StringsAndVectors) {
  Element e("s=\"text\" x=\"1.5\" y=\"-2\"");
  const char* s = "untouched";
  e->GetString("s", &s);
  EXPECT_STREQ(s, "text");
  // A missing attribute overwrites the earlier pointer with null, so callers must check it before
  // use.
  e->GetString("missing", &s);
  EXPECT_EQ(s, nullptr);
  const char* viaProxy = (*e)["s"];
  EXPECT_STREQ(viaProxy, "text");
  const std::string owned = (*e)["s"];
  EXPECT_EQ(owned, "text");
  // A std::string cannot hold null, so here a missing attribute comes back as an empty string.
  const std::string none = (*e)["missing"];
  EXPECT_EQ(none, "");
  const math::vector2 v = e->GetVector2();
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  Element onlyX("x=\"3\"");
  const math::vector2 w = onlyX->GetVector2();
  EXPECT_EQ(w.x, 3.0f);
  EXPECT_EQ(w.y, 0.0f);
}

TEST(Attributes, SignedDecimalReader) {
  // A text without leading digits gives -1, which a caller cannot tell from a real "-1". A leading
  // zero does not mean octal.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"42abc", 42}, {"-7", -7}, {"x1", -1}, {nullptr, -1}, {"", -1}, {"05", 5}, {"0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AtoiSigned(c.text), c.expected) << (c.text ? c.text : "(null)");
}
