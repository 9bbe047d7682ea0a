// Sprite animation playback (placeholder until sprite displays are built).
#pragma once
#include <cstdint>

// Steps every playing sprite display by one frame at the given frame rate.
void UpdateAnimations(int32_t frameRate);

// Sprite displays as the object layer uses them (placeholders: no display is ever free).
struct GraphicsObject;
// The first free display set up for the file and pattern; its number, or -1.
int32_t CreateSpriteDisplay(int32_t spriteFile, int32_t pattern, int32_t playState, int32_t hold, int32_t playsLeft,
                            int32_t option);
// Zeroes one display record; 1.
int32_t ClearSpriteDisplay(int32_t display);
// Draws the display's current part for an object of kind 1.
void DrawSpriteDisplay(int32_t display, const GraphicsObject* object);
