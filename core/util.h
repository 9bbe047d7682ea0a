// General utilities shared by the subsystems: the Shift-JIS tokenizer, case-folding comparison,
// number parsing, packed bits, folds, start-up tables, and the helpers nothing calls.
#pragma once
#include <cstdint>
#include "platform/window.h"

// Tokenizer over a Shift-JIS text; a non-null text starts a new walk. Returns a pointer to a
// static buffer valid until the next call, or null at the end. Main thread only.
const char* NextSjisToken(const char* text, const char* delimiters);
// Case-folding comparison of the sound archives' names (see its definition for the exact rule).
int CompareNoCase(const char* a, const char* b);
int32_t ParseInt(const char* text);
int IsSjisLeadByte(const char* p);
int32_t PingPong(int32_t value, int32_t n);
uint32_t CountBits(uint32_t value);
void InitMathTables();
// The program's one pseudo-random generator: the classic 15-bit sequence.
void SeedRandom(uint32_t start);
int32_t Random15();  // 0 .. 32767
int32_t RandomBelow(int32_t n);

// ---- Character helpers -------------------------------------------------------------------------
// A code-page 932 lead byte (0x81..0x9F, 0xE0..0xFC), the range the text cuts respect.
int IsCp932LeadByte(uint8_t byte);
// The longest prefix of text, at most maxBytes long, that does not split a two-byte character.
uint32_t CharBoundaryPrefix(const char* text, uint32_t maxBytes);
// Copies at most size - 1 bytes of text, never splitting a two-byte character, and terminates.
void CopyTextBounded(char* out, uint32_t size, const char* text);
// A copy of the whole text in memory of its own (freed with std::free); null for a null text or
// when no memory is left.
char* CopyText(const char* text);
int IsSjisPairAt(const char* p);

// ---- Packed bits, folds and start-up tables ----------------------------------------------------
// Field index of a row packed at bits (1, 2 or 4) per field, most significant bits first.
uint32_t GetPackedPixel(const uint8_t* row, int32_t bits, int32_t index, uint32_t mask);
int32_t SetPackedPixel(uint8_t* row, int32_t bits, int32_t index, uint32_t value);
extern int32_t gSquareTable[2048];     // (k - 1024)^2
extern uint16_t gSqrtTable[65536];     // sqrt(i) * 256, truncated

// ---- Window helpers ----------------------------------------------------------------------------
void GetWindowPosition(plat::WindowHandle window, int32_t* x, int32_t* y);
void InitTrackbar(plat::WindowHandle dialog, int32_t control, int32_t min, int32_t max, int32_t page,
                  int32_t line, int32_t tickFrequency, int32_t position);
void InitTrackbarSimple(plat::WindowHandle dialog, int32_t control, int32_t max, int32_t page,
                        int32_t position);
void ForceForegroundWindow(plat::WindowHandle window);
void MoveWindowClamped(plat::WindowHandle window, int32_t x, int32_t y);
int32_t IsWindowShown(plat::WindowHandle window);
void SetCapsWindow(plat::WindowHandle window);
int32_t GetDisplayCaps(int32_t* width, int32_t* height);  // bits per pixel
plat::WindowHandle FindVolumeControlWindow();
int32_t GetListBoxSelection(plat::WindowHandle dialog, int32_t control, int32_t** indices);
int32_t RenameMenuItem(plat::WindowHandle window, uint32_t id, const char* text);
int32_t ReplaceMenuItem(plat::WindowHandle window, uint32_t id, uint32_t newId, const char* text);
int32_t InsertMenuItemAt(plat::WindowHandle window, uint32_t position, uint32_t id, const char* text);
int32_t DeleteMenuItemById(plat::WindowHandle window, uint32_t id);
// File dialogs and the folder browser; their state is kept here.
extern char gDialogDefaultFolder[260];
extern char gDialogDefaultExt[12];
extern char gOpenFileResult[260];
extern char gSaveFileResult[260];
extern char gBrowseInitialFolder[260];
int32_t ShowOpenFileDialog(plat::WindowHandle owner, const char* filter);
int32_t ShowSaveFileDialog(plat::WindowHandle owner, const char* filter);
void SetDialogDefaultFolder(const char* path, int32_t cutAtLastSeparator);
void SetDialogDefaultExtension(const char* text);
bool BrowseForFolder(plat::WindowHandle owner, char* path /* 260 bytes, in and out */);
// Removes a folder with everything in it, never following symbolic links (a link is removed, not
// entered). 1 when the folder is gone.
int32_t RemoveFolderTree(const char* path);
// The form that works from inside the folder: only an absolute path (what a drive-rooted "C:\..."
// is elsewhere) other than "/"; the current folder is the removed folder's parent afterwards.
int32_t RemoveFolderTreeChdir(const char* path);

