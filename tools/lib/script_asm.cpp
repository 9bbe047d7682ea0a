// The script assembler: parses the readable text form, lays out the entry table and code, resolves
// labels and writes the ".bnr" words little-endian and the comma-ended ".txt" fields.
#include "script_asm.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "lib/le_bytes.h"
#include "lib/native_files.h"
#include "platform/text.h"

namespace {

// Returned by ScriptAsmHelp. It is not derived from the tables below, so a new statement or
// operator has to be described here by hand.
const char kHelp[] =
    "Script assembler: text form in, NAME.bnr and NAME.txt out.\n"
    "\n"
    "One statement per line; '#' or ';' starts a comment. Numbers are decimal or 0x hex, may be\n"
    "negative; an operand that is a name is a label (optionally label+N or label-N, in bytes).\n"
    "Labels and addresses are byte offsets from the start of the .bnr file.\n"
    "\n"
    "Directives\n"
    "  .header N            the header word behind \"VSCR\" (default 0)\n"
    "  .entry N LABEL       entry number N starts at LABEL (in the order written)\n"
    "  .string \"text\"       appends a field to the string table (its index is its position)\n"
    "  .fnc \"FILE.fnc\"      learns the function names of a definition file (in the output folder)\n"
    "  .word N|LABEL ...    raw code words\n"
    "  NAME:                defines a label at the current address\n"
    "Strings are UTF-8 in the source and written as Shift-JIS (CP932); escapes \\n \\r \\t \\\\\n"
    "\\\" and \\xHH (a raw byte). A field cannot hold a comma.\n"
    "\n"
    "Pushes (opcodes 1, 2, 3, 5)\n"
    "  gref N               push global reference N\n"
    "  lref N               push local reference N (0-25 integer arrays, 26-51 float arrays)\n"
    "  sref N               push string-table reference N\n"
    "  str \"text\"           adds the text to the string table (once) and pushes its reference\n"
    "  int N                push immediate integer (type 3)\n"
    "  float X              push immediate float (type 4)\n"
    "  defarg               push the default-argument marker (type 5, value -1)\n"
    "  imm TYPE N           push immediate with any type word (4 takes a float operand)\n"
    "Calls and operators (opcodes 4, 6)\n"
    "  call ID|NAME         call function ID, or a function named in a .fnc read before\n"
    "  op NAME|N            operator: = += -= *= /= %= &= |= == < > <= >= && || != + - * / % & |\n"
    "                       neg not ++ -- [] discard, or by word: assign addset subset mulset\n"
    "                       divset modset andset orset eq lt gt le ge land lor ne add sub mul div\n"
    "                       mod and or subscript; or a raw sub-code number\n"
    "Control (opcode 0)\n"
    "  nop  end  else  case  default  break  continue  iftest  fortest  whiletest  switchtest\n"
    "  if FALSE END         elseif FALSE       for END T0 T1 T2      while END\n"
    "  switch END V:LABEL ... default:LABEL     (cases in order; 'default' is 0x80000000)\n"
    "  goto LABEL           ctl N              (a raw control sub-code, no operands)\n"
    "  opcode N             a raw opcode word\n";

// One 32-bit word of output. A number is final once parsed; a label keeps its name and addend
// until Resolve fills in value. The line is stored because the source has been read to its end
// when an undefined label is found.
struct Operand {
  uint32_t value = 0;
  std::string label;  // resolved in the second pass when not empty
  int64_t addend = 0;
  int line = 0;
};

// State of one assembly. Each element of words becomes exactly 4 bytes, so the count of words
// gives the current address while labels are still open. Label offsets exclude the head and entry
// table, whose size is unknown until the last ".entry" has been read.
struct Assembler {
  std::vector<Operand> words;
  std::vector<std::pair<uint32_t, Operand>> entries;
  std::map<std::string, uint32_t> labels;  // offset from the code start
  std::vector<std::string> strings;
  uint32_t header = 0;
  std::string error;
  int line = 0;
  std::string baseDir;                        // where ".fnc" files named by the source are read
  std::map<std::string, uint32_t> functions;  // function name (Shift-JIS) -> id

