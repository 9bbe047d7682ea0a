// Drawing a sprite display: the part of its current step, cell by cell through the object drawer,
// with the blend kinds, mirror flags and the cross-fade into the next part.
#include "core/report.h"
#include "graphics/anime.h"
#include "graphics/draw.h"
#include "graphics/object.h"
#include "platform/text.h"

namespace {

// Draws a sprite display by going from its record to its file, its pattern and the part shown by
// the current step, then passing on that part's cells one at a time. A cell becomes a changed copy
// of the caller's object, which itself stays as it was. DrawSpriteDisplay must run its checks
// first, because the part and cell functions index the global tables without repeating them. When
// the display's option is set, the next part is faded in over the current one.
int32_t BlendForKind(uint16_t kind, int32_t alphaHint) {
  switch (kind) {
    // Kind 0 is the one kind that looks at the hint: -2 gives blend mode 1, other values give 0.
    case 0: return alphaHint == -2 ? 1 : 0;
    case 1: return 3;
    case 3: return 9;
    case 5: return 6;
    case 11: return 1;
    default: return 0;
  }
}

const SpriteFile* FileOf(int32_t display) { return &gSpriteFiles[gSpriteDisplays[display].file]; }

// The part a step shows, when the step is a show step naming a part of the file.
const SpritePart* ShownPart(const SpriteFile& f, const SpritePattern& p, int32_t step) {
  // An index equal to stepCount is valid: the file reader stores stepCount + 1 steps, the last
  // being the end step.
  if (step < 0 || step > p.stepCount) return nullptr;
  const SpriteStep& s = p.steps[step];
  if (s.opcode != kStepShow || s.argument >= f.partCount) return nullptr;
  return &f.parts[s.argument];
}

// One cell as an object copy; false when its texture is missing (nothing is drawn then).
bool CellObject(const SpriteCell& cell, const SpritePart& part, const SpriteFile& f, const GraphicsObject& source,
                GraphicsObject* o) {
  if (cell.texture >= f.textureCount || f.textures[cell.texture] < 0) return false;
  *o = source;
  o->InUse = 1;
  o->Visible = 1;
  o->VertexCount = 4;
  o->ShaderOn = 0;
  o->SecondTexture = -1;  // the object's render target stays: an in-scene sprite draws into it
  o->Texture = f.textures[cell.texture];
  o->Text = nullptr;
  // A blend mode already set on the source object wins; the part's kind counts only when that mode
  // is 0.
  if (source.BlendMode == 0) o->BlendMode = BlendForKind(part.blendKind, cell.alphaHint);
  // XOR lets two flips cancel: with 0x10 in both cell and part and no bits in the source, no
  // mirror bit is added.
  const uint32_t flip = cell.mirror ^ part.mirror ^ source.MirrorBits;
  o->MirrorBits = source.MirrorBits | ((flip & 0x10) ? 1u : 0u) | ((flip & 0x20) ? 2u : 0u);
  // Only corner 0 of the source places the cell; the size comes from the cell. With corner 0 at x
  // 100, destX -20 and width 64, the cell spans 80 to 144.
  const float x0 = source.CornerX[0] + cell.destX, y0 = source.CornerY[0] + cell.destY;
  const float x1 = x0 + cell.width, y2 = y0 + cell.height;
  o->CornerX[0] = x0, o->CornerX[1] = x1, o->CornerX[2] = x0, o->CornerX[3] = x1;
  o->CornerY[0] = y0, o->CornerY[1] = y0, o->CornerY[2] = y2, o->CornerY[3] = y2;
  for (float& rhw : o->Rhw) rhw = 1.0f;
  o->SourceMode = 0;
  o->SourceLeft = cell.sourceX;
  o->SourceRight = static_cast<float>(cell.sourceX + cell.width);
  o->SourceTop = cell.sourceY;
  o->SourceBottom = static_cast<float>(cell.sourceY + cell.height);
  return true;
}

}  // namespace

void DrawSpriteDisplay(int32_t display, const GraphicsObject* object) {
  if (display < 0 || display >= kSpriteDisplayCount || !gSpriteDisplays[display].inUse) {
    DebugLog(SJIS("AnimeControlに登録されていません[%d]\n"), display);
    return;
  }
  const SpriteDisplay& d = gSpriteDisplays[display];
  if (d.file >= kSpriteFileCount || !gSpriteFiles[d.file].inUse) {
    DebugLog(SJIS("AnimeStructに登録されていません[%d]\n"), d.file);
    return;
  }
  const SpriteFile& f = *FileOf(display);
  // A stopped display is still drawn while hold is set, so its last shown part stays on screen.
  if ((d.playState == 0 && d.hold == 0) || f.partCount == 0 || f.patternCount == 0) return;
  if (d.pattern < 0 || d.pattern >= f.patternCount || !f.patterns[d.pattern].steps) return;
  const SpritePart* part = ShownPart(f, f.patterns[d.pattern], d.step);
  if (part) DrawSpritePart(*part, display, object);
}

void DrawSpritePart(const SpritePart& part, int32_t display, const GraphicsObject* object) {
  if ((part.flags & 0xFF) == 0) return;
  int32_t* clip = gSpriteDisplays[display].clip;
  clip[0] = 0, clip[1] = 0, clip[2] = 1280, clip[3] = 720;
  for (int32_t c = 0; c < part.cellCount; ++c) DrawSpriteCell(part.cells[c], part, display, object);
}

void DrawSpriteCell(const SpriteCell& cell, const SpritePart& part, int32_t display, const GraphicsObject* object) {
  if (!cell.draw || !object) return;
  const SpriteDisplay& d = gSpriteDisplays[display];
  const SpriteFile& f = *FileOf(display);
  GraphicsObject o;
  if (CellObject(cell, part, f, *object, &o)) DrawObjectImpl(o);
  if (!d.option) return;
  const SpritePattern& p = f.patterns[d.pattern];
  if (d.step < 0 || d.step > p.stepCount || p.steps[d.step].opcode != kStepShow) return;
  const SpritePart* next = ShownPart(f, p, d.nextStep);
  if (!next || next->cellCount == 0) return;
  // The copy is rebuilt from the source object, so nothing set for the current cell carries over
  // into the fade.
  if (!CellObject(next->cells[0], *next, f, *object, &o)) return;
  const uint16_t duration = p.steps[d.step].duration;
  const int32_t tick = d.tick > duration ? duration : d.tick;
  // The fade grows with the tick: at tick 3 of 10 the alpha is 765 / 10 = 76, at tick 10 it is
  // 255. A zero duration would divide by zero, so it counts as fully faded in.
  const uint32_t alpha = duration == 0 ? 255u : static_cast<uint32_t>(tick * 255 / duration);
  o.BlendMode = 1;
  for (uint32_t& c : o.MultiplyColor) c = (c & 0x00FFFFFFu) | alpha << 24;
  DrawObjectImpl(o);
}
