// The text-window layout through the recorder in front of DrawObjectImpl: one table of texts with
// their window, budget and stop mark, and the cells the rules give.
#include "graphics/font.h"
#include "text_fixture.h"

namespace kvtest {
namespace {

// Checks how text with tags becomes positioned, coloured and faded glyph cells. Each table row is
// converted to Shift-JIS, put into text window record 5 and drawn through object 1; the recorder
// then holds the cells, and the record holds the result and end position. Further tests cover the
// outline pass, warnings, cut-off texts, record handling, tag numbers and single quads. Record 5,
// object 1 and the recorded list are shared, so a test that draws more than once must clear the
// list before it counts cells.
struct Layout {
  const char* name;
  const char* text;  // UTF-8, converted to Shift-JIS; "\x82" style bytes pass through as they are
  int32_t charsPerLine;
  // Reveal units spent so far; -1 shows everything at once, even past a long W pause.
  int32_t budget;
  // Marks written as \k count from 0, and -1 means none. With 1, drawing ends at the second mark,
  // and the text before the first mark is already shown in full, so the budget only reveals what
  // lies between them.
  int32_t stopMark;
  // The alpha a character ends up with. At 255 the reveal counts as finished once the last
  // character has begun to fade in, but at 200 it waits for the full 16 further units: two
  // characters finish at budget 16 and 18 respectively.
  int32_t fullAlpha;
  // With 1, ruby cells are 24 wide and step by 16, or 8 for a one-byte character, centred over the
  // base and moved 3 to the left. Three characters over one 20-wide base start at 10 - 24 - 3 =
  // -17.
  int32_t rubyOn;
  // Cells in drawing order, as Describe writes them. Full-width characters advance by 20 and
  // half-width ones by 10, though both cells are 20 wide. Lines start at y 4 and step by 24; a 40
  // size on the line makes that step 44, so the next line is at 48.
  std::vector<std::string> cells;  // body pass
  // 1 once the reveal is complete, which includes stopping at the requested mark with text still
  // behind it.
  int32_t result;
  int32_t endReached;
};

// Text with raw bytes: pieces of UTF-8 converted, the rest copied.
std::string Sjis(const char* utf8) {
  std::string out;
  // Collects whole UTF-8 characters, converted together when a raw byte or the end of the text
  // comes.
  std::string run;
  for (const char* p = utf8; *p; ++p) {
    auto c = static_cast<uint8_t>(*p);
    // Only the first byte of a character is tested here, because the loop below consumes
    // continuation bytes. Without that, the 0x81 inside "あ" (E3 81 82) would pass for a raw byte.
    // Raw bytes from 0xC2 to 0xF4 can't be written this way, as they read as UTF-8 lead bytes.
    bool raw = c >= 0x80 && (c < 0xC2 || c > 0xF4);  // not a UTF-8 lead byte: a raw Shift-JIS byte
    if (raw) {
      out += plat::Utf8ToCp932(run);
      run.clear();
      out += static_cast<char>(c);
    } else {
      run += static_cast<char>(c);
      if (c >= 0xC2) {  // copy the continuation bytes too
        int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        // The test of p[1] keeps a sequence cut short by the end of the string from running past
        // the terminator.
        for (int i = 0; i < n && p[1]; ++i) run += *++p;
      }
    }
  }
  return out + plat::Utf8ToCp932(run);
}

class TextLayoutTest : public TextWindowTest {
 protected:
  // Creates record 5 (font 20, 3 lines, spacing 0, line spacing 4, cells 20) and object 1 for it,
  // then draws one frame of it the way the frame renderer does.
  void Frame(const std::string& sjis, int32_t cpl, int32_t budget, int32_t stopMark, int32_t fullAlpha, int32_t ruby,
             int32_t outline = 0, int32_t r2 = 20, int32_t r3 = 20) {
    // White body and 102030 outline let the expected strings tell the passes apart. A failed
    // assertion leaves only this helper, not the calling test.
    ASSERT_EQ(CreateTextWindow(452, 5, sjis.c_str(), 20, cpl, 3, 0, 4, r2, r3, outline, 255, 255, 255, 0x10, 0x20,
                               0x30, ruby),
              1);
    CreateTextWindowObject(1, 5, 0, 1);
    SetObjectAlpha(1, fullAlpha);
    // Budget and stop mark are set after creation because CreateTextWindow puts both back to -1.
    // These setters take the object number, while the tests read the outcome from record 5.
    SetTextWindowBudget(1, budget);
    SetTextWindowStopMark(1, stopMark);
    DrawObjectByKind(1);
  }
};

TEST_F(TextLayoutTest, CellsFromTheRules) {
  // By default a character costs one unit and fades in over 16 units from its start. At budget 16
  // with full alpha 200, the second character has had 15 of them: 200 * 15 / 16 gives 187. S0
  // raises the cost to ten, so at budget 12 the first character has 12/16 (150) and the second
  // 2/16 (25). W5 delays the next start by five: at budget 7 the second character starts at 6 and
  // has 1/16, which gives 12.
  const std::vector<Layout> rows = {
      {"C3 around a character, then restored", "あ<C3黒>い", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "黒 20,4 w20 v0 f0 a255 000000", "い 40,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"B with colons before a digit", "<B255:0:0:1>2", 4, -1, -1, 255, 1,
       {"1 0,4 w20 v0 f0 a255 FF0000", "2 10,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"C 16 leaves the colour", "<C16a>", 4, -1, -1, 255, 1, {"a 0,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"F40 grows the whole line", "あ<F40い>う\nえ", 8, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "い 20,-6 w40 v0 f1 a255 FFFFFF", "う 60,4 w20 v0 f0 a255 FFFFFF",
        "え 0,48 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"a larger size fills the line sooner", "あ<F40い>う", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "い 20,-6 w40 v0 f1 a255 FFFFFF", "う 0,48 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"the line feed right after a wrap is swallowed", "ああああ\nい\nう", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "あ 20,4 w20 v0 f0 a255 FFFFFF", "あ 40,4 w20 v0 f0 a255 FFFFFF",
        "あ 60,4 w20 v0 f0 a255 FFFFFF", "い 0,28 w20 v0 f0 a255 FFFFFF", "う 0,52 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"escapes, an unknown escape, substitutes", "\\<\\>\\\\\\^\\|\\~\\xa^`~", 8, -1, -1, 255, 1,
       {"< 0,4 w20 v0 f0 a255 FFFFFF", "> 10,4 w20 v0 f0 a255 FFFFFF", "\\ 20,4 w20 v0 f0 a255 FFFFFF",
        "^ 30,4 w20 v0 f0 a255 FFFFFF", "| 40,4 w20 v0 f0 a255 FFFFFF", "? 50,4 w20 v0 f0 a255 FFFFFF",
        "a 60,4 w20 v0 f0 a255 FFFFFF", "  70,4 w20 v0 f0 a255 FFFFFF", "' 80,4 w20 v0 f0 a255 FFFFFF",
        ", 90,4 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"a full line keeps its 。, then breaks", "ああああ。い", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "あ 20,4 w20 v0 f0 a255 FFFFFF", "あ 40,4 w20 v0 f0 a255 FFFFFF",
        "あ 60,4 w20 v0 f0 a255 FFFFFF", "。 80,4 w20 v0 f0 a255 FFFFFF", "い 0,28 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"a full-width space keeps hanging", "ああああ。　い", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "あ 20,4 w20 v0 f0 a255 FFFFFF", "あ 40,4 w20 v0 f0 a255 FFFFFF",
        "あ 60,4 w20 v0 f0 a255 FFFFFF", "。 80,4 w20 v0 f0 a255 FFFFFF", "　 100,4 w20 v0 f0 a255 FFFFFF",
        "い 0,28 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"the look-ahead passes tags and closings", "ああああ<C3>。", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "あ 20,4 w20 v0 f0 a255 FFFFFF", "あ 40,4 w20 v0 f0 a255 FFFFFF",
        "あ 60,4 w20 v0 f0 a255 FFFFFF", "。 80,4 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"the line limit", "あいうえおかきく", 2, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "い 20,4 w20 v0 f0 a255 FFFFFF", "う 0,28 w20 v0 f0 a255 FFFFFF",
        "え 20,28 w20 v0 f0 a255 FFFFFF", "お 0,52 w20 v0 f0 a255 FFFFFF", "か 20,52 w20 v0 f0 a255 FFFFFF"},
       1, 1},
      {"budget 0", "あい", 4, 0, -1, 200, 1, {}, 0, 0},
      {"budget 16: F, then 15/16 of F", "あい", 4, 16, -1, 200, 1,
       {"あ 0,4 w20 v0 f0 a200 FFFFFF", "い 20,4 w20 v0 f0 a187 FFFFFF"}, 0, 0},
      {"budget 17: not yet", "あい", 4, 17, -1, 200, 1,
       {"あ 0,4 w20 v0 f0 a200 FFFFFF", "い 20,4 w20 v0 f0 a200 FFFFFF"}, 0, 0},
      {"budget 18: cost + 16", "あい", 4, 18, -1, 200, 1,
       {"あ 0,4 w20 v0 f0 a200 FFFFFF", "い 20,4 w20 v0 f0 a200 FFFFFF"}, 1, 1},
      {"full alpha 255 ends at the last character", "あい", 4, 16, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "い 20,4 w20 v0 f0 a240 FFFFFF"}, 1, 1},
      {"stop mark 1 with two marks", "あ\\kい\\kう", 4, -1, 1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "い 20,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"stop mark 1, budget 0: the text before the mark", "あ\\kい\\kう", 4, 0, 1, 200, 1,
       {"あ 0,4 w20 v0 f0 a200 FFFFFF"}, 0, 0},
      {"S0: ten units a character", "<S0あ>い", 4, 12, -1, 200, 1,
       {"あ 0,4 w20 v0 f0 a150 FFFFFF", "い 20,4 w20 v0 f0 a25 FFFFFF"}, 0, 0},
      {"W5 pauses before the next character", "あ<W5>い", 4, 7, -1, 200, 1,
       {"あ 0,4 w20 v0 f0 a87 FFFFFF", "い 20,4 w20 v0 f0 a12 FFFFFF"}, 0, 0},
      {"a long pause with budget -1 returns at once", "<W2000000000>あ>", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"a long pause stops a budget", "<W2000000000>あ>", 4, 100, -1, 200, 1, {}, 0, 0},
      {"ruby narrower than its base", "<R漢字|か>", 4, -1, -1, 255, 1,
       {"漢 0,4 w20 v0 f0 a255 FFFFFF", "字 20,4 w20 v0 f0 a255 FFFFFF", "か 9,-9 w24 v2 f1 a255 FFFFFF"}, 1, 1},
      {"ruby wider than its base", "<R字|かんじ>", 4, -1, -1, 255, 1,
       {"字 0,4 w20 v0 f0 a255 FFFFFF", "か -17,-9 w24 v2 f1 a255 FFFFFF", "ん -1,-9 w24 v2 f1 a255 FFFFFF",
        "じ 15,-9 w24 v2 f1 a255 FFFFFF"},
       1, 1},
      {"ruby off", "<R字|かんじ>あ", 4, -1, -1, 255, 0,
       {"字 0,4 w20 v0 f0 a255 FFFFFF", "あ 20,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
      {"a one-byte katakana ruby", "<R字|\xB1>", 4, -1, -1, 255, 1,
       {"字 0,4 w20 v0 f0 a255 FFFFFF", "ｱ 3,-9 w24 v2 f1 a255 FFFFFF"}, 1, 1},
      {"emphasis dots over full-width characters", "<Aあa>", 4, -1, -1, 255, 1,
       {"あ 0,4 w20 v0 f0 a255 FFFFFF", "・ 5,-9 w24 v2 f1 a255 FFFFFF", "a 20,4 w20 v0 f0 a255 FFFFFF"}, 1, 1},
  };
  for (const Layout& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorder only appends, so cells of the previous row would otherwise be compared too.
    RecordedCells().clear();
    Frame(Sjis(row.text), row.charsPerLine, row.budget, row.stopMark, row.fullAlpha, row.rubyOn);
    EXPECT_EQ(Cells(), row.cells);
    EXPECT_EQ(gTextWindows[5].LastResult, row.result);
    EXPECT_EQ(gTextWindows[5].EndReached, row.endReached);
    for (const TextCell& c : RecordedCells()) {
      EXPECT_EQ(c.blend, 1);
      EXPECT_EQ(c.add, 0xFF000000u);
    }
  }
}

TEST_F(TextLayoutTest, OutlinePassFirstThenTheCentredBody) {
  // Body cells of 32 inside outline cells of 40 leave (40 - 32) / 2 = 4 on each side, which moves
  // the body from 0,4 to 4,8.
  Frame(Sjis("あ"), 4, -1, -1, 255, 1, 1, 32, 40);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"あ 0,4 w40 v1 f0 a255 102030", "あ 4,8 w32 v0 f1 a255 FFFFFF"}));
  const TextCell& body = RecordedCells()[1];
  const int32_t g = MapSjisToGlyph(0x82A0, 1);
  // Describe rounds the source corner down to its sheet cell and so hides the inset of 4; it is
  // checked here from the glyph number, with 80 cells of 40 pixels to a row.
  EXPECT_EQ(body.srcLeft, static_cast<float>(g % 80 * 40 + 4));
  EXPECT_EQ(body.srcTop, static_cast<float>(g / 80 * 40 + 4));
  EXPECT_EQ(body.srcW, 32.0f);
  EXPECT_EQ(RecordedCells()[0].srcW, 40.0f);
}

TEST_F(TextLayoutTest, EndPositionAfterAWrapAndWithoutOne) {
  // Four characters of 20 fill the line exactly. The wrap takes effect only when another character
  // follows, so the end stays at 80 on the first line.
  Frame(Sjis("ああああ"), 4, -1, -1, 255, 1);
  EXPECT_EQ(gTextWindows[5].EndX, 80) << "behind the last character, not at the start of the next line";
  EXPECT_EQ(gTextWindows[5].EndY, 4);
  Frame(Sjis("ああ\nい"), 4, -1, -1, 255, 1);
  EXPECT_EQ(gTextWindows[5].EndX, 20);
  EXPECT_EQ(gTextWindows[5].EndY, 28);
  Frame(Sjis("ああ\n"), 4, -1, -1, 255, 1);
  EXPECT_EQ(gTextWindows[5].EndX, 40) << "a line feed at the end";
  EXPECT_EQ(gTextWindows[5].EndY, 4);
}

TEST_F(TextLayoutTest, WarningsOnceAndTheLineLimit) {
  std::string nested;
  // Sixteen opening tags are one more than the limit of 15. The last is refused, so the sixteenth
  // closing tag has no partner and brings the second message.
  for (int i = 0; i < 16; ++i) nested += "<A";
  nested += "a";
  for (int i = 0; i < 16; ++i) nested += ">";
  for (int frame = 0; frame < 10; ++frame) {
    if (frame == 0) {
      Frame(nested, 4, -1, -1, 255, 1);
    } else {
      // Redraws the same record without setting its text again, so a warning repeated per frame
      // would show up as extra boxes.
      DrawObjectByKind(1);
    }
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"タグを開き過ぎです。ＭＡＸ １５",
                                               "閉じタグ( > )の数が、開いた数より多くなっています"}));
  plat::ClearShownMessageBoxes();
  // A new text brings back the warning about too many open tags, but not the one about closing
  // tags.
  SetTextWindowText(5, nested.c_str(), -1, 0, 0, -1, 0, 0);
  DrawObjectByKind(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"タグを開き過ぎです。ＭＡＸ １５"}) << "again for a new text";
  plat::ClearShownMessageBoxes();
  // Eight characters at two per line need four lines, one more than the three Frame allows.
  Frame(Sjis("あいうえおかきく"), 2, -1, -1, 255, 1);
  DrawObjectByKind(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"行数が多すぎます"});
}

TEST_F(TextLayoutTest, TruncatedTextsDropTheirLastCharacter) {
  // Each text in a buffer of its own exact size, so a read past the terminator shows under ASan.
  const std::vector<std::pair<std::string, size_t>> texts = {
      {"a\x82", 1}, {"a\x80", 1},   {"a\xA0", 1},       {"a\xDE", 1},         {"a\\", 1},
      {"a<", 1},    {"a<R", 1},     {"<R\x88\x9F|\x82>", 1}, {"<R\x88\x9F|\x82", 1}, {"<R\x88\x9F|", 1},
      {"<B1:2", 0}, {"a\x81", 1},
  };
  for (const auto& [text, cells] : texts) {
    SCOPED_TRACE(text);
    RecordedCells().clear();
    std::vector<char> exact(text.begin(), text.end());
    exact.push_back('\0');
    ASSERT_EQ(CreateTextWindow(452, 5, exact.data(), 20, 4, 3, 0, 4, 20, 20, 0, 255, 255, 255, 0, 0, 0, 1), 1);
    GraphicsObject o{};
    o.Kind = kObjTextWindow;
    o.TextWindow = 5;
    o.Texture = 452;
    int32_t ex = 0, ey = 0, reached = 0;
    // The buffer is passed straight to the drawing function, so the layout reads these bytes and
    // not the text held by record 5.
    DrawTextWindow(&o, 0, 4, 4, 3, 0, 4, &ex, &ey, 20, exact.data(), -1, -1, 255, 255, 255, 255, 0, 0, 0, 0, &reached,
                   1);
    EXPECT_EQ(RecordedCells().size(), cells);
  }
}

TEST_F(TextLayoutTest, RecordsAreCheckedAndCopied) {
  EXPECT_EQ(CreateTextWindow(0, 128, "a", 20, 4, 3, 0, 4, 20, 20, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(CreateTextWindow(0, -1, "a", 20, 4, 3, 0, 4, 20, 20, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(CreateTextWindow(0, 5, "a", 0, 4, 3, 0, 4, 20, 20, 0, 0, 0, 0, 0, 0, 0, 0), 0) << "font size 0";
  EXPECT_EQ(gTextWindows[5].InUse, 0);
  ASSERT_EQ(CreateTextWindow(0, 5, nullptr, 20, 4, 3, 0, 4, 20, 20, 0, 1, 2, 3, 4, 5, 6, 0), 1);
  EXPECT_EQ(gTextWindows[5].Text, nullptr);
  std::string big(10000, 'a');
  ASSERT_EQ(CreateTextWindow(0, 5, big.c_str(), 20, 4, 3, 0, 4, 20, 20, 0, 1, 2, 3, 4, 5, 6, 0), 1);
  EXPECT_EQ(std::string(gTextWindows[5].Text), big) << "copied whole";
  // Colours are given as red, green, blue but stored as blue, green, red, alpha: 1, 2, 3 puts 3 at
  // index 0 and 1 at index 2.
  EXPECT_EQ(gTextWindows[5].BodyColor[0], 3);
  EXPECT_EQ(gTextWindows[5].BodyColor[3], 255);
  EXPECT_EQ(gTextWindows[5].StopMark, -1);
  EXPECT_EQ(gTextWindows[5].Budget, -1);
  EXPECT_EQ(SetTextWindowColors(5, -1, 0, 0, 7, 8, 9), 1);
  EXPECT_EQ(gTextWindows[5].BodyColor[2], 1) << "-1 keeps";
  EXPECT_EQ(gTextWindows[5].OutlineColor[0], 9);
  gTextWindows[5].Budget = 30;
  // Replacing the text also resets the budget from 30 to -1, so a reveal has to be started again
  // afterwards.
  EXPECT_EQ(SetTextWindowText(5, "b", -1, 0, 0, -1, 0, 0), 1);
  EXPECT_STREQ(gTextWindows[5].Text, "b");
  EXPECT_EQ(gTextWindows[5].Budget, -1);
  EXPECT_EQ(SetTextWindowText(5, nullptr, -1, 0, 0, -1, 0, 0), 1);
  EXPECT_EQ(gTextWindows[5].Text, nullptr);
  EXPECT_EQ(ClearTextWindow(5), 1);
  EXPECT_EQ(SetTextWindowText(5, "c", -1, 0, 0, -1, 0, 0), 0) << "not in use";
  EXPECT_EQ(SetTextWindowColors(5, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(SetTextStringNoOp(0, "x"), 0);
}

TEST(TextEngineTest, TimerAndTagNumbers) {
  // The timer keeps its state between calls, so the order matters. -1 resets it, ten units of
  // input make one step, and -2 returns the remainder: 6 + 6 = 12 gives one step and leaves 2.
  EXPECT_EQ(AdvanceCharTimer(-1), 0);
  EXPECT_EQ(AdvanceCharTimer(6), 0);
  EXPECT_EQ(AdvanceCharTimer(6), 1);
  EXPECT_EQ(AdvanceCharTimer(-2), 2);
  EXPECT_EQ(AdvanceCharTimer(100), 10);
  EXPECT_EQ(AdvanceCharTimer(-1), 0);
  EXPECT_EQ(AdvanceCharTimer(-2), 0);
  struct Case {
    const char* text;
    int32_t maxDigits, digits, value;
    const char* rest;
  };
  // A limit of 0 digits means no limit. One colon after a number is consumed, but without digits
  // the pointer stays where it is and the value is 0. Eleven nines are all read and the value is
  // held at INT32_MAX.
  const Case cases[] = {{"255:0", 0, 3, 255, "0"}, {"1234", 3, 3, 123, "4"},      {"x", 0, 0, 0, "x"},
                        {":5", 0, 0, 0, ":5"},     {"99999999999>", 0, 11, INT32_MAX, ">"}};
  for (const Case& c : cases) {
    const char* p = c.text;
    // Starts at -1 so that the expected 0 proves the value was written even when no digit was
    // found.
    int32_t v = -1;
    EXPECT_EQ(ParseTagNumber(&p, c.maxDigits, &v), c.digits) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_STREQ(p, c.rest) << c.text;
  }
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(TextLayoutTest, TextQuadAndTheEmptyEntries) {
  GraphicsObject o{};
  o.Kind = kObjTextWindow;
  o.Texture = 452;
  o.CornerX[0] = 10, o.CornerY[0] = 20;
  // The four numbers are left, top, right and bottom offsets from the object's first corner, not a
  // size: right is 10 + 5 = 15 and bottom is 20 + 8 = 28.
  DrawTextQuad(&o, 1, 2, 5, 8, 0x80FF0000u);
  ASSERT_EQ(RecordedCells().size(), 1u);
  const TextCell& c = RecordedCells()[0];
  EXPECT_EQ(c.x0, 11.0f);
  EXPECT_EQ(c.y0, 22.0f);
  EXPECT_EQ(c.x1, 15.0f);
  EXPECT_EQ(c.y1, 28.0f);
  EXPECT_EQ(c.color, 0x80FF0000u);
  EXPECT_EQ(c.blend, 1);
  FontEntryEmpty();
  EXPECT_EQ(FontEntryNoOp(), 1);
  ReleaseFonts();
  EXPECT_EQ(gFontSlots[0].Size, 0);
}

}  // namespace
}  // namespace kvtest
