// The window's audio device, opened beside the first frames and handed to the engine when it is ready.
#pragma once

#include <memory>

namespace engine {
class DeferredAudio;
}

namespace Quorvel_tangram::app {

/// Opens the audio device on a worker thread (engine::sdl::AudioOpening) and, in the first frame after
/// the attempt is over, attaches the device to the engine's stand-in: music asked for before starts
/// then, one-shots asked for before were dropped. Construct it after the window exists (SDL's video is
/// up) and destroy it before SDL quits; it waits for the worker.
class AudioStartup {
 public:
  explicit AudioStartup(engine::DeferredAudio& audio);
  ~AudioStartup();
  AudioStartup(const AudioStartup&) = delete;
  AudioStartup& operator=(const AudioStartup&) = delete;

 private:
  struct Handover;
  std::shared_ptr<Handover> handover_;
};

}  // namespace Quorvel_tangram::app
