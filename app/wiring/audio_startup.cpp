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
  handover_->opening = std::make_unique<engine::sdl::AudioOpening>(engine::sdl::SdlAudioOptions{}, [weak] {
    // On the worker: the attach itself (and any fall-back driver) belongs to the main thread.
    engine::MainThreadQueue::instance().enqueue([weak] {
      if (auto h = weak.lock()) h->audio->attach(h->opening->take());
    });
    wakeWindowLoop();
  });
}

AudioStartup::~AudioStartup() = default;

}  // namespace Quorvel_tangram::app
