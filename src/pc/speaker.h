// The PC speaker. Tones are logged to the file ZUN_SPEAKER names, one "frequency ms" line
// each; unset, a tone rings the host terminal's bell. Either way a tone lasts its length.
#pragma once

namespace zun {

void PlayTone(int frequency_hz, int duration_ms);
// Silence of the given length, as the pause between two tones.
void PlaySilence(int duration_ms);

}  // namespace zun
