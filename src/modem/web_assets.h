// What the web listener serves, all read into memory at start: the call page, its
// script, and xterm.js with its style sheet, bundled from Debian's node-xterm
// modules. A request's path is looked up in this fixed list and nowhere else, so no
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
};

// Where xterm.js's modules are: $ZUN_XTERM_DIR, else where Debian's node-xterm
// installs them.
std::string XtermDirectory();

// Builds the list; board_name heads the page. False with a reason (naming the package
// to install) when xterm.js is not there.
bool LoadWebAssets(const std::string& board_name, WebAssets& assets, std::string& error);

const WebAsset* FindWebAsset(const WebAssets& assets, std::string_view path);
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
