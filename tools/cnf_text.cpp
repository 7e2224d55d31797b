#include "tools/cnf_text.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "node/config_fields.h"
#include "shared/bytes.h"
#include "shared/text.h"
#include "tools/cnf_comments.h"
#include "tools/cnf_rules.h"

namespace zun {
namespace {

const char kHex[] = "0123456789ABCDEF";

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
  out->clear();
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    if (pair.size() != 2 || HexDigit(pair[0]) < 0 || HexDigit(pair[1]) < 0) return false;
    out->push_back(uint8_t(HexDigit(pair[0]) * 16 + HexDigit(pair[1])));
  }
  return true;
}

bool Unquote(const std::string& text, std::string* out) {
  out->clear();
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    *out = text;  // a bare value stands for itself
    return true;
  }
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (i + 2 >= text.size()) return false;
    char e = text[++i];
    if (e == '"' || e == '\\') {
      *out += e;
    } else if (e == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      *out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string ElementName(const ConfigField& f, int k) {
  std::string name = f.name;
  if (f.count > 1) name += "[" + std::to_string(k + 1) + "]";
  return name;
}

}  // namespace

std::string DumpConfigText(const uint8_t* record, bool comments) {
  std::string out;
  for (const ConfigField& f : ConfigFields()) {
    std::string comment = comments ? ConfigFieldComment(f.name) : "";
    if (!comment.empty()) out += (out.empty() ? "# " : "\n# ") + comment + "\n";
    for (int k = 0; k < f.count; ++k) {
      const uint8_t* p = record + f.offset + k * f.stride;
      std::string name = ElementName(f, k);
      switch (f.kind) {
        case ConfigKind::kText: {
          size_t len = p[0];
          out += name + " = " + Quote(GetPString(p, size_t(f.size))) + "\n";
          // A length byte above the field's size, or bytes behind the length, are kept too.
          size_t shown = len > size_t(f.size) ? size_t(f.size) : len;
          if (len > size_t(f.size)) out += name + ".length = " + std::to_string(len) + "\n";
          if (!AllZero(p + 1 + shown, size_t(f.size) - shown))
            out += name + ".rest = " + Hex(p + 1 + shown, size_t(f.size) - shown) + "\n";
          break;
        }
        case ConfigKind::kInt16: out += name + " = " + std::to_string(GetI16(p)) + "\n"; break;
        case ConfigKind::kByte: out += name + " = " + std::to_string(p[0]) + "\n"; break;
        case ConfigKind::kUnused:
          if (!AllZero(p, size_t(f.size))) out += name + " = " + Hex(p, size_t(f.size)) + "\n";
          break;
      }
    }
  }
  return out;
}

bool BuildConfigText(const std::string& text, uint8_t* record, std::string* error, bool check_rules) {
  std::vector<uint8_t> work(record, record + kNodeConfigSize);
  std::istringstream in(text);
  std::string raw_line;
  int line_number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(line_number) + ": " + why + ": " + Trim(raw_line);
    return false;
  };
  while (std::getline(in, raw_line)) {
    ++line_number;
    std::string line = Trim(raw_line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected Field = value");
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    std::string part;  // "", "rest" or "length"
    if (size_t dot = key.find('.'); dot != std::string::npos) {
      part = key.substr(dot + 1);
      key = key.substr(0, dot);
      if (part != "rest" && part != "length") return fail("unknown field part ." + part);
    }
    int index = 0;
    std::string base = key;
    if (size_t br = key.find('['); br != std::string::npos) {
      if (key.back() != ']') return fail("bad index");
      bool ok = false;
      long k = ParseDecimal(key.substr(br + 1, key.size() - br - 2), &ok);
      base = key.substr(0, br);
      const ConfigField* f = FindConfigField(base);
      if (!f) return fail("unknown field " + base);
      if (!ok || k < 1 || k > f->count) return fail("index out of range for " + base);
      index = int(k - 1);
    }
    const ConfigField* f = FindConfigField(base);
    if (!f) return fail("unknown field " + base);
    if (f->count > 1 && key.find('[') == std::string::npos) return fail(base + " needs an index");
    if (f->count == 1 && key.find('[') != std::string::npos) return fail(base + " has no index");
    uint8_t* p = work.data() + f->offset + index * f->stride;
    if (!part.empty() && f->kind != ConfigKind::kText) return fail("only texts have ." + part);
    bool ok = false;
    auto check = [&](const std::string& field_text, long number) {
      std::string rule;
      if (!check_rules || CheckConfigValue(*f, field_text, number, &rule)) return true;
      *error = "line " + std::to_string(line_number) + ": " + key + " " + rule + ": " + Trim(raw_line);
      return false;
    };
    switch (f->kind) {
      case ConfigKind::kText:
        if (part == "rest") {
          std::vector<uint8_t> bytes;
          size_t len = p[0] > f->size ? size_t(f->size) : p[0];
          if (!ParseHex(value, &bytes) || bytes.size() != size_t(f->size) - len)
            return fail("expected " + std::to_string(size_t(f->size) - len) + " hex bytes");
          if (!bytes.empty()) std::memcpy(p + 1 + len, bytes.data(), bytes.size());
        } else if (part == "length") {
          long n = ParseDecimal(value, &ok);
          if (!ok || n < 0 || n > 255) return fail("bad length");
          p[0] = uint8_t(n);
        } else {
          std::string s;
          if (!Unquote(value, &s)) return fail("bad escape in text");
          if (s.size() > size_t(f->size))
            return fail("text longer than " + std::to_string(f->size) + " characters");
          if (!check(s, 0)) return false;
          PutPStringClean(p, size_t(f->size), s);  // nothing of a longer old text stays behind
        }
        break;
      case ConfigKind::kInt16: {
        long n = ParseDecimal(value, &ok);
        if (!ok || n < -32768 || n > 32767) return fail("expected a number from -32768 to 32767");
        if (!check("", n)) return false;
        PutI16(p, int16_t(n));
        break;
      }
      case ConfigKind::kByte: {
        long n = ParseDecimal(value, &ok);
        if (!ok || n < 0 || n > 255) return fail("expected a number from 0 to 255");
        if (!check("", n)) return false;
        p[0] = uint8_t(n);
        break;
      }
      case ConfigKind::kUnused: {
        std::vector<uint8_t> bytes;
        if (!ParseHex(value, &bytes) || bytes.size() != size_t(f->size))
          return fail("expected " + std::to_string(f->size) + " hex bytes");
        std::memcpy(p, bytes.data(), bytes.size());
        break;
      }
    }
  }
  std::memcpy(record, work.data(), kNodeConfigSize);
  return true;
}

bool GetConfigValue(const uint8_t* record, const std::string& key, std::string* value, std::string* error) {
  std::string base = key.substr(0, key.find('['));
  const ConfigField* f = FindConfigField(base);
  if (!f || f->kind == ConfigKind::kUnused) {
    *error = "unknown field " + base;
    return false;
  }
  if (f->count > 1 && key.find('[') == std::string::npos) {
    *error = base + " needs an index, from [1] to [" + std::to_string(f->count) + "]";
    return false;
  }
  std::istringstream dump(DumpConfigText(record));
  std::string line;
  const std::string prefix = key + " = ";
  while (std::getline(dump, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    if (!Unquote(line.substr(prefix.size()), value)) break;
    return true;
  }
  *error = "no field " + key;
  return false;
}

}  // namespace zun
