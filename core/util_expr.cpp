// A small integer expression evaluator: + - * / % over decimal and "0x" numbers, brackets first.
#include <cstdio>
#include <cstring>

#include "core/util.h"

namespace {

// Evaluates an expression in two stages: recursive descent turns the text into a list in postfix
// order, then a stack machine runs that list. The parse functions share the text and position held
// in the two globals, so EvaluateExpression must set both before parsing starts. Brackets are
// unknown to the parser; EvaluateBracketedExpression substitutes their values into the text first.
constexpr int kStackSize = 32;
const char* gExprText = "";
size_t gExprPos = 0;

// Sums and products are taken unsigned, so they wrap at 32 bits where signed overflow would be
// undefined.
int32_t Apply(char op, int32_t a, int32_t b) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case '+': return static_cast<int32_t>(ua + ub);
    case '-': return static_cast<int32_t>(ua - ub);
    case '*': return static_cast<int32_t>(ua * ub);
    // Division and remainder by zero give 0; the one overflowing quotient wraps.
    case '/': return b == 0 ? 0 : (b == -1 ? static_cast<int32_t>(0u - ua) : a / b);
    case '%': return (b == 0 || b == -1) ? 0 : a % b;
    default: return 0;
  }
}

}  // namespace

ExprNode* NewExprNode(int32_t kind, int32_t value) { return new ExprNode{kind, value, nullptr}; }

void AppendExprNode(ExprNode** list, ExprNode* node) {
  while (*list) list = &(*list)->next;
  *list = node;
}

void FreeExprList(ExprNode* list) {
  while (list) {
    ExprNode* next = list->next;
    delete list;
    list = next;
  }
}

// Leading minus signs cancel in pairs, so "5--2" is 7; a substituted negative bracket value relies
// on this. Text without a digit here yields 0.
void ParseExprPrimary(ExprNode** list) {
  bool negative = false;
  while (gExprText[gExprPos] == '-') {
    negative = !negative;
    ++gExprPos;
  }
  uint32_t value = 0;
  if (gExprText[gExprPos] == '0' && (gExprText[gExprPos + 1] == 'x' || gExprText[gExprPos + 1] == 'X')) {
    gExprPos += 2;
    char digits[16] = {};
    size_t n = 0;
    // strchr also matches the terminating zero, hence the second test.
    while (std::strchr("0123456789abcdefABCDEF", gExprText[gExprPos]) && gExprText[gExprPos] != 0) {
      if (n < sizeof digits - 1) digits[n++] = gExprText[gExprPos];
      ++gExprPos;
    }
    value = static_cast<uint32_t>(HexToInt(digits));
  } else {
    while (gExprText[gExprPos] >= '0' && gExprText[gExprPos] <= '9') {
      value = value * 10u + static_cast<uint32_t>(gExprText[gExprPos++] - '0');
    }
  }
  AppendExprNode(list, NewExprNode(0, static_cast<int32_t>(negative ? 0u - value : value)));
}

// The operator node follows both operands: "2+3*4" becomes 2 3 4 * +. Looping keeps equal
// precedence left to right, so "8/4/2" is 1.
void ParseExprTerm(ExprNode** list) {
  ParseExprPrimary(list);
  for (char op = gExprText[gExprPos]; op == '*' || op == '/' || op == '%'; op = gExprText[gExprPos]) {
    ++gExprPos;
    ParseExprPrimary(list);
    AppendExprNode(list, NewExprNode(1, op));
  }
}

void ParseExprSum(ExprNode** list) {
  ParseExprTerm(list);
  for (char op = gExprText[gExprPos]; op == '+' || op == '-'; op = gExprText[gExprPos]) {
    ++gExprPos;
    ParseExprTerm(list);
    AppendExprNode(list, NewExprNode(1, op));
  }
}

// Parsing stops at the first character that fits nowhere, a space included, and the rest is
// ignored: "2 +3" gives 2.
int32_t EvaluateExpression(const char* text) {
  gExprText = text ? text : "";
  gExprPos = 0;
  ExprNode* list = nullptr;
  ParseExprSum(&list);
  int32_t stack[kStackSize];
  int top = 0;
  for (const ExprNode* node = list; node; node = node->next) {
    if (node->kind == 0) {
      if (top < kStackSize) stack[top++] = node->value;
      continue;
    }
    const int32_t b = top > 0 ? stack[--top] : 0;
    const int32_t a = top > 0 ? stack[--top] : 0;
    stack[top++] = Apply(static_cast<char>(node->value), a, b);
  }
  FreeExprList(list);
  gExprText = "";
  return top > 0 ? stack[top - 1] : 0;
}

// Innermost brackets first, each replaced by its value, at any depth; an unclosed '[' runs to the
// end of the text.
int32_t EvaluateBracketedExpression(const char* text) {
  char buffer[256];
  CopyTextBounded(buffer, sizeof buffer, text ? text : "");
  for (;;) {
    // No '[' follows the last one, so the first ']' after it is its partner. "2*[3+[4-1]]" becomes
    // "2*[3+3]", then "2*6". Each pass removes one '[', which ends the loop.
    char* open = std::strrchr(buffer, '[');
    if (!open) break;
    char* close = std::strchr(open, ']');
    char inner[256];
    const size_t innerLen = close ? static_cast<size_t>(close - open - 1) : std::strlen(open + 1);
    std::memcpy(inner, open + 1, innerLen);
    inner[innerLen] = 0;
    const int32_t value = EvaluateExpression(inner);
    char rebuilt[256];
    *open = 0;
    const int n = std::snprintf(rebuilt, sizeof rebuilt, "%s%d%s", buffer, value, close ? close + 1 : "");
    if (n >= static_cast<int>(sizeof rebuilt)) rebuilt[CharBoundaryPrefix(rebuilt, sizeof rebuilt - 1)] = 0;
    std::memcpy(buffer, rebuilt, sizeof buffer);
  }
  return EvaluateExpression(buffer);
}