  // A later call replaces the message, so a caller may turn the count error from Need into its own
  // usage text. AssembleScript takes a non-empty error as failure, so a function that returns
  // false must have come through here.
  bool Fail(const std::string& message) {
    error = "line " + std::to_string(line) + ": " + message;
    return false;
  }
  // For words known at once: the label stays empty and Resolve leaves the value as it is.
  void Emit(uint32_t w) {
    Operand o;
    o.value = w;
    words.push_back(o);
  }
};

// Symbols and words are two spellings of one sub-code: "+=" and "addset" both give 1. Codes 28 and
// 29 have no name here and can be written only as numbers.
const std::map<std::string, uint32_t>& OperatorNames() {
  static const std::map<std::string, uint32_t> names = {
      {"=", 0},     {"+=", 1},     {"-=", 2},     {"*=", 3},      {"/=", 4},      {"%=", 5},
      {"&=", 6},    {"|=", 7},     {"==", 8},     {"<", 9},       {">", 10},      {"<=", 11},
      {">=", 12},   {"&&", 13},    {"||", 14},    {"!=", 15},     {"+", 16},      {"-", 17},
      {"*", 18},    {"/", 19},     {"%", 20},     {"&", 21},      {"|", 22},      {"neg", 23},
      {"not", 24},  {"++", 25},    {"--", 26},    {"[]", 27},     {"discard", 30}, {"assign", 0},
      {"addset", 1}, {"subset", 2}, {"mulset", 3}, {"divset", 4},  {"modset", 5},  {"andset", 6},
      {"orset", 7}, {"eq", 8},     {"lt", 9},     {"gt", 10},     {"le", 11},     {"ge", 12},
      {"land", 13}, {"lor", 14},   {"ne", 15},    {"add", 16},    {"sub", 17},    {"mul", 18},
      {"div", 19},  {"mod", 20},   {"and", 21},   {"or", 22},     {"inc", 25},    {"dec", 26},
      {"subscript", 27},
  };
  return names;
}

// Control sub-codes without operands.
const std::map<std::string, uint32_t>& PlainControls() {
  // The numbers left out up to 16 (2, 3, 5, 6, 7 and 12) take operands and are handled in
  // Statement.
  static const std::map<std::string, uint32_t> names = {
      {"nop", 0},   {"end", 1},       {"else", 4},    {"case", 8},    {"default", 9},
      {"break", 10}, {"continue", 11}, {"iftest", 13}, {"fortest", 14}, {"whiletest", 15},
      {"switchtest", 16},
  };
  return names;
}

// Base 0 lets the prefix choose: 0x10 is 16, but a leading zero means octal, so 010 is 8. The
// output is written only on success.
bool ParseNumber(const std::string& t, int64_t* v) {
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(t.c_str(), &end, 0);
  if (*end != '\0' || errno) {
    // Reached by bad text, which fails again here, and by values too large for a signed 64-bit
    // number, which wrap: 0xFFFFFFFFFFFFFFFF becomes -1.
    unsigned long long u = std::strtoull(t.c_str(), &end, 0);
    if (*end != '\0') return false;
    n = static_cast<long long>(u);
  }
  *v = n;
  return true;
}

// A digit cannot come first, so a name is never mistaken for a number. Signs and colons are
// excluded because they part a label from its offset or from what follows it.
bool IsLabelName(const std::string& t) {
  if (t.empty() || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_' || t[0] == '.')) return false;
  for (char c : t) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  }
  return true;
}

bool ParseOperand(Assembler* a, const std::string& t, Operand* o) {
  o->line = a->line;
  int64_t v = 0;
  if (ParseNumber(t, &v)) {
    // Keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF.
    o->value = static_cast<uint32_t>(v);
    return true;
  }
  // The search starts at the second character, so a leading sign does not split the text. "loop-4"
  // becomes the name "loop" with addend -4.
  size_t sign = t.find_first_of("+-", 1);
  std::string name = sign == std::string::npos ? t : t.substr(0, sign);
  if (!IsLabelName(name)) return a->Fail("bad operand '" + t + "'");
  o->label = name;
  if (sign != std::string::npos) {
    int64_t add = 0;
    if (!ParseNumber(t.substr(sign + 1), &add)) return a->Fail("bad label offset in '" + t + "'");
    o->addend = t[sign] == '-' ? -add : add;
  }
  return true;
}

// Learns the function names of a ".fnc" file (first id, then one 120-byte record per id followed
// by its argument defaults, each ended by a comma).
bool ReadFunctionNames(Assembler* a, const std::string& file) {
  std::string path = file;
  if (!a->baseDir.empty() && !file.empty() && file[0] != '/') path = a->baseDir + "/" + file;
  std::string bytes;
  if (!kvtool::ReadTextFile(path, &bytes)) return a->Fail("cannot read " + path);
  if (bytes.size() < 4) return a->Fail(path + " is too short");
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // Put together byte by byte, so the result does not depend on the host's byte order.
  const uint32_t first = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  constexpr size_t kRecord = 120;
  size_t at = 4;
  // The id counts records, including those without a usable name: with a first id of 100 the third
  // record is 102. Fewer than 120 bytes left over at the end are ignored.
  for (uint32_t id = first; at + kRecord <= bytes.size(); ++id) {
    const char* name = bytes.data() + at;
    // The name field may be full without a closing zero; the length is then 32 and the record is
    // passed over below.
    const size_t length = strnlen(name, 32);
    const uint8_t argc = p[at + 32];
    at += kRecord;
    // The default texts vary in length, so the next record can be found only by stepping over one
    // comma for each argument.
    for (uint8_t k = 0; k < argc; ++k) {
      const size_t comma = bytes.find(',', at);
      if (comma == std::string::npos) return a->Fail(path + ": a default text is not ended");
      at = comma + 1;
    }
    // Names stay in the file's own bytes. A name met again, here or in a later file, takes the
    // newer id.
    if (length > 0 && length < 32) a->functions[std::string(name, length)] = id;
  }
  return true;
}

// Like Emit it adds exactly one word, but that word may still wait for its label. Addresses after
// it are therefore right either way.
bool EmitOperand(Assembler* a, const std::string& t) {
  Operand o;
  if (!ParseOperand(a, t, &o)) return false;
  a->words.push_back(o);
  return true;
}

// Splits a line into tokens; a double-quoted text is one token (kept with its quotes).
bool Tokenize(Assembler* a, const std::string& text, std::vector<std::string>* out) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Seen only outside quotes, so a text may contain '#' or ';'.
    if (c == '#' || c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    size_t start = i;
    if (c == '"') {
      // A backslash takes the next character with it, so an escaped quote does not end the text.
      ++i;
      while (i < text.size() && text[i] != '"') i += (text[i] == '\\' && i + 1 < text.size()) ? 2 : 1;
      if (i >= text.size()) return a->Fail("unterminated string");
      ++i;
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '#' &&
             text[i] != ';')
        ++i;
    }
    out->push_back(text.substr(start, i - start));
  }
  return true;
}

