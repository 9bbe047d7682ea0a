// Texture slots: 1024 numbered pictures, each a grid of square tiles, loaded from image files,
// made as render targets, captured or copied, and rebuilt after a device loss.
//
// Slots 0 to 511 are numbered by the screens and stage roles; 512 to 1023 are handed out to the
// textures of sprite files. A slot remembers where its picture came from (file, folder, tone curves,
// options) so that RestoreTextures can make it again on a new device. Every public operation checks
// its slot number (a bad one is logged and does nothing). Main thread only.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

constexpr int32_t kTextureSlotCount = 1024;
constexpr int32_t kSpriteTextureBase = 512;

// Load flags: the low byte is the option kind.
constexpr uint32_t kLoadKindMask = 0xFF;
constexpr uint32_t kLoadMirrorMask = 0x100;  // masks mirrored horizontally
constexpr uint32_t kLoadInvertRows = 0x200;  // the file's row order inverted
constexpr uint32_t kLoadNegative = 0x400;    // fit loads: the picture's bytes inverted
constexpr uint32_t kLoadNoDither = 0x800;
// Option kinds: 0 opaque, 1 alpha (4-bit alpha on 16-bit desktops), 2 alpha (1-bit alpha on 16-bit
// desktops), 3 mask, 4 palette entry 0 transparent; other values behave as 2.
constexpr uint8_t kKindOpaque = 0, kKindAlpha4 = 1, kKindAlpha1 = 2, kKindMask = 3, kKindKeyed = 4;

// TileState: how the tiles come back after a device loss.
constexpr int16_t kTilesFromData = 0;        // rebuilt by loading again
constexpr int16_t kTilesRenderTarget = 1;    // a render-target texture that exists
constexpr int16_t kTilesTargetPending = 2;   // made as a render target on first use
// Type
constexpr uint8_t kSlotImage = 0, kSlotMovie = 2, kSlotText = 9;
// Which loader filled the slot (kept so that the rebuild reads the file the same way).
constexpr uint8_t kLoaderImage = 0, kLoaderBbm = 1;

struct TextureSlot {
  uint8_t InUse;
  uint8_t Kind;  // the option kind; 1 blank render targets; 2 captures, copies and movie textures
  uint8_t Fit;   // 1: one single texture, no tiling
  uint8_t Half;  // 1: loaded at half resolution
  char FileName[32];
  char ToneCurve[16];
  char ToneCurve2[16];
  char Folder[19];
  int32_t Level;                  // colour level applied at load (256 full colour)
  int16_t TextureWidth;           // the whole grid in texels (twice the real size at half)
  int16_t TextureHeight;
  int16_t TileWidth;
  int16_t TileHeight;
  int16_t TileColumns;
  int16_t TileRows;
  int16_t TileState;
  uint32_t Format;                // plat::GpuFormat of the tiles; A8 marks a mask kept in memory
  plat::GpuTexture** Tiles;       // TileColumns x TileRows references, row by row (heap)
  uint8_t* KeptPixels;            // masks: one 8-bit value per image pixel, row by row (heap)
  uint8_t Type;                   // kSlotImage, kSlotMovie, kSlotText
  int16_t Record;                 // the text-window record (type 9) or the movie record (type 2)
  int16_t ImageWidth;
  int16_t ImageHeight;
  // What the rebuild needs beyond the above: the whole load flags, the loader and the tile size.
  uint32_t LoadFlags;
  uint8_t Loader;
  int16_t MaxTile;
};

extern TextureSlot gTextureSlots[kTextureSlotCount];
// The loaders' dither flag, combined into every image-load filter unless the flags carry 0x800.
extern uint32_t gImageLoadDither;

// Loads an image file (TGA, or BMP for any other extension) into the slot. folder null or empty:
// the graphics folder. maxTile: the largest tile side (the game passes 256). 1 on success, else 0.
int32_t LoadImageTexture(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                         const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder,
                         int32_t maxTile, int32_t fit);
