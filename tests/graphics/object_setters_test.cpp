// The object records and the flat interface: creators, the colour rule, geometry setters, checks
// of bad numbers, and release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/api.h"

namespace {

// Calls the flat object interface and reads the global object, texture and text window records
// directly; nothing is drawn. SetUp writes texture slot 5 by hand as a 320 x 64 texture, from
// which the creators take their default size and source. The records are shared by all tests, so
// objects are released before and after each one, and TearDown also puts slot 5 and the global
// colour back.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllObjects();
    std::memset(&gTextureSlots[5], 0, sizeof gTextureSlots[5]);
    gTextureSlots[5].InUse = 1;
    gTextureSlots[5].TextureWidth = 320;
    gTextureSlots[5].TextureHeight = 64;
  }
  void TearDown() override {
    ReleaseAllObjects();
    std::memset(&gTextureSlots[5], 0, sizeof gTextureSlots[5]);
    SetGlobalColor(128, 128, 128, 2);
  }
};

// Every case creates object 1 again on top of the one before, so a creator that left a field of
// the earlier kind in place would be caught too.
TEST_F(ObjectTest, CreatorsSetKindCornersSourceAndDefaults) {
  struct Case {
    const char* name;
    void (*create)();
    int8_t kind;
    uint8_t vertices;
    int16_t texture;
    float w, h, sourceRight, sourceBottom;
    int32_t blend;
  };
  // Objects without a texture take their size from the screen object size instead of a texture
  // slot.
  const float sw = static_cast<float>(gScreenObjectSize.width), sh = static_cast<float>(gScreenObjectSize.height);
  // The Texture field also tells plain shapes apart: -1 for a shape or grid, -3 for a filled
  // ellipse and -4 for a ring. Strings and numbers start with corners only 32 wide, while their
  // source is the whole texture.
  const Case cases[] = {
      {"texture", [] { CreateTextureObject(1, 5, 100, 1); }, 0, 4, 5, 320, 64, 320, 64, 1},
      {"frame", [] { CreateFrameObject(1, 5, 100, 1); }, 6, 4, 5, 320, 64, 320, 64, 1},
      {"text texture", [] { CreateTextTextureObject(1, 5, 100, 1); }, 9, 4, 5, 320, 64, 320, 64, 1},
      {"shape", [] { CreateShapeObject(1, 3, 100, 1); }, 0, 3, -1, sw, sh, 0, 0, 1},
      {"disc", [] { CreateEllipseObject(1, 24, 1, 100, 1); }, 0, 24, -3, sw, sh, 0, 0, 1},
      {"ring", [] { CreateEllipseObject(1, 24, 0, 100, 1); }, 0, 24, -4, sw, sh, 0, 0, 1},
      {"grid", [] { CreateGridObject(1, 16, 100, 1); }, 3, 2, -1, sw, sh, 0, 0, 0},
      {"string", [] { CreateStringObject(1, 5, 100, 1, "AB"); }, 7, 4, 5, 32, 64, 320, 64, 1},
      {"number", [] { CreateNumberObject(1, 5, 100, 1, 42, 3, 2); }, 8, 4, 5, 32, 64, 320, 64, 1},
  };
  for (const Case& c : cases) {
    c.create();
    const GraphicsObject& o = gObjects[1];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(o.InUse, 1);
    EXPECT_EQ(o.Visible, 1);
    EXPECT_EQ(o.Priority, 100);
    EXPECT_EQ(o.LayerMask, 1u);
    EXPECT_EQ(o.Kind, c.kind);
    EXPECT_EQ(o.VertexCount, c.vertices);
    EXPECT_EQ(o.Texture, c.texture);
    EXPECT_EQ(o.TargetTexture, -1);
    EXPECT_EQ(o.SecondTexture, -1);
    EXPECT_EQ(o.BlendMode, c.blend);
    EXPECT_FLOAT_EQ(o.CornerX[3], c.w);
    EXPECT_FLOAT_EQ(o.CornerY[3], c.h);
    EXPECT_FLOAT_EQ(o.CornerX[1], c.w);
    EXPECT_FLOAT_EQ(o.CornerY[2], c.h);
    EXPECT_FLOAT_EQ(o.SourceRight, c.sourceRight);
    EXPECT_FLOAT_EQ(o.SourceBottom, c.sourceBottom);
    EXPECT_FLOAT_EQ(o.ScaleX, 1.0f);
    EXPECT_FLOAT_EQ(o.Rhw[2], 1.0f);
    EXPECT_EQ(o.MultiplyColor[3], 0xFFFFFFFFu);
    EXPECT_EQ(o.AddColor[0], 0xFF000000u);
  }
  // These three read what the last case of the table left in object 1, so the number case has to
  // stay last.
  EXPECT_EQ(gObjects[1].NumberValue, 42);
  EXPECT_EQ(gObjects[1].DigitCount, 3);
  EXPECT_EQ(gObjects[1].DigitSpacing, 2);
  CreateGridObject(2, 16, 0, 1);
  // A grid keeps its second argument, 16, in FilterMode.
  EXPECT_EQ(gObjects[2].FilterMode, 16);
  CreateStringObject(3, 5, 0, 1, "AB");
  ASSERT_NE(gObjects[3].Text, nullptr);
  EXPECT_STREQ(gObjects[3].Text, "AB");
}

