// The SDL2_mixer audio device, with a fall-back to SDL's "dummy" driver and then to silence.
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_set>

#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::sdl {

/// The decoded copies this device made; a clip's backend pointer counts as ours only when listed,
/// since another device may have left its own data there.
struct SdlAudio::Registry {
  std::unordered_set<const void*> live;
};

/// One clip decoded into the mixer's format; a null chunk remembers that decoding failed.
struct SdlAudio::DecodedClip {
  DecodedClip(Mix_Chunk* c, std::weak_ptr<Registry> r) : chunk(c), registry(std::move(r)) {}
  ~DecodedClip() {
    if (auto r = registry.lock()) r->live.erase(this);
    // Safe after the mixer closed as well: it then only frees the samples.
    if (chunk) Mix_FreeChunk(chunk);
  }
  DecodedClip(const DecodedClip&) = delete;
  DecodedClip& operator=(const DecodedClip&) = delete;
  Mix_Chunk* chunk;
  std::weak_ptr<Registry> registry;
};

namespace {

// SDL_mixer is one global mixer, so only one device may own it at a time.
bool gMixerInUse = false;

bool tryOpen(const SdlAudioOptions& o, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, o.channels, o.bufferSamples) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

std::string currentDriver() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

// After the default driver's attempt: the device it opened, or the fall-back driver's, or silence.
std::unique_ptr<Audio> finishOpening(const SdlAudioOptions& options, bool opened, std::string error) {
  if (opened) return std::make_unique<SdlAudio>(options, currentDriver());
  if (!options.fallbackDriver.empty()) {
    std::string fallbackError;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.fallbackDriver.c_str(), SDL_HINT_OVERRIDE);
    bool fallbackOpened = tryOpen(options, fallbackError);
    // The override only serves this attempt; a later open tries the real device again.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (fallbackOpened) {
      log("audio: no audio device opened (" + error + "); playing silently on the \"" + options.fallbackDriver +
          "\" driver");
      return std::make_unique<SdlAudio>(options, currentDriver());
    }
    error += "; \"" + options.fallbackDriver + "\" driver: " + fallbackError;
  }
  log("audio: no audio device opened (" + error + "); the game plays without sound");
  return std::make_unique<SilentAudio>();
}

// Pauses or resumes the mixer's device. A paused SDL device no longer calls the mixer; in a browser its
// audio context is suspended as well, or it would go on asking for samples. The context may be resumed
// behind our back (SDL resumes it on the first touch, click or key): it is suspended again then. Before
// the page has had a gesture the browser refuses a resume (unless it allows sound at once), so none is
// asked for.
void runDevice(SDL_AudioDeviceID device, bool running) {
  if (device) SDL_PauseAudioDevice(device, running ? 0 : 1);
#ifdef __EMSCRIPTEN__
  // clang-format off
  EM_ASM({
    var sdl = Module['SDL2'];
    var ctx = sdl && sdl.audioContext;
    if (!ctx) return;
    sdl.tangramMixing = !!$0;
    if (!sdl.tangramWatching) {
      sdl.tangramWatching = true;
      ctx.addEventListener('statechange', function () {
        if (!sdl.tangramMixing && ctx.state === 'running') ctx.suspend();
      });
    }
    var allowed = navigator.getAutoplayPolicy && navigator.getAutoplayPolicy('audiocontext') === 'allowed';
    var mayStart = allowed || !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if ($0 && ctx.state === 'suspended' && mayStart) ctx.resume();
    if (!$0 && ctx.state === 'running') ctx.suspend();
  }, running);
  // clang-format on
#endif
}

std::unique_ptr<Audio> mixerTaken() {
  logWarning("audio: the mixer is already open for another device; this one is silent");
  return std::make_unique<SilentAudio>();
}

}  // namespace

std::unique_ptr<Audio> openAudio(const SdlAudioOptions& options) {
  if (gMixerInUse) return mixerTaken();
  std::string error;
  const bool opened = tryOpen(options, error);
  return finishOpening(options, opened, std::move(error));
}

AudioOpening::AudioOpening(SdlAudioOptions options, std::function<void()> whenDone)
    : options_(std::move(options)), state_(std::make_shared<State>()) {
  if (gMixerInUse) {
    state_->done = true;
    state_->busy = true;  // take() reports it
    return;
  }
  worker_ = std::thread([state = state_, options = options_, whenDone = std::move(whenDone)] {
    std::string error;
    const bool opened = tryOpen(options, error);
    {
      std::lock_guard lock(state->mutex);
      state->opened = opened;
      state->error = std::move(error);
      state->done = true;
    }
    if (whenDone) whenDone();
    SDL_TLSCleanup();  // SDL's per-thread error text: a thread SDL did not start must free it itself
  });
}

