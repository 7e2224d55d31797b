// The waiting screen between calls: its drawing and the parts the wait loop redraws.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

constexpr int kMenuItems = 12;

struct WaitingColours {
  uint8_t normal;     // white on blue, or on black with /M
  uint8_t highlight;  // blue (or black) on light grey
};

WaitingColours ChooseWaitingColours();
// Opens the screen's windows and draws everything but the slides.
void DrawWaitingScreen(const WaitingColours& colours, int selected_item);
void DrawMenuItem(const WaitingColours& colours, int item, bool selected);
void DrawBanner(const WaitingColours& colours);
void DrawIndicators(const WaitingColours& colours);
// The state text on row 22 (21 characters wide).
void DrawState(const WaitingColours& colours, const std::string& text);
void DrawDate(const WaitingColours& colours);
void DrawTime(const WaitingColours& colours);
// Blanking sets every cell to black on black; restoring puts the colours back.
void BlankWaitingScreen();
void RestoreWaitingScreen(const WaitingColours& colours, int selected_item);
// Closes the waiting screen's windows.
void CloseWaitingScreen();

// The slide show of SLIDE.TXT.
void LoadSlides();
// Shows the first slide and returns its display time in seconds.
int ShowFirstSlide(const WaitingColours& colours);
// Shows the next slide (wrapping after the last) and returns its display time.
int ShowNextSlide(const WaitingColours& colours);

}  // namespace zun