// ---- Text functions ----------------------------------------------------------------------------
const char* NextToken(const char* text, const char* delimiters, char* outDelimiter);
int32_t ReadUntil(char* out, uint32_t outSize, const char* text, int32_t stop);
int32_t GetFolderWithSeparator(const char* path, char* out, uint32_t outSize);
int32_t StartsWithNoCase(const char* text, const char* prefix);
int32_t ContainsNoCase(const char* text, const char* pattern);
int32_t CompareUpperCase(const char* a, const char* b);
void ToUpperCopy(char* out, uint32_t outSize, const char* text);
void ToLowerCopy(char* out, uint32_t outSize, const char* text);
const char* BlankString(int32_t n);
void SetWindowTextF(plat::WindowHandle window, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendLineToText(char* text, uint32_t textSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
struct PathRecord {
  char directory[260];  // drive and folder joined
  char fileName[260];   // name and extension joined
  char drive[3];
  char folder[256];
  char name[256];
  char ext[256];
};
void BuildPathRecord(PathRecord* record, PathRecord* out, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- Number functions --------------------------------------------------------------------------
int32_t HexToInt(const char* text);
int32_t CountDigits(int32_t value);
const char* FormatInt16(int32_t value, int32_t zeroPad, int32_t fixed);
const char* FormatInt2(int32_t value, int32_t zeroPad, int32_t fixed);
void ToFullWidthNumber(int32_t value, char* out /* 22 bytes */);
const char* DigitsToFullWidth(const char* text);
const char* IntToFullWidth(int32_t value);
const char* FullWidthToAscii(const char* text);
int32_t TimeUntil(uint32_t deadline);
float TimeFraction(uint32_t deadline, int32_t duration, int32_t invert);
int32_t ClampToLimit(int32_t limit, int32_t value);
float ClampToLimitF(float limit, float value);
int32_t ClampBetween(int32_t value, int32_t a, int32_t b);
float Max3f(float a, float b, float c);
float Min3f(float a, float b, float c);
int32_t PositiveModulo(int32_t a, int32_t b);
int32_t Log2OfPowerOfTwo(uint32_t x);
int32_t EnvelopeValue(int32_t now, int32_t start, int32_t end, int32_t length, int32_t maximum, int32_t mode);
void RgbToHsv(float* h, float* s, float* v, float r, float g, float b);
void HsvToRgb(float* r, float* g, float* b, float h, float s, float v);
float LagrangeInterpolate(float x, int32_t n, const int32_t* points /* n + 1 pairs */);
int32_t Tarai(int32_t x, int32_t y, int32_t z);

// ---- Curves (natural cubic spline, at most kSplineMaxPoints knots) ----------------------------
constexpr int32_t kSplineMaxPoints = 30;
void MakeSplineTable(const float* x, const float* y, float* z, int32_t n);
float EvalSpline(float t, const float* x, const float* y, const float* z, int32_t n);
void MakeSpline2D(float* t, const float* x, const float* y, float* zx, float* zy, int32_t n);
void MakeSpline3D(float* t, const float* x, const float* y, const float* z, float* zx, float* zy, float* zz,
                  int32_t n);
void EvalSpline2D(float u, const float* t, const float* x, const float* y, const float* zx, const float* zy,
                  int32_t n, float* outX, float* outY);
void EvalSpline3D(float u, const float* t, const float* x, const float* y, const float* z, const float* zx,
                  const float* zy, const float* zz, int32_t n, float* outX, float* outY, float* outZ);

// ---- Pixel and memory functions ----------------------------------------------------------------
void FastCopy(void* target, const void* source, uint32_t count);
int32_t FillPixels(void* target, uint32_t count, int32_t bytesPerPixel, uint32_t value);
void Fill16(void* target, uint32_t count, uint16_t value);
void Fill24(void* target, uint32_t count, uint32_t value);
void Fill32(void* target, uint32_t count, uint32_t value);

// ---- Expression evaluator: "+ - * / %" over decimal and "0x" numbers, "[...]" evaluated first --
struct ExprNode {
  int32_t kind;  // 0 number, 1 operator
  int32_t value; // the number, or the operator character
  ExprNode* next;
};
int32_t EvaluateBracketedExpression(const char* text);
int32_t EvaluateExpression(const char* text);
ExprNode* NewExprNode(int32_t kind, int32_t value);
void AppendExprNode(ExprNode** list, ExprNode* node);
void FreeExprList(ExprNode* list);
void ParseExprSum(ExprNode** list);
void ParseExprTerm(ExprNode** list);
void ParseExprPrimary(ExprNode** list);
