// Editor key U: the message text uploaded as a file.
#include "messages/enter_internal.h"

namespace zun {

// The upload in message mode (UploadFile with the Argument "UPLOAD MESSAGE" and the
// marker "MESSAGE", then the lines of MESS<suffix>.TMP in UploadDirectory) belongs to
// the transfer commands, which the node does not have yet. Until it does, U is no
// editor key and the editor prompt is asked again.
void UploadLines() {}

}  // namespace zun
