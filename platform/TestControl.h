// The control channel through which a test plays the real program: a test
// that starts it names an inherited socket in KES_TEST_CONTROL, and the
// program then runs frame by frame on a clock of its own (1/60 s a frame),
// takes input, frame captures and questions from that socket, and answers
// each line with one line. Without the variable nothing here does anything.
//
// Lines from the test (one word, then its values):
//   step N          run N frames; the answer "frame F" comes after frame F
//                   has been shown, and the program then waits for the next
//                   line (so it starts waiting after its first frame)
//   free            run on without waiting, as without the channel
//   move X Y | press B | release B | click B
//                   the mouse, in client pixels; B 0 left, 1 right, 2
//                   middle; a click is a press and a release that the
//                   next frame finds together
//   key VK down|up [alt]   a key, by its virtual-key code
//   focus 1|0 | minimize | restore | close   the window as a person handles it
//   grab PATH       the next frame is read back before it is shown and
//                   written to PATH: "KESF", width and height (u32 each,
//                   little-endian), then its pixels, B G R A from the top
//   window          "window TITLE|full|W H|icon W H|cursor C" (see below)
//   anything else   asked of the program's own handler (SetQueryHandler)
// Every line but "step" is answered at once, "ok" for input and capture.
//
// SIGTERM and SIGINT end the program with its normal close, as without the
// channel, also while it waits for the peer: the wait ends, and the channel
// never waits again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win32.h"

namespace testcontrol {

// Opens the channel KES_TEST_CONTROL names, when it names one: an inherited
// end of a local stream socket pair of this user. From then on the clock is
// the channel's. True when it is open; any other value (no number, a number
// out of range, a descriptor of a file, pipe or other socket) is left
// untouched, with one line on standard error, and the program runs as
// without the channel.
bool Open();
// Whether the clock is the channel's (it stays so once the peer has gone).
bool IsOpen();
// The channel's clock in milliseconds, for timeGetTime.
DWORD Milliseconds();
// Whether SIGTERM or SIGINT came since the last call, while the channel was
// open; the window layer then closes the program as on SDL's quit (SDL
// leaves the two signals to the channel).
bool TakeEndSignal();
// Whether the channel runs the frames one step at a time (it is open and
// has not been told "free", nor lost its peer): such frames are not paced
// to the display.
bool Steps();

// Answers a line that the platform does not know; the program's own
// questions (its panels, its controls). The answer is one line.
using QueryHandler = std::string (*)(const std::string& line);
void SetQueryHandler(QueryHandler handler);

// The device's part, after a frame has been shown: a frame asked for by
// "grab" is written (the GL device reads it just before it is shown), then
// the channel's wait.
void FrameShown();

// The window the channel's input goes to, and the icon that was set on it
// (width, height and a hash of its pixels), for the "window" answer.
void SetWindow(HWND window);
void NoteIcon(HWND window, int width, int height, std::uint32_t pixelHash);

}  // namespace testcontrol