// This creator sets no default colours or scales, unlike those in the table above; a caller gets
// zeros there and not white and 1.
TEST_F(ObjectTest, Kind4AndSpriteObjectsLeaveOtherFieldsZero) {
  CreateKind4Object(4, 5, 99, 77, 10, 0);
  EXPECT_EQ(gObjects[4].Kind, 4);
  EXPECT_EQ(gObjects[4].NumberValue, 77);
  EXPECT_EQ(gObjects[4].MultiplyColor[0], 0u);
  EXPECT_FLOAT_EQ(gObjects[4].ScaleX, 0.0f);
  // No sprite display can be had: the object is released again and the call reports 0.
  EXPECT_EQ(CreateSpriteObject(4, 0, 0, 1, 10, 1, 0, 0, 0), 0);
  EXPECT_EQ(gObjects[4].InUse, 0);
}

// On a textured object 128 means unchanged. Up to 128 the multiply colour is twice the value, with
// 256 held at 255; above it the multiply part stays full and the add colour takes twice the
// excess: 64 gives 128, and 255 gives 255 plus 254. An untextured shape takes the values as they
// are and adds nothing.
TEST_F(ObjectTest, ColourRuleOnTexturedObjectsAndShapes) {
  CreateTextureObject(1, 5, 0, 1);
  SetObjectColor(1, 255, 128, 128, 128);
  EXPECT_EQ(gObjects[1].MultiplyColor[2], 0xFFFFFFFFu);
  EXPECT_EQ(gObjects[1].AddColor[2], 0xFF000000u);
  SetObjectColor(1, 255, 0, 64, 255);
  EXPECT_EQ(gObjects[1].MultiplyColor[0], 0xFF0080FFu);  // red 0, green 128, blue 255
  EXPECT_EQ(gObjects[1].AddColor[0], 0xFF0000FEu);       // blue 254
  // Alpha 300 is held at 255 and blue -4 at 0. Red 127 doubles to 0xFE. Green 200 is full in the
  // multiply colour and adds (200 - 128) x 2 = 144, or 0x90.
  SetObjectCornerColor(1, 3, 300, 127, 200, -4);
  EXPECT_EQ(gObjects[1].MultiplyColor[3], 0xFFFEFF00u);
  EXPECT_EQ(gObjects[1].AddColor[3], 0xFF009000u);
  EXPECT_EQ(gObjects[1].MultiplyColor[0], 0xFF0080FFu) << "other corners untouched";

  CreateShapeObject(2, 4, 0, 1);
  SetObjectColor(2, 255, 0, 64, 255);
  EXPECT_EQ(gObjects[2].MultiplyColor[1], 0xFF0040FFu);
  EXPECT_EQ(gObjects[2].AddColor[1], 0xFF000000u);
}

// Both calls set the colour of all corners but no alpha, so corner 1 keeps its 40 (0x28) beside
// the 255 of corner 0. The tone follows the same doubling rule as above: 255, 128, 64 gives FF,
// FF, 80 and adds FE to red.
TEST_F(ObjectTest, BrightnessAndToneKeepEachCornersAlpha) {
  CreateTextureObject(1, 5, 0, 1);
  SetObjectCornerColor(1, 1, 40, 128, 128, 128);
  SetObjectBrightness(1, 0);
  EXPECT_EQ(gObjects[1].MultiplyColor[0], 0xFF000000u);
  EXPECT_EQ(gObjects[1].MultiplyColor[1], 0x28000000u);
  SetObjectTone(1, 255, 128, 64);
  EXPECT_EQ(gObjects[1].MultiplyColor[1], 0x28FFFF80u);
  EXPECT_EQ(gObjects[1].AddColor[1], 0xFFFE0000u);
}