// The same with the shadow step: the image darkened by shadowTone through the mask texture
// shadowMaskSlot (-1 none), standing on the bottom edge of the screen at shadowX.
int32_t LoadImageTextureEx(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                           const char* toneCurve, const char* toneCurve2, int32_t level, int32_t shadowX,
                           int32_t ignored, int32_t shadowMaskSlot, const char* shadowTone, const char* folder,
                           int32_t maxTile, int32_t fit);
// Loads a pre-tiled "bbm" sprite image (8-bit tiles).
int32_t LoadBbmTexture(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                       const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder);
// Releases tiles and kept pixels (a text texture also clears its text-window record, a movie texture
// its movie record) and zeroes the slot; 1.
int32_t FreeTexture(int32_t slot);
// Full render mode only (else 0): an empty A8R8G8B8 render target made on the first draw into it.
int32_t CreateBlankTexture(int32_t slot, int32_t width, int32_t height);
int32_t CreateMovieTexture(int32_t slot, const char* movieFile);
int32_t CaptureBackBuffer(int32_t slot);
int32_t CaptureBackBufferScaled(int32_t slot, int32_t width, int32_t height);
int32_t CopyTextureRect(int32_t slot, int32_t sourceSlot, int32_t width, int32_t height, int32_t sourceWidth,
                        int32_t sourceHeight);
int32_t DuplicateTexture(int32_t slot, int32_t sourceSlot);
// A 128 x 128 X8R8G8B8 texture from 128 x 128 32-bit pixels (the save thumbnail).
int32_t CreateTextureFromBuffer(const uint8_t* pixels, int32_t slot);
// The first tile of a render-target slot copied into pixels (image height rows of image width
// 32-bit pixels); 1, or 0 when the slot has never been drawn into.
int32_t ReadBackTexture(int32_t slot, uint8_t* pixels);
int32_t GetTextureSize(int32_t slot, int32_t* width, int32_t* height);
int32_t GetTextureImageSize(int32_t slot, int32_t* width, int32_t* height);
TextureSlot* GetTextureSlot(int32_t slot);  // null for a bad number
int32_t TextureHookNoOp(int32_t slot);

int32_t LoadImageTextureImpl(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                             const char* toneCurve, const char* toneCurve2, int32_t level, int32_t shadowX,
                             int32_t shadowMaskSlot, const char* shadowTone, const char* folder, int32_t maxTile,
                             int32_t fit);
int32_t LoadBbmTextureImpl(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                           const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder);
int32_t FreeTextureImpl(int32_t slot);
int32_t CreateBlankTextureImpl(int32_t slot, int32_t width, int32_t height);
int32_t CreateMovieTextureImpl(int32_t slot, const char* movieFile);
int32_t CaptureBackBufferImpl(int32_t slot);
int32_t CaptureBackBufferScaledImpl(int32_t slot, int32_t width, int32_t height);
int32_t CopyTextureRectImpl(int32_t slot, int32_t sourceSlot, int32_t width, int32_t height, int32_t sourceWidth,
                            int32_t sourceHeight);
int32_t DuplicateTextureImpl(int32_t slot, int32_t sourceSlot);
int32_t CreateTextureFromBufferImpl(const uint8_t* pixels, int32_t slot);
int32_t ReadBackTextureImpl(int32_t slot, uint8_t* pixels);

// Internal to the graphics layer.
int32_t CheckTextureSize(int32_t width, int32_t height);  // -1: no size given (passes)
void ReleaseAllTextureTiles();  // before a device is released
void RestoreTextures();         // after the device was created again
// Makes a text texture (type 9) for a text-window record and draws the text into it.
int32_t CreateTextTexture(int32_t slot, const char* text, int32_t fontSize, int32_t charsPerLine, int32_t lines,
                          int32_t charSpacing, int32_t lineSpacing, int32_t outline, int32_t bodyR, int32_t bodyG,
                          int32_t bodyB, int32_t outlineR, int32_t outlineG, int32_t outlineB, int32_t layout,
                          int32_t reuse);