// A quoted token turned into Shift-JIS bytes.
bool ParseString(Assembler* a, const std::string& t, std::string* out) {
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return a->Fail("expected a quoted string");
  std::string utf8, result;
  // Plain characters are gathered and converted as a run, because a multi-byte character cannot be
  // converted one byte at a time. A \x byte must skip the conversion, so the run before it is
  // flushed first: ab\x82c converts "ab", adds the byte 0x82, then converts "c".
  auto flush = [&]() {
    if (!utf8.empty()) result += plat::Utf8ToCp932(utf8);
    utf8.clear();
  };
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    char c = t[i];
    if (c != '\\') {
      utf8 += c;
      continue;
    }
    char e = t[++i];
    switch (e) {
      case 'n': utf8 += '\n'; break;
      case 'r': utf8 += '\r'; break;
      case 't': utf8 += '\t'; break;
      case '\\': utf8 += '\\'; break;
      case '"': utf8 += '"'; break;
      case 'x': {
        // With a single digit, as in \x4, the second character taken is the closing quote; strtol
        // stops at it and the escape is refused.
        if (i + 2 >= t.size()) return a->Fail("bad \\x escape");
        std::string hex = t.substr(i + 1, 2);
        char* end = nullptr;
        long b = std::strtol(hex.c_str(), &end, 16);
        if (*end != '\0') return a->Fail("bad \\x escape");
        flush();
        result += static_cast<char>(b);
        i += 2;
        break;
      }
      default: return a->Fail(std::string("unknown escape \\") + e);
    }
  }
  flush();
  *out = result;
  return true;
}