AudioOpening::~AudioOpening() {
  if (worker_.joinable()) worker_.join();
  // Opened but never taken: close the mixer the worker opened, on this thread.
  if (!taken_ && state_->opened) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool AudioOpening::done() const {
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

std::unique_ptr<Audio> AudioOpening::take() {
  if (taken_ || !done()) return nullptr;
  if (worker_.joinable()) worker_.join();
  taken_ = true;
  if (state_->busy) return mixerTaken();
  return finishOpening(options_, state_->opened, state_->error);
}

SdlAudio::SdlAudio(const SdlAudioOptions& options, std::string driverName)
    : options_(options),
      driver_(std::move(driverName)),
      registry_(std::make_shared<Registry>()),
      idle_([this](bool running) { runDevice(device_, running); }) {
  gMixerInUse = true;
  // SDL_mixer keeps its device's id to itself; it is the one output device open (the game opens no other).
  for (SDL_AudioDeviceID id = 1; id <= 16 && !device_; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) device_ = id;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels))
    bytesPerSecond_ = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  options_.initialVoices = std::max(1, options_.initialVoices);
  options_.maximumVoices = std::max(options_.initialVoices, options_.maximumVoices);
  owners_.assign(static_cast<size_t>(Mix_AllocateChannels(options_.initialVoices)), 0);
}

SdlAudio::~SdlAudio() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gMixerInUse = false;
}

const SdlAudio::DecodedClip* SdlAudio::decoded(const AudioClip& clip) {
  if (clip.backend && registry_->live.count(clip.backend.get()))
    return static_cast<const DecodedClip*>(clip.backend.get());
  Mix_Chunk* chunk = nullptr;
  std::string why = "the clip has no data";
  if (!clip.bytes.empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes.data(), static_cast<int>(clip.bytes.size()));
    // Closed here: SDL_mixer 2.6 leaks the stream on some of its failure paths when asked to close it.
    chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (!chunk) why = Mix_GetError();
    if (rw) SDL_RWclose(rw);
  } else if (!clip.path.empty()) {
    chunk = Mix_LoadWAV(clip.path.c_str());
    if (!chunk) why = Mix_GetError();
  }
  if (!chunk) logWarning("audio: cannot decode clip \"" + clip.name + "\": " + why);
  auto decodedClip = std::make_shared<DecodedClip>(chunk, registry_);
  registry_->live.insert(decodedClip.get());
  clip.backend = decodedClip;  // a failed decode is remembered too, so it is reported once
  return decodedClip.get();
}

int SdlAudio::freeChannel() {
  for (size_t c = 0; c < owners_.size(); ++c)
    if (!Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
  int have = static_cast<int>(owners_.size());
  if (have >= options_.maximumVoices) return -1;
  int want = std::min(options_.maximumVoices, have * 2);
  owners_.resize(static_cast<size_t>(Mix_AllocateChannels(want)), 0);
  return static_cast<int>(owners_.size()) > have ? have : -1;
}

Audio::Voice SdlAudio::play(const AudioClip& clip, bool loop, float volume) {
  const DecodedClip* d = decoded(clip);
  if (!d->chunk) return 0;
  int channel = freeChannel();
  if (channel < 0) {
    logWarning("audio: all " + std::to_string(owners_.size()) + " channels are busy; \"" + clip.name +
               "\" is not played");
    return 0;
  }
  // The device runs before the channel starts, so that the sound's first samples are mixed in time.
  idle_.beforePlay();
  // The volume is set before the start so that no sample sounds at the channel's old volume.
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  if (Mix_PlayChannel(channel, d->chunk, loop ? -1 : 0) < 0) {
    logWarning("audio: cannot play \"" + clip.name + "\": " + Mix_GetError());
    return 0;
  }
  Voice voice = next_++;
  if (Voice old = owners_[static_cast<size_t>(channel)]) {
    channels_.erase(old);
    idle_.stopped(old);
  }
  owners_[static_cast<size_t>(channel)] = voice;
  channels_[voice] = channel;
  const double seconds = bytesPerSecond_ > 0 ? d->chunk->alen / bytesPerSecond_ : double(clip.length);
  idle_.started(voice, loop ? AudioIdle::kForever : seconds);
  return voice;
}

void SdlAudio::stop(Voice voice) {
  auto it = channels_.find(voice);
  if (it == channels_.end()) return;
  Mix_HaltChannel(it->second);
  owners_[static_cast<size_t>(it->second)] = 0;
  channels_.erase(it);
  idle_.stopped(voice);
}

bool SdlAudio::isPlaying(Voice voice) const {
  auto it = channels_.find(voice);
  return it != channels_.end() && Mix_Playing(it->second) != 0;
}

void SdlAudio::setVolume(Voice voice, float volume) {
  auto it = channels_.find(voice);
  if (it != channels_.end())
    Mix_Volume(it->second, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudio::advance(float dt) {
  idle_.advance(dt, [this](Voice voice) { return isPlaying(voice); });
}

double SdlAudio::idleSeconds() const { return idle_.secondsToPause(); }

int SdlAudio::playingVoices() const { return Mix_Playing(-1); }

}  // namespace engine::sdl
