// The served files. Debian's libjs-xterm ships a browser bundle that is only a stub
// (it requires "./public/Terminal"), so xterm.js is bundled here from the CommonJS
// modules of node-xterm, the same package's build: each module becomes a function
// in one script, with a small require() that resolves their relative names.
#include "modem/web_assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zun {

namespace {

namespace fs = std::filesystem;

constexpr char kDebianXtermDir[] = "/usr/share/nodejs/xterm/lib";
constexpr char kMainModule[] = "public/Terminal";

bool ReadWhole(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return bool(in) || in.eof();
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The source-map comment would have the browser ask for files we do not serve.
std::string WithoutSourceMap(const std::string& text) {
  size_t at = text.rfind("//# sourceMappingURL=");
  return at == std::string::npos ? text : text.substr(0, at);
}

std::string JsString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Every module under dir (tests and add-ons left out), keyed by its name without ".js".
bool BundleXterm(const fs::path& dir, std::string& bundle, std::string& error) {
  std::vector<std::pair<std::string, fs::path>> modules;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string name = fs::relative(it->path(), dir).generic_string();
    if (!EndsWith(name, ".js") || EndsWith(name, ".test.js") || name.rfind("addons/", 0) == 0) continue;
    modules.emplace_back(name.substr(0, name.size() - 3), it->path());
  }
  if (ec) {
    error = "cannot read " + dir.string() + ": " + ec.message();
    return false;
  }
  std::sort(modules.begin(), modules.end());
  bundle = "(function () {\n'use strict';\nvar defs = {};\n";
  for (const auto& [name, path] : modules) {
    std::string text;
    if (!ReadWhole(path, text)) {
      error = "cannot read " + path.string();
      return false;
    }
    bundle += "defs[" + JsString(name) + "] = function (exports, require, module) {\n" +
              WithoutSourceMap(text) + "\n};\n";
  }
  bundle += std::string(kXtermLoader) + "(defs, " + JsString(kMainModule) + ");\n})();\n";
  return true;
}

}  // namespace

std::string XtermDirectory() {
  const char* dir = std::getenv("ZUN_XTERM_DIR");
  return dir && *dir ? dir : kDebianXtermDir;
}

void SetWebPageName(WebAssets& assets, const std::string& board_name) {
  for (WebAsset& file : assets.files)
    if (file.path == "/") file.body = WebPageHtml(board_name);
}

bool LoadWebAssets(const std::string& board_name, WebAssets& assets, std::string& error) {
  assets = WebAssets{};
  const fs::path dir = XtermDirectory();
  if (!fs::is_regular_file(dir / (std::string(kMainModule) + ".js")) || !fs::is_regular_file(dir / "xterm.css")) {
    error = "the web listener needs xterm.js from Debian (apt-get install node-xterm): no " +
            (dir / (std::string(kMainModule) + ".js")).string() + " or xterm.css";
    return false;
  }
  assets.xterm_dir = dir.string();
  assets.files.push_back({"/", "text/html; charset=utf-8", WebPageHtml(board_name)});
  assets.files.push_back({"/zun.js", "text/javascript; charset=utf-8", WebPageScript()});
  assets.files.push_back({"/xterm.js", "text/javascript; charset=utf-8", ""});
  assets.files.push_back({"/xterm.css", "text/css; charset=utf-8", ""});
  return true;
}

namespace {

// xterm.js and its style sheet, read when a browser first asks for one of them.
bool ReadXterm(WebAssets& assets) {
  const fs::path dir = assets.xterm_dir;
  std::string bundle, css;
  if (!BundleXterm(dir, bundle, assets.error)) return false;
  if (!ReadWhole(dir / "xterm.css", css)) {
    assets.error = "cannot read " + (dir / "xterm.css").string();
    return false;
  }
  for (WebAsset& file : assets.files) {
    if (file.path == "/xterm.js") file.body = std::move(bundle);
    if (file.path == "/xterm.css") file.body = WithoutSourceMap(css);
  }
  assets.xterm_read = true;
  return true;
}

}  // namespace

const WebAsset* FindWebAsset(WebAssets& assets, std::string_view path) {
  for (const WebAsset& file : assets.files) {
    if (file.path != path) continue;
    bool xterm = path == "/xterm.js" || path == "/xterm.css";
    if (xterm && !assets.xterm_read && !ReadXterm(assets)) return nullptr;
    return &file;
  }
  return nullptr;
}

}  // namespace zun
