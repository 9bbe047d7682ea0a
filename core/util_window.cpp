// Window, menu and dialog helpers, the file-dialog state, and the recursive folder removal.
#include <cstring>
#include <string>
#include <vector>

#include "core/util.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/window.h"

char gDialogDefaultFolder[260];
char gDialogDefaultExt[12];
char gOpenFileResult[260];
char gSaveFileResult[260];
char gBrowseInitialFolder[260];

namespace {
plat::WindowHandle gCapsWindow = nullptr;
}

void GetWindowPosition(plat::WindowHandle window, int32_t* x, int32_t* y) {
  plat::Rect r{0, 0, 0, 0};
  plat::GetWindowRect(window, &r);
  *x = r.left;
  *y = r.top;
}

// The trackbars belong to the settings dialogs, which this system does not have yet; until they
// come the set-up has no control to talk to.
void InitTrackbar(plat::WindowHandle, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void InitTrackbarSimple(plat::WindowHandle dialog, int32_t control, int32_t max, int32_t page, int32_t position) {
  InitTrackbar(dialog, control, 0, max, page, 1, 2 * page, position);
}

void ForceForegroundWindow(plat::WindowHandle window) { plat::SetForegroundWindow(window); }

void MoveWindowClamped(plat::WindowHandle window, int32_t x, int32_t y) {
  plat::Rect client{0, 0, 0, 0};
  plat::GetClientRect(window, &client);
  const int32_t maxX = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN) - (client.right - client.left);
  const int32_t maxY = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) - (client.bottom - client.top);
  x = x > maxX ? maxX : x;
  y = y > maxY ? maxY : y;
  x = x < 0 ? 0 : x;
  y = y < 0 ? 0 : y;
  plat::SetWindowPos(window, nullptr, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOOWNERZORDER);
}

int32_t IsWindowShown(plat::WindowHandle window) { return plat::IsWindowVisible(window) ? 1 : 0; }

void SetCapsWindow(plat::WindowHandle window) { gCapsWindow = window; }

// The desktop here is always true colour.
int32_t GetDisplayCaps(int32_t* width, int32_t* height) {
  *width = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  *height = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  return 32;
}

// The Windows volume-control windows ("Play Control", "Master Volume", ...) do not exist here.
plat::WindowHandle FindVolumeControlWindow() { return nullptr; }

// List boxes belong to the dialogs, which this system does not have yet.
int32_t GetListBoxSelection(plat::WindowHandle, int32_t, int32_t** indices) {
  if (indices) *indices = nullptr;
  return 0;
}

int32_t RenameMenuItem(plat::WindowHandle window, uint32_t id, const char* text) {
  const bool ok = plat::ModifyMenu(plat::GetMenu(window), id, plat::MF_BYCOMMAND | plat::MF_STRING, id, text);
  plat::DrawMenuBar(window);
  return ok ? 1 : 0;
}

int32_t ReplaceMenuItem(plat::WindowHandle window, uint32_t id, uint32_t newId, const char* text) {
  const bool ok = plat::ModifyMenu(plat::GetMenu(window), id, plat::MF_BYCOMMAND | plat::MF_STRING, newId, text);
  plat::DrawMenuBar(window);
  return ok ? 1 : 0;
}

int32_t InsertMenuItemAt(plat::WindowHandle window, uint32_t position, uint32_t id, const char* text) {
  const bool ok = plat::InsertMenu(plat::GetMenu(window), position, plat::MF_BYPOSITION | plat::MF_STRING, id, text);
  plat::DrawMenuBar(window);
  return ok ? 1 : 0;
}

int32_t DeleteMenuItemById(plat::WindowHandle window, uint32_t id) {
  const bool ok = plat::DeleteMenu(plat::GetMenu(window), id, plat::MF_BYCOMMAND);
  plat::DrawMenuBar(window);
  return ok ? 1 : 0;
}

// The file dialogs and the folder browser come with the dialogs; until then they report a
// cancelled choice.
int32_t ShowOpenFileDialog(plat::WindowHandle, const char*) {
  gOpenFileResult[0] = 0;
  return 0;
}

int32_t ShowSaveFileDialog(plat::WindowHandle, const char*) {
  gSaveFileResult[0] = 0;
  return 0;
}

bool BrowseForFolder(plat::WindowHandle, char*) { return false; }

void SetDialogDefaultFolder(const char* path, int32_t cutAtLastSeparator) {
  CopyTextBounded(gDialogDefaultFolder, sizeof gDialogDefaultFolder, path);
  if (!cutAtLastSeparator) return;
  char* last = nullptr;
  for (char* p = gDialogDefaultFolder; *p; p += (IsCp932LeadByte(static_cast<uint8_t>(*p)) && p[1]) ? 2 : 1) {
    if (*p == '\\') last = p;
  }
  if (last) *last = 0;
}

void SetDialogDefaultExtension(const char* text) { CopyTextBounded(gDialogDefaultExt, sizeof gDialogDefaultExt, text); }

// Depth-first removal. A symbolic link is deleted as an entry of its folder and never entered, so
// nothing outside the tree is touched; folders whose names start with '.' are kept, and
// then the folder itself stays too.
int32_t RemoveFolderTree(const char* path) {
  std::vector<plat::DirEntry> entries;
  if (!plat::ListDirectory(path, &entries)) return 0;
  for (const plat::DirEntry& e : entries) {
    const std::string child = std::string(path) + "\\" + e.name;
    if (e.isLink || !e.isDirectory) {
      plat::DeleteFile(child.c_str());
    } else if (e.name[0] != '.') {
      RemoveFolderTree(child.c_str());
    }
  }
  return plat::RemoveDirectory(path) ? 1 : 0;
}

// Only an absolute path of at least two characters (a drive-rooted one on a system with drives, as
// the folder functions read it): a relative path could name anything under the current folder,
// and "/" is never removed. The walk runs from inside the folder and ends in its parent, as the
// current folder; links are deleted, never entered.
int32_t RemoveFolderTreeChdir(const char* path) {
  if (!path || path[0] != '/') return 0;
  std::string folder = path;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.size() < 2 || !plat::IsDirectory(folder.c_str()) || !plat::SetCurrentDirectory(folder.c_str())) return 0;
  std::vector<plat::DirEntry> entries;
  plat::ListDirectory(".", &entries);
  for (const plat::DirEntry& e : entries) {
    if (e.isLink || !e.isDirectory) {
      plat::DeleteFile(e.name.c_str());
    } else if (e.name[0] != '.') {
      RemoveFolderTree(e.name.c_str());
    }
  }
  plat::SetCurrentDirectory("..");
  return plat::RemoveDirectory(folder.c_str()) ? 1 : 0;
}
