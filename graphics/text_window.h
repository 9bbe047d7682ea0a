// Text windows: 128 records of Shift-JIS tagged text with their layout, colours and display
// progress, drawn every frame as glyph-sheet cells; and text textures, written once with the
// bitmap fonts.
//
// A record lives from CreateTextWindow to ClearTextWindow (releasing a text texture also clears
// its record). Each frame the frame renderer calls DrawTextWindow, which lays the whole text out
// again from the start; changing the budget, the stop mark, the colours or the text shows on the
// next frame. Main thread only.
#pragma once
#include <cstdint>

struct GraphicsObject;
struct TextureSlot;

// One block of tagged text with its layout, colours and display progress (128 records).
constexpr int32_t kTextWindowCount = 128;
struct TextWindowRecord {
  uint8_t InUse;
  int8_t FontSize;
  int8_t BodyGlyphSize;    // r2: the body glyph's size in the sheet
  int8_t OutlineCellSize;  // r3: the outline cell's size; the body sits centred in it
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
  uint8_t TagOverflowShown; // the too-many-tags warning was shown for this text
};
extern TextWindowRecord gTextWindows[kTextWindowCount];

// The public operations (each checks its record number and forwards).
// Fills the record; 1, or 0 for a bad record number, a null text or a font size of 0 or less.
int32_t CreateTextWindow(int32_t slot, int32_t record, const char* text, int32_t fontSize, int32_t charsPerLine,
                         int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t bodyGlyphSize,
                         int32_t outlineCellSize, int32_t outlineOn, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                         int32_t outlineR, int32_t outlineG, int32_t outlineB, int32_t rubyOn);
// New text (null: none) and colours (a triple starting with -1 keeps its colour); 0 if not in use.
int32_t SetTextWindowText(int32_t record, const char* text, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                          int32_t outlineR, int32_t outlineG, int32_t outlineB);
// New colours (-1 keeps, as above); 0 if not in use, else 1.
int32_t SetTextWindowColors(int32_t record, int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR,
                            int32_t outlineG, int32_t outlineB);
// Frees the record's text and zeroes it; 1.
int32_t ClearTextWindow(int32_t record);
// Kept for the flat interface: does nothing, 0.
int32_t SetTextStringNoOp(int32_t slot, const char* text);

int32_t CreateTextWindowImpl(int32_t slot, int32_t record, const char* text, int32_t fontSize, int32_t charsPerLine,
                             int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t bodyGlyphSize,
                             int32_t outlineCellSize, int32_t outlineOn, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                             int32_t outlineR, int32_t outlineG, int32_t outlineB, int32_t rubyOn);
int32_t SetTextWindowTextImpl(int32_t record, const char* text, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                              int32_t outlineR, int32_t outlineG, int32_t outlineB);
int32_t SetTextWindowColorsImpl(int32_t record, int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR,
                                int32_t outlineG, int32_t outlineB);
int32_t ClearTextWindowImpl(int32_t record);

// Draws a record's text for an object of kind 9 or 11: one pass (outline or body) of every visible
// character as a glyph-sheet cell. 1 when the end (of the text, at the stop mark, or at the line
// limit) was reached or every drawn character has fully faded in, else 0.
int32_t DrawTextWindow(const GraphicsObject* object, int32_t startX, int32_t startY, int32_t charsPerLine,
                       int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t* endX, int32_t* endY,
                       int32_t fontSize, const char* text, int32_t budget, int32_t stopMark, int32_t bodyR,
                       int32_t bodyG, int32_t bodyB, int32_t fullAlpha, int32_t outlinePass, int32_t outlineR,
                       int32_t outlineG, int32_t outlineB, int32_t* endReached, int32_t rubyOn);
// Draws one glyph cell: the object's copy with the cell as its corners (offset by corner 0), the
// glyph's sheet rectangle as its source, colour 0xAARRGGBB, from sheet variant 0..3.
void DrawTextChar(GraphicsObject* copy, uint16_t code, float left, float top, float right, float bottom,
                  int32_t sourceOffset, int32_t sourceSize, uint32_t color, int32_t variant);
// Draws one quad cell of a text window with blend mode 1 (offsets from corner 0).
void DrawTextQuad(GraphicsObject* copy, float left, float top, float right, float bottom, uint32_t color);

// The last step of every text cell, DrawObjectImpl unless a test puts a recorder in front of it.
using TextCellDrawer = int32_t (*)(const GraphicsObject& cell);
extern TextCellDrawer gTextCellDrawer;

// Text textures: writes the text once into the tiles of the slot with the bitmap fonts.
void DrawTextToTexture(TextureSlot* slot, int32_t x, int32_t y, int32_t charsPerLine, int32_t lines,
                       int32_t charSpacing, int32_t lineSpacing, int32_t fontSize, const char* text, int32_t outlineOn,
                       int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR, int32_t outlineG,
                       int32_t outlineB, int32_t rubyOn);
// One pass of the texture engine at (x, y) with the colour and DrawGlyph style of the pass.
void LayoutTaggedText(TextureSlot* slot, int32_t x, int32_t y, int32_t charsPerLine, int32_t lines,
                      int32_t charSpacing, int32_t lineSpacing, int32_t fontSize, const char* text, int32_t r,
                      int32_t g, int32_t b, int32_t style, int32_t rubyOn);
// Re-renders a text texture (type 9) with new text and colours (-1 keeps); 1, or 0 for a slot of
// another type or a record not in use.
int32_t RedrawTextTexture(int32_t slot, const char* text, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                          int32_t outlineR, int32_t outlineG, int32_t outlineB);
