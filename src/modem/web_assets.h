// What the web listener serves, held in memory: the call page, its script, and
// xterm.js with its style sheet, bundled from Debian's node-xterm modules when a
// browser first asks for them (half a megabyte a bank without web callers never
// needs; that they are there is checked at start). A request's path is looked up in this fixed list and nowhere else, so no
// path from a URL ever reaches the disk.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zun {

struct WebAsset {
  std::string path;          // as requested: "/", "/xterm.js" ...
  std::string content_type;  // with its charset
  std::string body;
};

struct WebAssets {
  std::vector<WebAsset> files;
  std::string xterm_dir;
  bool xterm_read = false;
  std::string error;  // why xterm.js could not be read when it was asked for
};

// Where xterm.js's modules are: $ZUN_XTERM_DIR, else where Debian's node-xterm
// installs them.
std::string XtermDirectory();

// Builds the list; board_name heads the page. False with a reason (naming the package
// to install) when xterm.js is not there.
bool LoadWebAssets(const std::string& board_name, WebAssets& assets, std::string& error);

// The file served at path, or null; xterm.js and its style sheet are read at the first
// ask (null, with assets.error, when they cannot be).
const WebAsset* FindWebAsset(WebAssets& assets, std::string_view path);
// Heads the call page with another name (the board was renamed while zunmodem runs).
void SetWebPageName(WebAssets& assets, const std::string& board_name);

// The files of web/ in the tree, built in as they are (web_files.cpp is made from them
// by web/embed.cmake): the call page, its script, xterm.js's module loader.
extern const char kWebPageHtml[];
extern const char kWebPageScript[];
extern const char kXtermLoader[];

// web_page.cpp: the page, with the board's name put in, and its script.
std::string WebPageHtml(const std::string& board_name);
const char* WebPageScript();

}  // namespace zun
