// The SDL2_mixer audio device, with a fall-back to SDL's "dummy" driver and then to silence.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_idle.h"

namespace engine::sdl {

/// How openAudio tries the devices.
struct SdlAudioOptions {
  /// Output format asked of the device.
  int frequency = 44100;
  int channels = 2;
  int bufferSamples = 1024;
  /// Driver tried (at override priority) when the default one opens no device; empty skips it.
  std::string fallbackDriver = "dummy";
  /// Mixing channels allocated at first; more are added while all of them are busy.
  int initialVoices = 32;
  /// Upper bound of mixing channels; a play beyond it steals nothing and returns no voice.
  int maximumVoices = 256;
};

/// Opens the audio device: the default driver first; when it opens no device, the fall-back
/// driver; when that fails too, the engine's silent device. Writes one log line when the default
/// device did not open, naming what plays instead. Never blocks waiting for a device.
std::unique_ptr<Audio> openAudio(const SdlAudioOptions& options = {});

/// openAudio split so that the slow part (the default driver's probe and device open, which can take
/// a tenth of a second when there is no sound card) runs on a worker thread beside the first frames.
/// SDL's subsystem start-up is not thread-safe: construct this only after the main thread's own SDL
/// start-up (the video subsystem), and until done() let the main thread start or stop no SDL
/// subsystem and set no SDL hint. The fall-back driver, which needs a hint, is tried on the main
/// thread in take(). The destructor waits for the worker (destroy it before SDL_Quit).
class AudioOpening {
 public:
  /// Starts the worker; whenDone runs on it when the attempt is over (wake the main loop there).
  explicit AudioOpening(SdlAudioOptions options = {}, std::function<void()> whenDone = {});
  ~AudioOpening();
  AudioOpening(const AudioOpening&) = delete;
  AudioOpening& operator=(const AudioOpening&) = delete;

  /// The worker's attempt is over.
  bool done() const;
  /// Main thread: once done(), the device, exactly as openAudio would have returned it (with its log
  /// line); nullptr before that and after the first successful call.
  std::unique_ptr<Audio> take();

 private:
  struct State {
    std::mutex mutex;
    bool done = false;
    bool opened = false;
    bool busy = false;  ///< the mixer belonged to another device: no attempt was made
    std::string error;
  };
  SdlAudioOptions options_;
  std::shared_ptr<State> state_;
  std::thread worker_;
  bool taken_ = false;
};

/// Plays clips (WAV, from their bytes or their file) on SDL2_mixer channels: many one-shots at
/// once and looping sources, each on its own channel. Clips are decoded once per device and kept
/// on the clip. While nothing sounds the device is paused, so that the mixer mixes no silence (and a
/// browser's audio context is suspended); it starts again before the next sound. Main thread only.
class SdlAudio : public Audio {
 public:
  /// Use openAudio; this wraps a mixer that is already open.
  SdlAudio(const SdlAudioOptions& options, std::string driverName);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  Voice play(const AudioClip& clip, bool loop, float volume) override;
  void stop(Voice voice) override;
  bool isPlaying(Voice voice) const override;
  void setVolume(Voice voice, float volume) override;
  void advance(float dt) override;
  double idleSeconds() const override;

  /// Whether the device mixes now (false: paused, nothing sounds).
  bool mixing() const { return idle_.running(); }
  /// SDL's id of the mixer's output device (0: not found, never paused).
  unsigned deviceId() const { return device_; }
  /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& driverName() const { return driver_; }
  /// Mixing channels allocated now.
  int allocatedVoices() const { return static_cast<int>(owners_.size()); }
  /// Voices that are still sounding.
  int playingVoices() const;

  struct DecodedClip;

 private:
  struct Registry;
  const DecodedClip* decoded(const AudioClip& clip);
  int freeChannel();

  SdlAudioOptions options_;
  std::string driver_;
  std::shared_ptr<Registry> registry_;
  std::vector<Voice> owners_;                ///< per channel, the voice last started on it
  std::unordered_map<Voice, int> channels_;  ///< voice -> channel
  double bytesPerSecond_ = 0;                ///< of the mixer's output format
  unsigned device_ = 0;                      ///< SDL's id of the mixer's device
  AudioIdle idle_;
  Voice next_ = 1;
};

}  // namespace engine::sdl
