// The PC speaker. Tones are logged to the file ZUN_SPEAKER names, one "frequency ms" line
// each; unset, a tone rings the host terminal's bell. Either way a tone lasts its length.
#pragma once

namespace zun {

void PlayTone(int frequency_hz, int duration_ms);
// Silence of the given length, as the pause between two tones.
void PlaySilence(int duration_ms);

// Start, end and step in Hz, ms per step, sweeps, ms of silence after each sweep: the
// siren and the page's sweeps.
void SweepTone(int start_hz, int end_hz, int step_hz, int step_ms, int sweeps, int pause_ms);

}  // namespace zun
