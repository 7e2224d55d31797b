// Small pieces both transfer commands and both list commands use.
#include <cstdio>
#include <string>

#include "files/files_internal.h"
#include "external/external.h"
#include "node/node.h"
#include "pc/com_ports.h"
#include "pc/crt.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {

std::string TextPath(const std::string& name) { return NodeConfig.TextDirectory + "\\" + name; }

long ReadListLevel(DosTextReader& reader) {
  std::string line;
  if (!ReadTextLine(reader, line)) return 0;
  return ParseDecimal(TrimRight(line));
}

bool ReadableFileSize(const std::string& dos_path, int64_t& size) {
  DosFile file = DosOpen(dos_path, "rb");
  if (!file) return false;
  // A directory opens too, but cannot be read.
  std::fgetc(file);
  bool readable = !std::ferror(file) && std::fseek(file, 0, SEEK_END) == 0;
  long end = readable ? std::ftell(file) : -1;
  file.Close();
  if (end < 0) return false;
  size = end;
  return true;
}

void SendTransferInfo(const std::string& label, const std::string& value) {
  SendText(GetPrompt(kTransferLabelPrompt) + label + GetPrompt(kTransferValuePrompt) + value + "\r\n");
}

CommandComResult RunTransferProgram(const std::string& command_tail) {
  ComTransferRunning(NodeConfig.ComPort, true);
  CommandComResult result = RunSessionTransfer(command_tail);
  // The program's last bytes leave before translation comes back.
  ComDrainOutput();
  ComTransferRunning(NodeConfig.ComPort, false);
  return result;
}

bool TransferReported(const CommandComResult& result) {
  return result.dos_error == 0 && result.exit_code == 0 && (LocalSession || ComCarrier());
}

void RestoreScreenAfterTransfer(int16_t& count_shown) {
  CrtWindow(1, 1, 25, 80);
  CrtClrScr();
  CrtWindow(1, 1, 23, 80);
  ++count_shown;
  RefreshStatusLines();
  --count_shown;
}

}  // namespace zun
