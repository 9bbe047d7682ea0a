// The Dear ImGui overlay: context, fonts and frames in the game window's GL context.
#include "platform/overlay_imgui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "platform/fontfind.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

constexpr float kFontSize = 16.0f;

struct OverlayState {
  bool started = false;
  bool failed = false;     // tried on this window and could not start
  bool interactive = false;
  bool fontDirty = false;
  bool fontBuilt = false;   // the atlas is made at the first frame that shows the overlay
  bool fontSearched = false;
  bool haveFontFile = false;
  std::string fontPath;
  int fontIndex = 0;
  std::set<ImWchar> extraChars;  // met in texts; added to the atlas (once each)
  ImVector<ImWchar> ranges;      // must outlive the atlas build
  // The overlay's own atlas, given to the context as a shared one (the context never frees it).
  ImFontAtlas* atlas = nullptr;
  // The atlas made ahead on a thread of its own while the window and the device are made; the
  // context is made only after it has ended (ImGui's allocator counts into the live context).
  std::thread* fontThread = nullptr;
  std::set<ImWchar> preparedChars;  // the characters the prepared atlas holds
  bool prepared = false;
};
OverlayState gOverlay;

// The atlas holds Latin-1 and the characters the menu bar and the boxes have asked for, not the
// whole Japanese range: a few dozen glyphs instead of some six thousand.
void BuildAtlas(ImFontAtlas* atlas, const std::set<ImWchar>& chars) {
  atlas->Clear();
  if (!gOverlay.fontSearched) {
    gOverlay.fontSearched = true;
    gOverlay.haveFontFile = FindJapaneseFont(&gOverlay.fontPath, &gOverlay.fontIndex);
    if (!gOverlay.haveFontFile) std::fprintf(stderr, "overlay: no Japanese font found\n");
  }
  if (gOverlay.haveFontFile) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesDefault());
    for (ImWchar c : chars) builder.AddChar(c);
    gOverlay.ranges.clear();
    builder.BuildRanges(&gOverlay.ranges);
    ImFontConfig config;
    config.FontNo = gOverlay.fontIndex;
    // One sample per pixel keeps the atlas of some six thousand glyphs small.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // The font file is mapped, not read: a CJK collection is tens of megabytes of which the
    // few glyphs of the atlas touch a small part. It is let go once the glyphs are in the atlas;
    // a rebuild maps it again.
    config.FontDataOwnedByAtlas = false;
    int fd = open(gOverlay.fontPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    void* data = MAP_FAILED;
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < (int64_t{1} << 31)) {
      data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    if (fd >= 0) close(fd);
    bool built = data != MAP_FAILED &&
                 atlas->AddFontFromMemoryTTF(data, static_cast<int>(st.st_size), kFontSize, &config,
                                             gOverlay.ranges.Data) != nullptr &&
                 atlas->Build();
    atlas->ClearInputData();
    if (data != MAP_FAILED) munmap(data, static_cast<size_t>(st.st_size));
    if (built) return;
    atlas->Clear();
    std::fprintf(stderr, "overlay: cannot load the font %s\n", gOverlay.fontPath.c_str());
    gOverlay.haveFontFile = false;
  }
  ImFontConfig config;
  config.SizePixels = kFontSize;
  atlas->AddFontDefault(&config);
  atlas->Build();
}

// The overlay's atlas, made at its first use and kept for every later context.
ImFontAtlas* OverlayAtlas() {
  if (!gOverlay.atlas) gOverlay.atlas = new ImFontAtlas();
  return gOverlay.atlas;
}

void JoinFontThread() {
  if (!gOverlay.fontThread) return;
  gOverlay.fontThread->join();
  delete gOverlay.fontThread;
  gOverlay.fontThread = nullptr;
}

void BuildFont() {
  gOverlay.fontBuilt = true;
  if (gOverlay.prepared) {
    // The prepared atlas serves when it holds every character asked for since it was started.
    gOverlay.prepared = false;
    bool covers = std::includes(gOverlay.preparedChars.begin(), gOverlay.preparedChars.end(),
                                gOverlay.extraChars.begin(), gOverlay.extraChars.end());
    if (covers) return;
  }
  BuildAtlas(ImGui::GetIO().Fonts, gOverlay.extraChars);
}