TEST_F(ObjectTest, AlphaRgbAndAddColourClamp) {
  CreateTextureObject(1, 5, 0, 1);
  SetObjectAlpha(1, 300);
  EXPECT_EQ(gObjects[1].MultiplyColor[0] >> 24, 255u);
  SetObjectAlpha(1, -5);
  EXPECT_EQ(gObjects[1].MultiplyColor[3], 0x00FFFFFFu);
  SetObjectRGB(1, 300, -1, 7);
  // The values go in directly, without the doubling: 7 stays 7 although the object has a texture.
  // The alpha of 0 from the call before is kept.
  EXPECT_EQ(gObjects[1].MultiplyColor[2], 0x00FF0007u);
  SetObjectAddColor(1, 1, 2, 999);
  EXPECT_EQ(gObjects[1].AddColor[1], 0xFF0102FFu);
  SetGlobalColor(-3, 300, 12, 5);
  EXPECT_EQ(gGlobalColor[0].red, 0);
  EXPECT_EQ(gGlobalColor[0].green, 255);
  EXPECT_EQ(gGlobalColor[0].blue, 12);
  // The three colours are clamped, while the mode is stored as passed.
  EXPECT_EQ(gGlobalColor[0].mode, 5);
}

// The arguments are position, source position and size, so the far corner is 10 + 50 and 20 + 60,
// and the source ends at 40 + 60 = 100. Moving the source keeps its size: 1 + 50 = 51 and 2 + 60 =
// 62. Resizing keeps the position: 10 + 5 = 15.
TEST_F(ObjectTest, GeometrySetters) {
  CreateTextureObject(1, 5, 0, 1);
  SetObjectRect(1, 10, 20, 30, 40, 50, 60);
  EXPECT_FLOAT_EQ(gObjects[1].CornerX[3], 60);
  EXPECT_FLOAT_EQ(gObjects[1].CornerY[3], 80);
  EXPECT_FLOAT_EQ(gObjects[1].SourceLeft, 30);
  EXPECT_FLOAT_EQ(gObjects[1].SourceBottom, 100);
  MoveObjectSource(1, 1, 2);
  EXPECT_FLOAT_EQ(gObjects[1].SourceRight, 51);
  EXPECT_FLOAT_EQ(gObjects[1].SourceBottom, 62);
  ResizeObject(1, 5, 6);
  EXPECT_FLOAT_EQ(gObjects[1].CornerX[1], 15);
  EXPECT_FLOAT_EQ(gObjects[1].CornerY[3], 26);

  SetObjectSourceCorners(1, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(gObjects[1].SourceMode, 1);
  ResizeObjectAndSource(1, 10, 20);
  // With free source corners, entry 1 takes both the width and the height: 1 + 10 and 2 + 20.
  EXPECT_FLOAT_EQ(gObjects[1].FreeU[1], 11);
  EXPECT_FLOAT_EQ(gObjects[1].FreeV[1], 22);
  SetObjectSourceRect(1, 0, 0, 8, 8);
  // Setting a plain rectangle switches the object back from the free corners.
  EXPECT_EQ(gObjects[1].SourceMode, 0);

  // A rotated quad keeps its shape when moved.
  RotateObject(1, 100, 100, 50, 30, 30);
  // The corners are remembered because moving puts corner 0 on the target and must carry the other
  // three along by the same step. Building them anew from a width and height would straighten the
  // quad.
  float before[4][2];
  for (int i = 0; i < 4; ++i) before[i][0] = gObjects[1].CornerX[i], before[i][1] = gObjects[1].CornerY[i];
  MoveObject(1, 0, 0);
  EXPECT_FLOAT_EQ(gObjects[1].CornerX[0], 0);
  EXPECT_FLOAT_EQ(gObjects[1].CornerY[0], 0);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(gObjects[1].CornerX[i] - gObjects[1].CornerX[0], before[i][0] - before[0][0], 1e-4);
    EXPECT_NEAR(gObjects[1].CornerY[i] - gObjects[1].CornerY[0], before[i][1] - before[0][1], 1e-4);
  }
}

// The centre is (100, 50), with radii 20 and 10. Corners 1 and 2 are neighbours of corner 0 and
// corner 3 is opposite, hence the angle order 0, 90, 270, 180. Since y grows downwards, 90 degrees
// gives 50 + 10 = 60.
TEST_F(ObjectTest, RotateObjectPlacesCornersOnTheEllipse) {
  CreateTextureObject(1, 5, 0, 1);
  RotateObject(1, 100, 50, 20, 10, 0);
  const float want[4][2] = {{120, 50}, {100, 60}, {100, 40}, {80, 50}};  // 0, 90, 270, 180 degrees
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(gObjects[1].CornerX[i], want[i][0], 1e-3) << i;
    EXPECT_NEAR(gObjects[1].CornerY[i], want[i][1], 1e-3) << i;
  }
}

