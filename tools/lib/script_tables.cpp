// Writers of ".fnc" function-definition files and "Global.vrb" declarations from readable tables.
#include "script_tables.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "lib/le_bytes.h"
#include "platform/text.h"

namespace {

// Bytes a function record takes before its default texts. The name starts at 0, the argument count
// is at 32, the result kind at 36 and the argument kinds at 40; bytes not written stay zero.
constexpr size_t kFncFixedSize = 120;

const char kFncHelp[] =
    "Function-definition table: one function per line, '#' starts a comment.\n"
    "  .first ID                          the file's first id (default: the first line's id)\n"
    "  ID NAME RESULT ARGS [DEFAULT ...]\n"
    "RESULT is int, float, str, none or a number; ARGS is '-' or a comma-separated list of int,\n"
    "float, str, any or numbers (1, 2, 3, 7 are integer kinds). One DEFAULT per argument in order:\n"
    "'-' for none or a quoted text (UTF-8, written as Shift-JIS; no comma). Ids must increase;\n"
    "ids left out become empty records.\n";

const char kVrbHelp[] =
    "Global declaration table: one variable per line, '#' starts a comment.\n"
    "  TYPE NAME VALUE\n"
    "TYPE is u8, i16, i32, float, str or a number 1-5. VALUE is a number, or for str a quoted text\n"
    "(UTF-8, written as Shift-JIS; \"\" is the empty string). Written as \"type,name,value\" lines.\n";

// Cuts a line at white space. A word that opens with a quote runs to the next quote and keeps both
// marks, so callers can tell the text "-" from a bare -. As '#' is tested only where a word would
// start, one inside a text or a word such as a#b stays part of it.
bool Split(const std::string& line, std::vector<std::string>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '#') break;
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    size_t start = i;
    if (line[i] == '"') {
      i = line.find('"', i + 1);
      if (i == std::string::npos) {
        *error = "unterminated text";
        return false;
      }
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    out->push_back(line.substr(start, i - start));
  }
  return true;
}

// Hands the words of every line that holds any to take, which describes a fault in *why; a fault
// ends the walk with the line's number before the description.
bool ForEachTableLine(const std::string& table, std::string* error,
                      const std::function<bool(const std::vector<std::string>&, std::string*)>& take) {
  std::istringstream in(table);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::vector<std::string> t;
    std::string why;
    // Lines left without words after Split are skipped but still counted, so the reported number
    // matches the table's text.
    if (!Split(line, &t, &why) || (!t.empty() && !take(t, &why))) {
      *error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
  }
  return true;
}

bool Unquote(const std::string& t, std::string* out) {
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return false;
  *out = plat::Utf8ToCp932(t.substr(1, t.size() - 2));
  return true;
}

