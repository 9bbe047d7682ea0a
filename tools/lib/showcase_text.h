// The text scene of the showcase: the message font's glyph sheets drawn by kv-glyphs' writer and a
// framed page of tagged text (colours, a larger size, ruby narrower and wider than its base,
// emphasis dots, a hanging "。", a click-wait mark) revealed by a rising budget, with outline.
#pragma once
#include <string>

namespace kvtool {

// Writes the four sheets into nativeFolder/fon (created when missing).
bool WriteTextShowcaseFiles(const std::string& nativeFolder);
// Loads the sheets (from "fon" in the current folder) and creates the page; needs the device.
bool BuildTextShowcaseScene();
// Moves the reveal on by one frame: the budget rises; at a mark the page waits, then goes on.
void AnimateTextShowcase(int frame);

// Where the page lies, in logical pixels.
constexpr int kTextShowcaseLeft = 120, kTextShowcaseTop = 420, kTextShowcaseRight = 1160, kTextShowcaseBottom = 700;

}  // namespace kvtool