// Each call has one number just outside its range, such as corner 4, colour group 8 or shader 16.
// The record is compared as a whole afterwards, so a write to any field is noticed.
TEST_F(ObjectTest, BadNumbersAreRefused) {
  CreateTextureObject(1, 5, 0, 1);
  GraphicsObject before = gObjects[1];
  EXPECT_EQ(CreateTextureObject(kObjectCount, 5, 0, 1), 0);
  EXPECT_EQ(CreateTextureObject(-1, 5, 0, 1), 0);
  EXPECT_EQ(CreateTextureObject(1, 4096, 0, 1), 0);
  SetObjectAlpha(kObjectCount, 3);
  SetObjectCorner(1, 4, 9, 9, 1);
  SetObjectCornerColor(1, -1, 0, 0, 0, 0);
  SetObjectColorGroup(1, 8);
  SetObjectColorGroup2(1, -1);
  SetObjectShader(1, 1.0f, 16);
  SetObjectShaderConstants(1, -1, 0, 1, 2, 3, 4);
  EXPECT_EQ(std::memcmp(&before, &gObjects[1], sizeof before), 0);
  // A valid but empty shader slot does nothing either.
  SetObjectShader(1, 1.0f, 15);
  EXPECT_EQ(gObjects[1].ShaderOn, 0);
  // Group 7 is the highest one accepted, next to the 8 refused above.
  SetObjectColorGroup(1, 7);
  EXPECT_EQ(gObjects[1].ColorGroup, 7);
}

// Changing the caller's array after the call must not reach the object, so callers may reuse their
// buffer. Releasing the object sets its text to null, and a later set on the released object
// stores nothing.
TEST_F(ObjectTest, StringsAreOwnedCopies) {
  char text[] = "HELLO";
  CreateStringObject(1, 5, 0, 1, text);
  text[0] = 'J';
  EXPECT_STREQ(gObjects[1].Text, "HELLO");
  SetObjectString(1, "BYE");
  EXPECT_STREQ(gObjects[1].Text, "BYE");
  ReleaseObject(1);
  EXPECT_EQ(gObjects[1].Text, nullptr);
  SetObjectString(1, "X");  // not in use: nothing
  EXPECT_EQ(gObjects[1].Text, nullptr);
}

// The calls take an object number and work on the text window record behind it. That record is
// filled by hand here, so no real text window is needed.
TEST_F(ObjectTest, TextWindowAccessorsReadTheObjectsRecord) {
  std::memset(&gTextWindows[3], 0, sizeof gTextWindows[3]);
  gTextWindows[3].InUse = 1;
  gTextWindows[3].CharsPerLine = 20;
  gTextWindows[3].Lines = 3;
  gTextWindows[3].TextureSlot = 5;
  gTextWindows[3].EndReached = 1;
  gTextWindows[3].LastResult = 7;
  gTextWindows[3].EndX = 11;
  gTextWindows[3].EndY = 12;
  CreateTextWindowObject(1, 3, 0, 1);
  EXPECT_EQ(gObjects[1].Kind, 11);
  EXPECT_EQ(gObjects[1].Texture, 5);
  // Corner 3 takes its 20 and 3 from the characters per line and the lines of the otherwise zeroed
  // record.
  EXPECT_FLOAT_EQ(gObjects[1].CornerX[3], 20);
  EXPECT_FLOAT_EQ(gObjects[1].CornerY[3], 3);
  EXPECT_EQ(SetTextWindowStopMark(1, 2), 1);
  EXPECT_EQ(gTextWindows[3].StopMark, 2);
  // The new budget is stored, but the value returned is the record's last result, 7.
  EXPECT_EQ(SetTextWindowBudget(1, 40), 7);
  EXPECT_EQ(gTextWindows[3].Budget, 40);
  int32_t x = 0, y = 0;
  // Either output pointer may be null when the caller wants one coordinate only.
  EXPECT_EQ(GetTextWindowEndPosition(1, &x, nullptr), 1);
  EXPECT_EQ(GetTextWindowEndPosition(1, nullptr, &y), 1);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 12);
  // A kind-9 object reads the record of its texture slot.
  gTextureSlots[5].Record = 3;
  // This object reaches window record 3 through texture slot 5 and its Record field, not through a
  // window number given at creation.
  CreateTextTextureObject(2, 5, 0, 1);
  EXPECT_EQ(SetTextWindowBudget(2, 5), 7);
  EXPECT_EQ(gTextWindows[3].Budget, 5);
  // Neither SetUp nor TearDown touches the text windows, so the record is emptied here.
  std::memset(&gTextWindows[3], 0, sizeof gTextWindows[3]);
}

}  // namespace