// The ".string" directive always appends, since its position is its index; "str" passes reuse and
// takes the first field with the same bytes, even one made by ".string".
bool AddString(Assembler* a, const std::string& token, bool reuse, uint32_t* index) {
  std::string text;
  if (!ParseString(a, token, &text)) return false;
  // Tested after the escapes are decoded, so \x2C is refused as well. A comma would split the
  // field and shift the index of every later one.
  if (text.find(',') != std::string::npos) return a->Fail("a string-table field cannot hold a comma");
  if (reuse) {
    for (size_t k = 0; k < a->strings.size(); ++k) {
      if (a->strings[k] == text) {
        *index = static_cast<uint32_t>(k);
        return true;
      }
    }
  }
  *index = static_cast<uint32_t>(a->strings.size());
  a->strings.push_back(text);
  return true;
}

// The count n leaves out the statement's own name in t[0].
bool Need(Assembler* a, const std::vector<std::string>& t, size_t n) {
  if (t.size() != n + 1) return a->Fail("'" + t[0] + "' takes " + std::to_string(n) + " operand(s)");
  return true;
}

// Handles one statement of at least one token and appends its words in output order. Operands may
// name labels defined further down, since these are looked up only after the whole source is read.
bool Statement(Assembler* a, const std::vector<std::string>& t) {
  const std::string& m = t[0];
  uint32_t currentOffset = static_cast<uint32_t>(a->words.size() * 4);
  // A label must stand alone here; AssembleScript has already parted it from a statement on the
  // same line.
  if (m.back() == ':' && t.size() == 1) {
    std::string name = m.substr(0, m.size() - 1);
    if (!IsLabelName(name)) return a->Fail("bad label name '" + name + "'");
    if (a->labels.count(name)) return a->Fail("label '" + name + "' defined twice");
    a->labels[name] = currentOffset;
    return true;
  }
  if (m == ".header") {
    int64_t v;
    if (!Need(a, t, 1) || !ParseNumber(t[1], &v)) return a->Fail(".header takes a number");
    a->header = static_cast<uint32_t>(v);
    return true;
  }
  if (m == ".entry") {
    int64_t n;
    Operand o;
    if (!Need(a, t, 2) || !ParseNumber(t[1], &n) || !ParseOperand(a, t[2], &o)) return a->Fail(".entry N LABEL");
    a->entries.push_back({static_cast<uint32_t>(n), o});
    return true;
  }
  if (m == ".fnc") {
    if (!Need(a, t, 1) || t[1].size() < 2 || t[1].front() != '"' || t[1].back() != '"') {
      return a->Fail(".fnc takes a quoted file name");
    }
    // The file name is used as written, without escapes. The names count only for calls further
    // down, because "call" looks them up at once.
    return ReadFunctionNames(a, t[1].substr(1, t[1].size() - 2));
  }
  if (m == ".string") {
    uint32_t index;
    return Need(a, t, 1) && AddString(a, t[1], false, &index);
  }
  if (m == ".word") {
    if (t.size() < 2) return a->Fail(".word takes operands");
    for (size_t i = 1; i < t.size(); ++i) {
      if (!EmitOperand(a, t[i])) return false;
    }
    return true;
  }
  static const std::map<std::string, uint32_t> refs = {{"gref", 1}, {"lref", 2}, {"sref", 3}, {"call", 4}};
  if (auto it = refs.find(m); it != refs.end()) {
    if (!Need(a, t, 1)) return false;
    a->Emit(it->second);
    if (m == "call") {
      // A function named in a ".fnc" read before.
      std::string name;
      // Compared in Shift-JIS, the form in which the ".fnc" names are kept. A known function wins
      // over a number or label of the same spelling.
      if (plat::TryUtf8ToCp932(t[1], &name)) {
        if (auto f = a->functions.find(name); f != a->functions.end()) {
          a->Emit(f->second);
          return true;
        }
      }
    }
    // A name that is not a known function is taken as a label here, so a misspelt function is
    // reported as an undefined label.
    return EmitOperand(a, t[1]);
  }
  if (m == "str") {
    uint32_t index;
    if (!Need(a, t, 1) || !AddString(a, t[1], true, &index)) return false;
    a->Emit(3);
    a->Emit(index);
    return true;
  }
  if (m == "int" || m == "imm" || m == "float") {
    // This is both the position of the value and the number of operands, as "imm" has its type
    // word in front.
    size_t valueAt = m == "imm" ? 2 : 1;
    if (!Need(a, t, valueAt)) return false;
    int64_t type = m == "float" ? 4 : 3;
    if (m == "imm" && !ParseNumber(t[1], &type)) return a->Fail("imm TYPE VALUE");
    a->Emit(5);
    a->Emit(static_cast<uint32_t>(type));
    // Also reached by "imm 4". The word holds the bit pattern of the float, not a rounded integer:
    // 1.0 is written as 0x3F800000.
    if (type == 4) {
      char* end = nullptr;
      float f = std::strtof(t[valueAt].c_str(), &end);
      if (*end != '\0') return a->Fail("bad float '" + t[valueAt] + "'");
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      a->Emit(bits);
      return true;
    }
    return EmitOperand(a, t[valueAt]);
  }
  if (m == "defarg") {
    if (!Need(a, t, 0)) return false;
    a->Emit(5);
    a->Emit(5);
    a->Emit(0xFFFFFFFFu);
    return true;
  }
  if (m == "op") {
    if (!Need(a, t, 1)) return false;
    a->Emit(6);
    // Names are tried before numbers; a number goes out unchecked, so that any sub-code can be
    // written.
    auto it = OperatorNames().find(t[1]);
    if (it != OperatorNames().end()) {
      a->Emit(it->second);
      return true;
    }
    int64_t v;
    if (!ParseNumber(t[1], &v)) return a->Fail("unknown operator '" + t[1] + "'");
    a->Emit(static_cast<uint32_t>(v));
    return true;
  }
  if (m == "opcode") {
    int64_t v;
    if (!Need(a, t, 1) || !ParseNumber(t[1], &v)) return a->Fail("opcode N");
    a->Emit(static_cast<uint32_t>(v));
    return true;
  }
  if (auto it = PlainControls().find(m); it != PlainControls().end()) {
    if (!Need(a, t, 0)) return false;
    a->Emit(0);
    a->Emit(it->second);
    return true;
  }
  if (m == "ctl") {
    int64_t v;
    if (!Need(a, t, 1) || !ParseNumber(t[1], &v)) return a->Fail("ctl N");
    a->Emit(0);
    a->Emit(static_cast<uint32_t>(v));
    return true;
  }
  // Each name gives its sub-code and its number of operands: "for" is 5 with END, T0, T1 and T2.
  // The output carries no count for these, so Need has to hold the source to the exact number.
  static const std::map<std::string, std::pair<uint32_t, size_t>> withTargets = {
      {"if", {2, 2}}, {"elseif", {3, 1}}, {"for", {5, 4}}, {"while", {6, 1}}, {"goto", {12, 1}}};
  if (auto it = withTargets.find(m); it != withTargets.end()) {
    if (!Need(a, t, it->second.second)) return false;
    a->Emit(0);
    a->Emit(it->second.first);
    for (size_t i = 1; i < t.size(); ++i) {
      if (!EmitOperand(a, t[i])) return false;
    }
    return true;
  }
  // The end label comes first in the source but last in the output, and each case is written as
  // label, then value. "switch done 1:one default:other" gives 0, 7, 2, one, 1, other, 0x80000000,
  // done.
  if (m == "switch") {
    if (t.size() < 2) return a->Fail("switch END V:LABEL ...");
    a->Emit(0);
    a->Emit(7);
    // Leaves out "switch" and the end label; a switch without cases gives 0.
    a->Emit(static_cast<uint32_t>(t.size() - 2));
    for (size_t i = 2; i < t.size(); ++i) {
      size_t colon = t[i].find(':');
      if (colon == std::string::npos) return a->Fail("switch case '" + t[i] + "' is not V:LABEL");
      std::string value = t[i].substr(0, colon);
      int64_t v = 0;
      if (value == "default") {
        // A case value of -2147483648 gives the same word, so the output cannot tell it from
        // "default".
        v = 0x80000000LL;
      } else if (!ParseNumber(value, &v)) {
        return a->Fail("bad case value '" + value + "'");
      }
      if (!EmitOperand(a, t[i].substr(colon + 1))) return false;
      a->Emit(static_cast<uint32_t>(v));
    }
    return EmitOperand(a, t[1]);
  }
  return a->Fail("unknown statement '" + m + "'");
}

