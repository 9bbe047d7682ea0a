// The global-variable table: loading "Global.vrb" with the developer overrides, and its release.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/report.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "script/globals.h"
#include "script/vm_private.h"

GlobalVar gGlobalVars[kGlobalVarMax];
int32_t gGlobalVarCount = 0;
int32_t gGlobalDebugFlag = 0;

namespace {

constexpr const char* kVrbDelims = ",\n\r";

// The declaration file's tokens: runs of text between any number of delimiter bytes.
class VrbTokens {
 public:
  // The declaration file is cut with every CP932 lead byte: a text such as "\xFA\x81" is one
  // character, and the comma after it still separates.
  VrbTokens(const char* data, size_t size) : text_(data), len_(SjisTextLength(data, size, true)) {}
  bool Next(std::string* token) {
    while (pos_ < len_ && std::strchr(kVrbDelims, text_[pos_])) ++pos_;
    if (pos_ >= len_) return false;
    size_t end = SjisRunEnd(text_, len_, pos_, kVrbDelims, true);
    token->assign(text_ + pos_, end - pos_);
    pos_ = end;
    return true;
  }

 private:
  const char* text_;
  size_t len_;
  size_t pos_ = 0;
};

// A decimal integer as the runtime's conversion reads it; out-of-range values saturate.
int32_t DecimalInt(const std::string& token) {
  errno = 0;
  long long v = std::strtoll(token.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(v);
}

void StoreDeclaredValue(GlobalVar* var, const std::string& token) {
  switch (var->type) {
    case kGlobalU8:
    case kGlobalI16:
    case kGlobalI32:
      StoreGlobalInt(var, DecimalInt(token));
      break;
    case kGlobalFloat:
      var->valueFloat = std::strtof(token.c_str(), nullptr);
      break;
    case kGlobalString:
      std::free(var->valueStr);
      var->valueStr = DupString(token[0] == '0' ? "" : token.c_str());
      break;
    default:
      break;  // another type: the value is read and ignored
  }
}

void ClearRecord(GlobalVar* var) {
  std::free(var->name);
  std::free(var->valueStr);
  std::memset(var, 0, sizeof(*var));
}

}  // namespace

int32_t ReadGlobalDeclarations(const char* data, size_t size, const char* path) {
  VrbTokens tokens(data, size);
  std::string type, name, value;
  int32_t k = 0;
  while (tokens.Next(&type)) {
    if (k >= kGlobalVarMax) {
      WarningBox(nullptr, SJIS("[%s] グローバル変数が多過ぎます[%d]"), path, kGlobalVarMax);
      break;
    }
    GlobalVar* var = &gGlobalVars[k];
    var->type = static_cast<uint8_t>(DecimalInt(type));
    if (!tokens.Next(&name)) {
      ClearRecord(var);
      break;
    }
    var->name = DupString(name.c_str());
    if (!tokens.Next(&value)) {
      // A name without its value is not a variable; its record must not keep the name.
      ClearRecord(var);
      break;
    }
    StoreDeclaredValue(var, value);
    ++k;
  }
  return k;
}

void StoreGlobalInt(GlobalVar* var, int32_t value) {
  switch (var->type) {
    case kGlobalU8: var->value8 = static_cast<uint8_t>(value); break;
    case kGlobalI16: var->value16 = static_cast<int16_t>(static_cast<uint16_t>(value)); break;
    case kGlobalI32: var->value32 = value; break;
    case kGlobalFloat: var->valueFloat = static_cast<float>(value); break;
    default: break;
  }
}

void VKS_ReleaseGlobal(int32_t unload) {
  if (unload) gGlobalDebugModule = nullptr;
  for (GlobalVar& var : gGlobalVars) ClearRecord(&var);
  FreeGlobalFlagTable();
}

int32_t VKS_LoadGlobal(const char* file, const char* folder, int32_t folderLen, int32_t initArg,
                       int32_t skipDebug) {
  (void)folderLen;
  (void)initArg;  // only the developer module would receive it
  VKS_ReleaseGlobal(1);
  const char* fileName = file ? file : "Global.vrb";
  if (!folder) folder = "";
  uint8_t* data = nullptr;
  uint32_t size = LoadFile(folder, fileName, &data);
  if (size == 0 || !data) {
    char path[kScriptDirSize + 64];
    std::snprintf(path, sizeof(path), "%s\\%s", folder, fileName);
    WarningBox(nullptr, SJIS("[%s] ファイルが開けません"), path);
    return -1;
  }
  gGlobalVarCount = ReadGlobalDeclarations(reinterpret_cast<const char*>(data), size, fileName);
  FreeFileBuffer(data);
  gGlobalDebugFlag = 0;
  if (!skipDebug && ResourceFileExists(folder, "GlobalDebug.dat")) {
    uint8_t* debug = nullptr;
    uint32_t debugSize = LoadFile(folder, "GlobalDebug.dat", &debug);
    if (debugSize && debug) {
      gGlobalDebugFlag = ApplyGlobalDebugData(debug, debugSize, "GlobalDebug.dat");
      FreeFileBuffer(debug);
    }
  }
  // The developer module would be loaded here and given the table, the system variables and the
  // flag names of "script\GFLAG.dat"; this system never loads a library by name, so it stays
  // absent, as on a machine without it.
  return gGlobalVarCount;
}
