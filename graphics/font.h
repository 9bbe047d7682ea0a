// Bitmap font slots (placeholder until the font layer is built).
#pragma once

// Frees all eight font slots; called at quit.
void FreeAllFonts();

#include <cstdint>

struct GraphicsObject;
struct TextureSlot;

// One block of tagged text with its layout, colours and display progress (128 records).
constexpr int32_t kTextWindowCount = 128;
struct TextWindowRecord {
  uint8_t InUse;
  int8_t FontSize;
  int8_t BodyGlyphSize;
  int8_t OutlineCellSize;
  int8_t CharsPerLine;
  int8_t Lines;
  int8_t CharSpacing;
  int8_t LineSpacing;
  int8_t OutlineOn;
  int8_t RubyOn;
  char* Text;          // owned heap copy, or null
  int32_t StopMark;    // click-wait marks passed, -1 none
  int32_t Budget;      // display budget, -1 everything at once
  int32_t EndReached;  // written by the drawer
  int32_t LastResult;  // written by the frame renderer
  int32_t EndX, EndY;  // where the next character would go
  int32_t TextureSlot;
  uint8_t OutlineColor[4];  // B, G, R, A
  uint8_t BodyColor[4];     // B, G, R, A
};
extern TextWindowRecord gTextWindows[kTextWindowCount];

// Frees the record's text and zeroes it; 1.
int32_t ClearTextWindow(int32_t record);
// Draws a record's text for an object of kind 9 or 11 (placeholder: draws nothing, returns 0).
int32_t DrawTextWindow(const GraphicsObject* object, int32_t startX, int32_t startY, int32_t charsPerLine,
                       int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t* endX, int32_t* endY,
                       int32_t fontSize, const char* text, int32_t budget, int32_t stopMark, int32_t bodyR,
                       int32_t bodyG, int32_t bodyB, int32_t fullAlpha, int32_t outlinePass, int32_t outlineR,
                       int32_t outlineG, int32_t outlineB, int32_t* endReached, int32_t rubyOn);
// Writes the text once into the tiles of a text texture (placeholder: writes nothing).
void DrawTextToTexture(TextureSlot* slot, int32_t x, int32_t y, int32_t charsPerLine, int32_t lines,
                       int32_t charSpacing, int32_t lineSpacing, int32_t fontSize, const char* text, int32_t outlineOn,
                       int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR, int32_t outlineG,
                       int32_t outlineB, int32_t rubyOn);
