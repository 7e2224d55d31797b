// Result codes and information texts as the modem sends them to the UART, honouring
// V (words or numbers), Q (quiet) and X (which results and whether CONNECT carries
// the speed).
#pragma once
#include <cstdint>
#include <string>

#include "modem/modem_profile.h"

namespace zun {

enum class ResultCode { kOk, kConnect, kRing, kNoCarrier, kError, kNoDialtone, kBusy, kNoAnswer };

// The bytes of a result: "\r\nCONNECT 2400\r\n" with V1, "10\r" with V0, nothing with Q1.
std::string FormatResult(const ModemProfile& profile, ResultCode code, uint32_t speed);
// An information text (ATI, ATSn?): "\r\n" text "\r\n" with V1, text "\r\n" with V0.
std::string FormatInfo(const ModemProfile& profile, const std::string& text);

}  // namespace zun
