// Stand-ins for the browser's Web Audio and document under node, so that SDL's emscripten audio driver opens
// and SDL2_mixer can be checked there; nothing is played.
if (typeof document === 'undefined') {
  globalThis.document = {addEventListener() {}, removeEventListener() {}, getElementById() { return null; }};
}
if (typeof navigator === 'undefined') globalThis.navigator = {};
if (typeof AudioContext === 'undefined') {
  globalThis.AudioContext = class {
    constructor() { this.sampleRate = 22050; this.state = 'running'; this.destination = {}; }
    createScriptProcessor() { return {connect() {}, disconnect() {}}; }
    resume() {}
    close() {}
  };
}
