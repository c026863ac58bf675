// Note voices for the sound generator: each adds one note into a mixer at a start time.
#pragma once

#include "tools/sounds/mixer.h"

namespace tangram_sounds {

/// Frequency in hertz of a MIDI note number (69 = A4 = 440 Hz).
double midiToHz(double note);

/// A bell-like FM tone: bright attack that mellows as it rings. pan: -1 left … 1 right.
void bell(Mixer& mix, double start, double note, double seconds, float amp, float pan, double brightness = 1.0);
/// A soft, slowly swelling pad chord voice with a little detune between left and right.
void pad(Mixer& mix, double start, double note, double seconds, float amp, double attack, double release);
/// A round bass note: sine with a touch of its octave, plucked envelope.
void bass(Mixer& mix, double start, double note, double seconds, float amp);

}  // namespace tangram_sounds
