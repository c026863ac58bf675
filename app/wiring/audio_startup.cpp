// The audio device's start-up beside the first frames: a worker opens it, a frame attaches it.
#include "app/wiring/audio_startup.h"

#include "app/wiring/window_wake.h"
#include "engine/deferred_audio.h"
#include "engine/main_thread_queue.h"
#include "engine/sdl/sdl_audio.h"

namespace Quorvel_tangram::app {

struct AudioStartup::Handover {
  engine::DeferredAudio* audio = nullptr;
  std::unique_ptr<engine::sdl::AudioOpening> opening;
};

AudioStartup::AudioStartup(engine::DeferredAudio& audio) : handover_(std::make_shared<Handover>()) {
  handover_->audio = &audio;
  std::weak_ptr<Handover> weak = handover_;
  // With no sound card the engine's silent device keeps the clips' time; SDL's "dummy" driver would
  // do the same with a mixing thread that wakes 43 times a second for nobody.
  engine::sdl::SdlAudioOptions options;
  options.fallbackDriver.clear();
  handover_->opening = std::make_unique<engine::sdl::AudioOpening>(options, [weak] {
    // On the worker: the attach itself (and any fall-back driver) belongs to the main thread.
    engine::MainThreadQueue::instance().enqueue([weak] {
      if (auto h = weak.lock()) h->audio->attach(h->opening->take());
    });
    wakeWindowLoop();
  });
}

AudioStartup::~AudioStartup() = default;

}  // namespace Quorvel_tangram::app
