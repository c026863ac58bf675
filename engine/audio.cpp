// The silent audio device: keeps time for each voice so isPlaying behaves as with a real device.
#include "engine/audio.h"

namespace engine {

Audio::Voice SilentAudio::play(const AudioClip& clip, bool loop, float volume) {
  const Voice v = next_++;
  voices_[v] = {clip.length, loop, volume};
  played_.push_back(clip.name);
  return v;
}

void SilentAudio::stop(Voice voice) { voices_.erase(voice); }

bool SilentAudio::isPlaying(Voice voice) const { return voices_.count(voice) > 0; }

void SilentAudio::setVolume(Voice voice, float volume) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.volume = volume;
}

void SilentAudio::advance(float dt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->second.loop) {
      it->second.remaining -= dt;
      if (it->second.remaining <= 0) {
        it = voices_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

}  // namespace engine