void SetStyle() {
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  // The bar is exactly SM_CYMENU high: the font plus the frame padding above and below.
  style.FramePadding = ImVec2(8.0f, (static_cast<float>(kMenuBarHeight) - kFontSize) * 0.5f);
  style.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
  style.WindowRounding = 0.0f;
  style.PopupRounding = 0.0f;
  style.FrameRounding = 2.0f;
  style.WindowPadding = ImVec2(4.0f, 4.0f);
  style.ItemSpacing = ImVec2(8.0f, 4.0f);
  style.Colors[ImGuiCol_MenuBarBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
  style.Colors[ImGuiCol_PopupBg] = ImVec4(0.98f, 0.98f, 0.98f, 1.0f);
}

bool Start() {
  if (gOverlay.started) return true;
  if (gOverlay.failed || !gWs.sdl || !gWs.gl) return false;
  IMGUI_CHECKVERSION();
  JoinFontThread();
  ImGui::CreateContext(OverlayAtlas());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the overlay is saved
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the cursor is the game's
  SetStyle();
  if (!ImGui_ImplSDL2_InitForOpenGL(gWs.sdl, gWs.gl)) {
    ImGui::DestroyContext();
    gOverlay.failed = true;
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    gOverlay.failed = true;
    return false;
  }
  gOverlay.fontDirty = false;
  gOverlay.fontBuilt = false;
  gOverlay.started = true;
  return true;
}

}  // namespace

bool OverlayReady() { return Start(); }

void OverlayPrepareFont() {
  if (gOverlay.started || gOverlay.fontThread || gOverlay.fontBuilt) return;
  ImFontAtlas* atlas = OverlayAtlas();
  gOverlay.preparedChars = gOverlay.extraChars;
  gOverlay.prepared = true;
  gOverlay.fontThread = new std::thread([atlas] { BuildAtlas(atlas, gOverlay.preparedChars); });
}

bool OverlayBeginFrame() {
  if (!Start()) return false;
  if (!gOverlay.fontBuilt) {
    // First frame: the backend makes the font texture from this atlas at its first new frame.
    BuildFont();
    gOverlay.fontDirty = false;
  } else if (gOverlay.fontDirty) {
    gOverlay.fontDirty = false;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    BuildFont();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The mouse as the window system tracked it (injected events included).
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = gWs.mouseInside ? ImVec2(static_cast<float>(gWs.mouseX), static_cast<float>(gWs.mouseY))
                                : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = 0; i < 3; ++i) {
    io.MouseDown[i] = gOverlay.interactive && (gWs.mouseDown[i] || gWs.mousePressedSinceFrame[i]);
    gWs.mousePressedSinceFrame[i] = false;
  }
  if (!gOverlay.interactive) {
    io.MouseWheel = 0.0f;
    io.MouseWheelH = 0.0f;
  }
  ImGui::NewFrame();
  return true;
}

void OverlayEndFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void OverlayShutdown() {
  JoinFontThread();
  gOverlay.prepared = false;
  if (gOverlay.started) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  gOverlay.started = false;
  gOverlay.failed = false;
  gOverlay.interactive = false;
  gOverlay.fontBuilt = false;
}

void OverlayFeedEvent(const SDL_Event& e) {
  if (!gOverlay.started) return;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
      ImGui_ImplSDL2_ProcessEvent(&e);
      break;
    default:
      break;
  }
}

void OverlaySetInteractive(bool interactive) {
  gOverlay.interactive = interactive;
  if (!gOverlay.started) return;
  // Keys held when a modal loop starts or ends are not its own.
  ImGuiIO& io = ImGui::GetIO();
  for (bool& down : io.KeysDown) down = false;
}

void OverlayRequireText(std::string_view utf8) {
  ImFont* font = gOverlay.started && gOverlay.fontBuilt && !ImGui::GetIO().Fonts->Fonts.empty()
                     ? ImGui::GetIO().Fonts->Fonts[0]
                     : nullptr;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned c = static_cast<unsigned char>(utf8[i]);
    unsigned cp = 0;
    size_t len = 1;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else {
      // Four-byte characters lie outside the font's 16-bit ranges.
      i += (c & 0xF8) == 0xF0 ? 4 : 1;
      continue;
    }
    if (i + len > utf8.size()) break;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    ImWchar wc = static_cast<ImWchar>(cp);
    if (font && font->FindGlyphNoFallback(wc)) continue;
    if (gOverlay.extraChars.insert(wc).second && gOverlay.started && gOverlay.fontBuilt) gOverlay.fontDirty = true;
  }
}

bool OverlayKeyPressed(SDL_Scancode key) {
  return gOverlay.started && ImGui::IsKeyPressed(static_cast<int>(key), false);
}

void OverlayCloseMenus() {
  if (gOverlay.started && ImGui::GetCurrentContext()->OpenPopupStack.Size > 0) {
    ImGui::ClosePopupToLevel(0, false);
  }
}

}  // namespace plat
