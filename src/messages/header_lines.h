// Shared by the read prompt's ShowMessage and the reply's quote buffer; not part of the
// messages subsystem's contract.
#pragma once
#include <array>
#include <string>

#include "messages/message_base.h"

namespace zun {

// The four header lines of a message as the caller sees them, without line ends: the
// number and the date, the addressee, the author, the subject. A mark (the message it
// answers, private, received) stands behind its value padded to the name width.
std::array<std::string, 4> MessageHeaderLines(const MessageHeader& h);

}  // namespace zun
