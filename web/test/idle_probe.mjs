// What an idle page costs and how fast it answers: CPU time of Chromium's processes by type (from /proc),
// and a probe in the page that counts the game's animation-frame requests and times a touch to its frame.
import {readFileSync, readdirSync} from 'node:fs';

const TICKS_PER_SECOND = 100;  // Linux's USER_HZ, the unit of /proc/PID/stat's CPU times

function readOr(path, fallback) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return fallback;
  }
}

// Every process under root (root included): pid -> {ticks, kind}.
function snapshot(rootPid) {
  const parent = new Map();
  const stat = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const text = readOr(`/proc/${name}/stat`, '');
    const close = text.lastIndexOf(')');
    if (close < 0) continue;
    const fields = text.slice(close + 2).split(' ');  // from the state (field 3) on
    parent.set(Number(name), Number(fields[1]));
    stat.set(Number(name), Number(fields[11]) + Number(fields[12]));  // utime + stime
  }
  const under = pid => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === rootPid) return true;
    return false;
  };
  const out = new Map();
  for (const [pid, ticks] of stat) {
    if (!under(pid)) continue;
    // A child rewrites its command line as one string: split at spaces too.
    const args = readOr(`/proc/${pid}/cmdline`, '').split(/[\0 ]/);
    const type = (args.find(a => a.startsWith('--type=')) || '').slice(7);
    const sub = (args.find(a => a.startsWith('--utility-sub-type=')) || '').slice(19);
    const kind = !type ? 'browser' : type === 'renderer' ? 'renderer' : type === 'gpu-process' ? 'gpu'
      : sub === 'audio.mojom.AudioService' ? 'audio' : 'other';
    out.set(pid, {ticks, kind});
  }
  return out;
}

/// Starts counting the CPU time of the browser (its process and every child); stop() gives the seconds
/// spent since, per kind: renderer, gpu, audio, browser, other. Processes that started meanwhile count whole.
export function cpuMeter(rootPid) {
  const start = snapshot(rootPid);
  return {
    stop() {
      const sums = {renderer: 0, gpu: 0, audio: 0, browser: 0, other: 0};
      for (const [pid, {ticks, kind}] of snapshot(rootPid))
        sums[kind] += (ticks - (start.get(pid)?.ticks ?? 0)) / TICKS_PER_SECOND;
      return sums;
    },
  };
}

/// Runs in the page before its scripts (page.evaluateOnNewDocument): every requestAnimationFrame call is
/// counted in tangramProbe.requests, except the test's own through testFrame. A tap is timed when
/// tangramProbe.tap = {frames: 0} is set: its touch's time (touchAt), the animation frames the game ran
/// after it until one drew (frames), and when that frame's callback returned (drawnAt); and while
/// tangramProbe.draws is an array, the times the game's frames drew go into it.
export function installFrameProbe() {
  const original = window.requestAnimationFrame.bind(window);
  const probe = {requests: 0, tap: null, draws: null};
  window.tangramProbe = probe;
  window.testFrame = original;
  window.requestAnimationFrame = function (callback) {
    ++probe.requests;
    return original(time => {
      callback(time);
      const tap = probe.tap;
      const timingTap = tap && tap.touchAt !== undefined && tap.drawnAt === undefined;
      if (!timingTap && !probe.draws) return;
      if (timingTap) ++tap.frames;
      if (Module.tangramFrameStats().drew === 0) return;
      const now = performance.now();
      if (timingTap) tap.drawnAt = now;
      if (probe.draws) probe.draws.push(now);
    });
  };
  window.addEventListener('touchstart', e => {
    if (probe.tap && probe.tap.touchAt === undefined) probe.tap.touchAt = e.timeStamp;
  }, {capture: true, passive: true});
}
