// The call page (web/page.html, web/zun.js): an 80x25 terminal in the PC's 16 colours,
// a line with the board's name and the state of the call, and a button to call again
// after a hang-up. Here the board's name goes in where the page says {{board}}.
#include "modem/web_assets.h"

namespace zun {

namespace {

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string WebPageHtml(const std::string& board_name) {
  const std::string name = HtmlEscaped(board_name);
  const std::string marker = "{{board}}";
  std::string page = kWebPageHtml;
  for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + name.size()))
    page.replace(at, marker.size(), name);
  return page;
}

const char* WebPageScript() { return kWebPageScript; }

}  // namespace zun
