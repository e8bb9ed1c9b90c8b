// The blinking caret of an edit box. The edit box lays its text out as the
// characters before the cursor, those after it and then the caret character,
// so the caret is the last glyph; this effect moves it to the cursor and
// hides it in the second half of every second.
#pragma once

#include "render/text/TextEffect.h"

class TextEdit : public TextEffect {
 public:
  // The edit box sets the cursor right after making the effect.
  explicit TextEdit(SpriteText* text);
  ~TextEdit() override;

  void Apply() override;
  // The number of characters before the cursor; the caret moves at once.
  void SetCursor(int index);
  int GetCursor() const { return cursor_; }
  // Centres the caret on the left edge of the glyph at the cursor, or on
  // the right edge of the last character when the cursor stands after it.
  void PlaceCaret();

 private:
  int cursor_ = 0;
};