// Looks the word up by name, then reads it as a number in C notation, so int gives 3 and 0x10
// gives 16.
bool Kind(const std::string& t, uint32_t* out) {
  static const std::map<std::string, uint32_t> names = {
      {"int", 3}, {"i", 3}, {"float", 4}, {"f", 4}, {"str", 5}, {"s", 5}, {"any", 6}, {"none", 0}};
  if (auto it = names.find(t); it != names.end()) {
    *out = it->second;
    return true;
  }
  char* end = nullptr;
  unsigned long v = std::strtoul(t.c_str(), &end, 0);
  // strtoul stops at the first character it cannot use, so 3x fails here. An empty word needs its
  // own test, since there the end pointer already rests on the terminator.
  if (t.empty() || *end) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

const char* FncTableHelp() { return kFncHelp; }
const char* VrbTableHelp() { return kVrbHelp; }

bool WriteFncFile(uint32_t firstId, const std::vector<FncRecord>& records, std::vector<uint8_t>* out,
                  std::string* error) {
  // The file opens with the first id in four little-endian bytes. Records carry no id of their
  // own: their place in the file gives it.
  out->assign(4, 0);
  kvtool::PutLe32(*out, 0, firstId);
  uint32_t next = firstId;
  for (const FncRecord& r : records) {
    // next is the lowest id still free, so a repeated id fails as well as a falling one: after id
    // 5 it is 6, and a second 5 is refused.
    if (r.id < next) {
      *error = "function id " + std::to_string(r.id) + " out of order";
      return false;
    }
    // Leaves at least one zero byte after the name, as the argument count starts at byte 32.
    if (r.name.size() > 31) {
      *error = "function name too long: " + r.name;
      return false;
    }
    // Fills a gap so later records keep their place: with firstId 10 and a first record of 12, two
    // zeroed records stand for 10 and 11. Their argument count is 0, so no texts follow them.
    for (; next < r.id; ++next) out->resize(out->size() + kFncFixedSize, 0);
    size_t at = out->size();
    out->resize(at + kFncFixedSize, 0);
    std::memcpy(out->data() + at, r.name.data(), r.name.size());
    size_t argc = r.argTypes.size();
    (*out)[at + 32] = static_cast<uint8_t>(r.argcOverride >= 0 ? r.argcOverride : static_cast<int>(argc));
    kvtool::PutLe32(*out, at + 36, r.retType);
    for (size_t j = 0; j < argc && j < 16; ++j) (*out)[at + 40 + j] = r.argTypes[j];
    size_t texts = r.argcOverride >= 0 ? static_cast<size_t>(r.argcOverride) : argc;
    // Each text ends with a comma, a missing one too: three arguments with the single default 5
    // give "5,,,". That is why a text may not hold a comma itself.
    for (size_t j = 0; j < texts; ++j) {
      std::string d = j < r.defaults.size() ? r.defaults[j] : "";
      if (d.find(',') != std::string::npos) {
        *error = "a default text cannot hold a comma";
        return false;
      }
      out->insert(out->end(), d.begin(), d.end());
      out->push_back(',');
    }
    next = r.id + 1;
  }
  return true;
}

bool BuildFncFromTable(const std::string& table, std::vector<uint8_t>* out, std::string* error) {
  std::vector<FncRecord> records;
  long long first = -1;
  const bool read = ForEachTableLine(table, error, [&](const std::vector<std::string>& t, std::string* why) {
    auto fail = [&](const std::string& m) {
      *why = m;
      return false;
    };
    if (t[0] == ".first") {
      if (t.size() != 2) return fail(".first ID");
      // This line may stand after the functions too, since the value is used only once the whole
      // table is read.
      first = std::strtoll(t[1].c_str(), nullptr, 0);
      return true;
    }
    if (t.size() < 4) return fail("ID NAME RESULT ARGS [DEFAULT ...]");
    FncRecord r;
    r.id = static_cast<uint32_t>(std::strtoul(t[0].c_str(), nullptr, 0));
    r.name = plat::Utf8ToCp932(t[1]);
    if (!Kind(t[2], &r.retType)) return fail("bad result kind " + t[2]);
    if (t[3] != "-") {
      std::stringstream kinds(t[3]);
      std::string k;
      while (std::getline(kinds, k, ',')) {
        uint32_t v;
        if (!Kind(k, &v)) return fail("bad argument kind " + k);
        r.argTypes.push_back(static_cast<uint8_t>(v));
      }
    }
    for (size_t i = 4; i < t.size(); ++i) {
      std::string d;
      if (t[i] == "-") {
        d.clear();
      } else if (!Unquote(t[i], &d)) {
        return fail("a default is '-' or a quoted text");
      }
      r.defaults.push_back(d);
    }
    // Fewer are fine: WriteFncFile writes an empty text for each argument without one.
    if (r.defaults.size() > r.argTypes.size()) return fail("more defaults than arguments");
    if (first < 0) first = r.id;
    records.push_back(r);
    return true;
  });
  if (!read) return false;
  // A table with no functions and no .first yields just the four-byte header with id 0.
  if (first < 0) first = 0;
  return WriteFncFile(static_cast<uint32_t>(first), records, out, error);
}

bool WriteGlobalVrb(const std::vector<VrbVariable>& vars, std::string* out, std::string* error) {
  out->clear();
  for (const VrbVariable& v : vars) {
    // Commas part the fields and line breaks the variables, so either one inside a name or value
    // would shift what follows.
    if (v.name.empty() || v.name.find_first_of(",\r\n") != std::string::npos ||
        v.value.find_first_of(",\r\n") != std::string::npos) {
      *error = "a name or value cannot be empty or hold a comma or line break: " + v.name;
      return false;
    }
    std::string value = v.value;
    if (v.type == 5) {
      // A text that begins with the digit 0 is the file's mark of the empty string.
      if (!value.empty() && value[0] == '0') {
        *error = "a string value cannot begin with 0: " + v.name;
        return false;
      }
      if (value.empty()) value = "0";
    } else if (value.empty()) {
      // Reached for example by the table line i32 count "", which is written as 3,count,0.
      value = "0";
    }
    *out += std::to_string(v.type) + "," + v.name + "," + value + "\r\n";
  }
  return true;
}

bool BuildVrbFromTable(const std::string& table, std::string* out, std::string* error) {
  static const std::map<std::string, int> types = {{"u8", 1}, {"i16", 2}, {"i32", 3}, {"float", 4}, {"str", 5}};
  std::vector<VrbVariable> vars;
  const bool read = ForEachTableLine(table, error, [&](const std::vector<std::string>& t, std::string* why) {
    if (t.size() != 3) {
      *why = "TYPE NAME VALUE";
      return false;
    }
    VrbVariable v;
    auto it = types.find(t[0]);
    v.type = it != types.end() ? it->second : std::atoi(t[0].c_str());
    v.name = plat::Utf8ToCp932(t[1]);
    if (!t[2].empty() && t[2][0] == '"') {
      if (!Unquote(t[2], &v.value)) {
        *why = "bad text";
        return false;
      }
    } else {
      v.value = t[2];
    }
    vars.push_back(v);
    return true;
  });
  // A failed read leaves out untouched, whereas a failure inside WriteGlobalVrb leaves the lines
  // written before it.
  return read && WriteGlobalVrb(vars, out, error);
}