// Turns a label into a byte offset from the start of the file. With one entry the base is 20, so a
// label 8 bytes into the code with addend 4 gives 32.
bool Resolve(Assembler* a, Operand* o, uint32_t base) {
  if (o->label.empty()) return true;
  auto it = a->labels.find(o->label);
  if (it == a->labels.end()) {
    // Uses the operand's own line, since the assembler's line now stands at the end of the source.
    a->error = "line " + std::to_string(o->line) + ": undefined label '" + o->label + "'";
    return false;
  }
  o->value = static_cast<uint32_t>(static_cast<int64_t>(base) + it->second + o->addend);
  return true;
}

}  // namespace

const char* ScriptAsmHelp() { return kHelp; }

bool AssembleScript(const std::string& source, AssembledScript* out, std::string* error) {
  return AssembleScript(source, out, error, "");
}

// Works in two passes: the first collects words, entries, labels and strings, the second fills in
// the labels. Only then is anything written to *out, so a failed assembly leaves it unchanged.
bool AssembleScript(const std::string& source, AssembledScript* out, std::string* error, const std::string& baseDir) {
  Assembler a;
  a.baseDir = baseDir;
  std::istringstream in(source);
  std::string text;
  while (std::getline(in, text)) {
    ++a.line;
    std::vector<std::string> tokens;
    // Leaves the loop, not the function; the error set on the way is reported after both passes.
    if (!Tokenize(&a, text, &tokens)) break;
    if (tokens.empty()) continue;
    // "label:statement" written without a blank.
    if (size_t colon = tokens[0].find(':'); colon != std::string::npos && colon + 1 < tokens[0].size() &&
                                            IsLabelName(tokens[0].substr(0, colon))) {
      // "loop:nop" is split into "loop:" and "nop". The rest is copied before the token is
      // shortened, and the colon stays so that the next step sees a label.
      std::string rest = tokens[0].substr(colon + 1);
      tokens[0].resize(colon + 1);
      tokens.insert(tokens.begin() + 1, rest);
    }
    // "label: statement" on one line.
    if (tokens[0].size() > 1 && tokens[0].back() == ':' && tokens.size() > 1) {
      if (!Statement(&a, {tokens[0]})) break;
      tokens.erase(tokens.begin());
    }
    if (!Statement(&a, tokens)) break;
  }
  // The mark, the header word and the entry count take 12 bytes, and each entry adds its number
  // and address, 8 bytes.
  const uint32_t base = static_cast<uint32_t>(12 + 8 * a.entries.size());
  if (a.error.empty()) {
    for (Operand& o : a.words) {
      if (!Resolve(&a, &o, base)) break;
    }
    for (auto& e : a.entries) {
      // Stops if a word has already failed, so the first undefined label is the one reported.
      if (!a.error.empty() || !Resolve(&a, &e.second, base)) break;
    }
  }
  if (!a.error.empty()) {
    if (error) *error = a.error;
    return false;
  }
  // Replaces what an earlier assembly left in *out; the text and labels are cleared below for the
  // same reason.
  out->bnr.assign({'V', 'S', 'C', 'R'});
  kvtool::AppendLe32(out->bnr, a.header);
  kvtool::AppendLe32(out->bnr, static_cast<uint32_t>(a.entries.size()));
  for (auto& e : a.entries) {
    kvtool::AppendLe32(out->bnr, e.first);
    kvtool::AppendLe32(out->bnr, e.second.value);
  }
  for (const Operand& o : a.words) kvtool::AppendLe32(out->bnr, o.value);
  out->txt.clear();
  for (const std::string& s : a.strings) {
    out->txt.insert(out->txt.end(), s.begin(), s.end());
    // The last field gets its comma too, and an empty one is a comma alone, so positions stay
    // equal to indexes.
    out->txt.push_back(',');
  }
  out->labels.clear();
  // Given as file offsets, like the operands, and sorted by name because they come from a map.
  for (auto& [name, offset] : a.labels) out->labels.push_back({name, base + offset});
  return true;
}

bool AssembleScriptToFiles(const std::string& source, const std::string& folder, const std::string& name,
                           std::string* error) {
  AssembledScript s;
  // The output folder also serves as the place where relative ".fnc" names are looked up. Neither
  // file is touched when the assembly fails.
  if (!AssembleScript(source, &s, error, folder)) return false;
  // The ".bnr" is written first, so a failure on the ".txt" leaves a new ".bnr" behind.
  if (!kvtool::WriteFileBytes(folder + "/" + name + ".bnr", s.bnr) ||
      !kvtool::WriteFileBytes(folder + "/" + name + ".txt", s.txt)) {
    if (error) *error = "cannot write into " + folder;
    return false;
  }
  return true;
}
