// The web page played by touch in headless Chromium on a 360 × 780 phone: the music held back until the
// idle menu sleeps, then starting as it arrives; mute the music (the first touch resumes the page's audio),
// an idle menu that asks for no animation frames, costs less than a bare frame loop and suspends its audio;
// Play → Easy → level 1 built grey while its picture is held back and showing
// it once it arrives (on time, though the page slept), every tray piece taken by a press 20 CSS px beside
// its box and none by a press 30 CSS px beside, a piece dropped half off the board returns to the
// tray, the back button during the video ad closes the ad (no reward before its countdown ends) and the
// game stays, a video watched to its end (its countdown drawn each second, its close and reward on time),
// the 8 s time-out of an unanswered hint request asked for after the page slept, the level solved with
// touch drags from the page's state dump, then a reload keeps the progress and the muted switch; last, a damaged
// saved record is logged and read as its default; the back button and Escape are the back key,
// Escape on the quit question answers no, and a confirmed quit stays on the menu (no page before) or goes back to the page before. A screenshot of each screen
// goes to the screenshot folder; the figures (load to the first menu frame, drag frame, first-frame bytes,
// wasm size) are printed at the end.
//   node web/test/browser_test.mjs SITE_DIR SHOT_DIR
import {mkdtempSync, rmSync, statSync, mkdirSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, dirname, join, resolve} from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from '../serve.mjs';
import {cpuMeter, installFrameProbe} from './idle_probe.mjs';

const [siteDir, shotDir] = process.argv.slice(2);
if (!siteDir || !shotDir) {
  console.error('usage: node browser_test.mjs SITE_DIR SHOT_DIR');
  process.exit(2);
}
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const PHONE = {width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const STEP_TIMEOUT_MS = 20000;

const problems = [];  // the page's console errors, uncaught exceptions and failed requests
const logLines = [];  // every console line of the page
const held = [];      // requests held back: {pattern, request}
const figures = {};
let page;

function fail(message) {
  message = `${step}: ${message}`;
  const tail = problems.length ? `\nthe page reported:\n  ${problems.join('\n  ')}` : '\n(the page reported no errors)';
  throw new Error(message + tail);
}

const sleep = ms => new Promise(done => setTimeout(done, ms));
// One browser frame (or 200 ms, should the tab be in the background, where animation frames pause).
const nextFrame = () => page.evaluate(() => new Promise(done => {
  (window.testFrame || requestAnimationFrame)(() => done());
  setTimeout(done, 200);
}));
let step = 'start';  // what the test is doing, for the failure message

async function dump() {
  return JSON.parse(await page.evaluate(() => Module.tangramDump()));
}

// Polls the dump until test(d) holds; fails naming what was awaited, with the last dump's key facts.
async function waitFor(what, test, timeoutMs = STEP_TIMEOUT_MS) {
  const end = Date.now() + timeoutMs;
  let d;
  for (;;) {
    d = await dump();
    if (test(d)) return d;
    if (Date.now() > end) {
      const facts = {activeScene: d.activeScene, panels: d.panels, menus: d.menus && {
        frontScreen: d.menus.frontScreen, chooserShown: d.menus.chooserShown, isLock: d.menus.isLock}};
      fail(`timed out waiting for ${what}; last state ${JSON.stringify(facts)}`);
    }
    await sleep(150);
  }
}

// Holds back the next request whose URL matches pattern until release().
function holdRequest(pattern) {
  const hold = {pattern, request: null, released: false};
  held.push(hold);
  return {
    waiting: () => hold.request !== null,
    release: () => {
      hold.released = true;
      if (hold.request) hold.request.continue();
    },
  };
}

function routeRequest(request) {
  const hold = held.find(h => !h.released && !h.request && h.pattern.test(request.url()));
  if (hold) hold.request = request;
  else request.continue();
}

// Waits until the object's screen rectangle has stopped moving (slides bounce for a second), and returns
// the dump then.
async function waitStill(name, what) {
  const rectOf = typeof name === 'function' ? name : d => d.objects[name];
  let last = null;
  return waitFor(what, d => {
    const r = rectOf(d);
    const same = r && last && JSON.stringify(r) === JSON.stringify(last);
    last = r;
    return same;
  });
}

// Drawable pixels of the dump to the page's CSS pixels.
async function toPage(p) {
  const m = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, sx: r.width / Module.canvas.width, sy: r.height / Module.canvas.height};
  });
  return {x: m.left + p[0] * m.sx, y: m.top + p[1] * m.sy};
}

const centre = r => [r.x + r.w / 2, r.y + r.h / 2];

async function tapAt(p) {
  const at = await toPage(p);
  await page.touchscreen.tap(at.x, at.y);
  await nextFrame();
}

async function tapObject(d, name) {
  const r = d.objects[name];
  if (!r) fail(`no object "${name}" on screen`);
  await tapAt(centre(r));
}

// A touch drag from a to b (drawable pixels) in `moves` steps, one browser frame each.
async function drag(a, b, moves = 12, beforeRelease) {
  const from = await toPage(a);
  const to = await toPage(b);
  await page.touchscreen.touchStart(from.x, from.y);
  await nextFrame();
  for (let k = 1; k <= moves; ++k) {
    const t = k / moves;
    await page.touchscreen.touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    await nextFrame();
  }
  if (beforeRelease) await beforeRelease();
  await page.touchscreen.touchEnd();
  await nextFrame();
}

async function shot(name) {
  await nextFrame();
  await page.screenshot({path: join(shotDir, name)});
}

// Loads the page and waits for its first drawn main menu frame; returns the milliseconds from navigation.
async function load(how) {
  await how();
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstMenuFrameMs !== undefined,
                             {timeout: 60000}).catch(() => fail('the main menu never drew'));
  return page.evaluate(() => Module.firstMenuFrameMs);
}

// Waits until the page asks for no animation frames (the game idle); fails after timeoutMs.
async function waitAsleep(what, timeoutMs = 5000) {
  await page.waitForFunction(() => Module.tangramAsleep(), {timeout: timeoutMs, polling: 50})
    .catch(() => fail(`the page never went to sleep ${what}`));
}

// Milliseconds until a log line containing text comes, counted from `since` (Date.now()); fails after
// timeoutMs.
async function logLineAfter(text, since, timeoutMs = STEP_TIMEOUT_MS) {
  for (;;) {
    if (logLines.some(l => l.includes(text))) return Date.now() - since;
    if (Date.now() - since > timeoutMs) fail(`no log line "${text}" within ${timeoutMs} ms`);
    await sleep(20);
  }
}

// How far p lies outside box b (drawable pixels); 0 inside.
const outside = (b, p) => Math.hypot(Math.max(b.x - p[0], 0, p[0] - b.x - b.w), Math.max(b.y - p[1], 0, p[1] - b.y - b.h));
const within = (r, p) => p[0] >= r.x && p[0] <= r.x + r.w && p[1] >= r.y && p[1] <= r.y + r.h;

// Holds a touch at p (drawable pixels) until the page has stepped two frames with it, and returns the
// piece then held (in front of the board), or undefined; then lets go.
async function heldByPressAt(p) {
  const at = await toPage(p);
  await page.evaluate(() => { Module.tangramFrameStats(); window.testStepped = 0; });
  await page.touchscreen.touchStart(at.x, at.y);
  await page.waitForFunction(() => {
    window.testStepped += Module.tangramFrameStats().stepped;
    return window.testStepped >= 2;
  }, {timeout: STEP_TIMEOUT_MS, polling: 20}).catch(() => fail('the page stepped no frame with the touch'));
  const held = (await dump()).game.pieces.find(q => q.depth < -0.015);
  await page.touchscreen.touchEnd();
  await nextFrame();
  return held;
}

// The level as first built, every piece in its tray slot, taking touches.
const asBuilt = (d, pieces) => !d.game.isLock && pieces.every(t => {
  const q = d.game.pieces.find(q => q.id === t.id);
  return q && q.pickable && q.depth === 0 && Math.abs(q.origin[0] - t.origin[0]) < 0.5 &&
         Math.abs(q.origin[1] - t.origin[1]) < 0.5;
});

// Every tray piece, pressed 20 CSS px beside its box where no other piece is as near, is taken; 30 CSS px
// beside (beyond the 24 CSS px reach), nothing is. The dump's pixels are drawable ones, the page's ratio
// times CSS pixels. A piece let go in the tray takes presses by its square tray box from then on, so the
// far presses come first and the board is built again after each piece taken. Returns "taken of pieces".
async function pressesBesideTrayPieces(d) {
  const ratio = await page.evaluate(() => Module.canvas.width / Module.canvas.getBoundingClientRect().width);
  const tray = d.objects.pContainer;
  const pieces = d.game.pieces.filter(p => p.cell[0] === -1);
  const besidePoint = (p, css) => {
    const gap = css * ratio, b = p.bounds;
    return [[b.x - gap, b.y + b.h / 2], [b.x + b.w + gap, b.y + b.h / 2], [b.x + b.w / 2, b.y - gap],
            [b.x + b.w / 2, b.y + b.h + gap]]
        .find(q => within(tray, q) && pieces.every(o => o.id === p.id || outside(o.bounds, q) > gap + 2 * ratio));
  };
  let far = 0;
  for (const p of pieces) {
    const at = besidePoint(p, 30);
    if (!at) continue;
    ++far;
    const held = await heldByPressAt(at);
    if (held) fail(`a press 30 CSS px beside piece ${p.id}, beyond the reach, took piece ${held.id}`);
  }
  let taken = 0;
  for (const p of pieces) {
    const at = besidePoint(p, 20);
    if (!at) fail(`no point 20 CSS px beside piece ${p.id} lies in the tray nearer it than other pieces`);
    const held = await heldByPressAt(at);
    if (!held || held.id !== p.id) fail(`a press 20 CSS px beside piece ${p.id} took ${held ? 'piece ' + held.id : 'nothing'}`);
    ++taken;
    await waitFor(`piece ${p.id} back in the tray`, d => d.game.pieces.find(q => q.id === p.id).depth === 0);
    await tapObject(await dump(), 'btnRetry');
    await waitFor('the level built again', d => asBuilt(d, pieces));
  }
  if (far === 0) fail('no point 30 CSS px beside any tray piece lies in the tray clear of the others');
  return `${taken} of ${pieces.length} (and none by ${far} presses 30 CSS px beside)`;
}

async function menuIdle(d) {
  return d.menus && d.menus.frontScreen === 'mainMenu' && !d.menus.isLock;
}

// Fake insets of a phone with a notch and a home bar (CSS px), and the shapes a player's screen may have.
const INSETS = {top: 44, bottom: 34};
const SHAPES = [[360, 640], [360, 780], [412, 915], [820, 1180], [1180, 820], [780, 360]];

// The pressable controls of a dump that reach into the insets or out of the window (drawable pixels).
function controlsUnderInsets(d, scale) {
  const top = INSETS.top * scale, bottom = d.window.height - INSETS.bottom * scale;
  return d.controls.filter(c => c.reachable && !c.blocker)
      .filter(c => c.drawn.y < top - 0.5 || c.drawn.y + c.drawn.h > bottom + 0.5 || c.drawn.x < -0.5 ||
                   c.drawn.x + c.drawn.w > d.window.width + 0.5)
      .map(c => `${c.name} at ${Math.round(c.drawn.y)}..${Math.round(c.drawn.y + c.drawn.h)}`);
}

// At every shape, the level grid and the game screen with the insets: shots, and every control clear.
async function everyShape() {
  await page.evaluate(i => {
    document.documentElement.style.setProperty('--inset-top', i.top + 'px');
    document.documentElement.style.setProperty('--inset-bottom', i.bottom + 'px');
  }, INSETS);
  const scale = PHONE.deviceScaleFactor;
  let d;
  for (const [w, h] of SHAPES) {
    step = `the level grid at ${w} x ${h}`;
    await page.setViewport({...PHONE, width: w, height: h});
    d = await waitFor('the canvas to take the shape', d => d.window.width === w * scale && d.window.height === h * scale);
    d = await waitStill(d => d.menus.levels[0].rect, 'the level grid to settle');
    await shot(`20-level-grid-${w}x${h}.png`);
    for (const c of controlsUnderInsets(d, scale)) fail(`${c} lies under the safe-area insets or off the window`);
    step = `the game at ${w} x ${h}`;
    await tapAt(centre(d.menus.levels[0].rect));
    await waitFor('the game screen', d => d.menus.frontScreen === 'game' && !d.menus.isLock);
    d = await waitStill('chessboard', 'the game screen to slide in');
    await shot(`21-game-${w}x${h}.png`);
    for (const c of controlsUnderInsets(d, scale)) fail(`${c} lies under the safe-area insets or off the window`);
    await tapObject(d, 'btnMenu');
    await waitFor('the level grid again', d => d.menus.frontScreen === 'levelSelection' && !d.menus.isLock);
  }
  await page.evaluate(() => {
    document.documentElement.style.removeProperty('--inset-top');
    document.documentElement.style.removeProperty('--inset-bottom');
  });
  await page.setViewport(PHONE);
  await waitFor('the canvas back to the phone', d => d.window.width === PHONE.width * scale);
}

// Touch drags that take piece id to its target cell, the finger travelling as far as the origin must.
async function dragToTarget(id) {
  const p = (await dump()).game.pieces.find(p => p.id === id);
  if (p.cell[0] === p.target[0] && p.cell[1] === p.target[1]) return;
  await drag(p.grab, [Math.round(p.grab[0] + p.targetOrigin[0] - p.origin[0]),
                      Math.round(p.grab[1] + p.targetOrigin[1] - p.origin[1])], 12);
  await waitFor(`piece ${id} on its target`, d => {
    const q = d.game.pieces.find(q => q.id === id);
    return q && q.cell[0] === q.target[0] && q.cell[1] === q.target[1];
  }, 5000);
}

async function turnMidLevel() {
  step = 'a level turned mid-play';
  const scale = PHONE.deviceScaleFactor;
  let d = await waitStill(d => d.menus.levels[0].rect, 'the level grid to settle');
  await tapAt(centre(d.menus.levels[0].rect));
  await waitFor('level 1 again', d => d.menus.frontScreen === 'game' && !d.menus.isLock && d.game.pieces.length > 2 &&
                d.game.pieces.every(p => p.pickable));
  d = await waitStill('chessboard', 'the game screen to slide in');
  const [first, second] = d.game.pieces.map(p => p.id);
  await dragToTarget(first);
  // The second piece is lifted and held over the board when the phone turns.
  const p = (await dump()).game.pieces.find(p => p.id === second);
  const from = await toPage(p.grab);
  await page.touchscreen.touchStart(from.x, from.y);
  await nextFrame();
  const mid = [p.grab[0], d.game.board.y + d.game.board.h / 2];
  const midPage = await toPage(mid);
  await page.touchscreen.touchMove(midPage.x, midPage.y);
  await nextFrame();
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width});
  d = await waitFor('the canvas to turn', d => d.window.width === PHONE.height * scale);
  await sleep(300);
  d = await dump();
  await shot('22-turned-holding-a-piece.png');
  const heldNow = d.game.pieces.find(q => q.id === second);
  const placed = d.game.pieces.find(q => q.id === first);
  if (placed.cell[0] !== placed.target[0] || placed.cell[1] !== placed.target[1])
    fail(`the placed piece left its cell when the phone turned: ${placed.cell}`);
  // The held piece follows the finger on: moved by what its origin still lacks, it lands on its cell.
  const end = [mid[0] + heldNow.targetOrigin[0] - heldNow.origin[0], mid[1] + heldNow.targetOrigin[1] - heldNow.origin[1]];
  for (let k = 1; k <= 8; ++k) {
    const at = await toPage([mid[0] + (end[0] - mid[0]) * k / 8, mid[1] + (end[1] - mid[1]) * k / 8]);
    await page.touchscreen.touchMove(at.x, at.y);
    await nextFrame();
  }
  await page.touchscreen.touchEnd();
  await nextFrame();
  await waitFor('the held piece on its cell after the turn', d => {
    const q = d.game.pieces.find(q => q.id === second);
    return q && q.cell[0] === q.target[0] && q.cell[1] === q.target[1];
  }, 5000);
  // The rest come from the tray's new slots, and the level is won sideways.
  for (const id of d.game.pieces.map(p => p.id)) await dragToTarget(id);
  await waitFor('the level-complete panel after the turn', d => d.game.isWin && d.panels.includes('panelWin'));
  await sleep(1500);
  await shot('23-won-after-the-turn.png');
  await page.setViewport(PHONE);
  await waitFor('the canvas back to the phone', d => d.window.width === PHONE.width * scale);
}

async function run(url, served) {
  // ---- main menu: mute the music ----
  step = 'main menu';
  const musicHeld = holdRequest(/sound\/bgmusic\.ogg$/);
  figures.loadMs = await load(() => page.goto(url));
  const firstFrameFiles = ['/index.html', '/tangram.js', '/tangram.wasm', '/tangram.data'];
  figures.firstFrameBytes = firstFrameFiles.reduce((sum, f) => sum + (served.get(f) || 0), 0);
  for (const f of firstFrameFiles) if (!served.get(f)) fail(`the first frame came without ${f}`);
  let d = await waitFor('the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu' && d.objects.ToggleMusic);
  if (d.window.width !== PHONE.width * PHONE.deviceScaleFactor)
    fail(`the canvas draws ${d.window.width} pixels wide, not the device's ${PHONE.width * PHONE.deviceScaleFactor}`);
  if (d.menus.musicMuted) fail('a fresh profile starts with the music muted');
  await sleep(1200);  // the menu's fade from black
  // The music is on its way while the menu sleeps: it starts as it arrives.
  await waitAsleep('on the main menu while the music is on its way');
  if (!musicHeld.waiting()) fail('the page did not ask for the music');
  const musicReleased = Date.now();
  musicHeld.release();
  figures.musicMs = await logLineAfter('web: the music arrived', musicReleased, 5000);
  await waitFor('the music playing', d => d.menus.musicPlaying, 3000);
  // The audio context's states from here on: muting stops the music, and the page's audio is suspended
  // soon after the switch's click has sounded, so a single look after the touch could miss it running.
  const audioBefore = await page.evaluate(() => {
    const context = Module.SDL2.audioContext;
    window.audioStates = [];
    context.addEventListener('statechange', () => window.audioStates.push(context.state));
    return context.state;
  });
  await tapObject(d, 'ToggleMusic');
  const audioAfter = await page.evaluate(() => [...window.audioStates, Module.SDL2.audioContext.state]);
  figures.audio = `${audioBefore} before the first touch, ${audioAfter.join(' then ')} after it`;
  // Headless Chromium lets a page's audio run before any input, so only the states after the touch count.
  if (audioBefore !== 'running' && !audioAfter.includes('running'))
    fail(`the page's audio stayed ${audioAfter.join(', ')} after the first touch`);
  d = await waitFor('the music switch to mute', d => d.menus.musicMuted && d.menus.toggles.ToggleMusic.isOn);
  await shot('01-main-menu.png');

  // An idle page draws nothing, asks for no animation frames, and costs less than a bare frame loop.
  await sleep(1500);
  await waitAsleep('on the muted main menu');
  await page.evaluate(() => Module.tangramFrameStats());
  const requestsBefore = await page.evaluate(() => window.tangramProbe.requests);
  const quiet = cpuMeter(page.browser().process().pid);
  await sleep(2000);
  const quietCpu = quiet.stop().renderer;
  // The browser's animation frames keep coming (the page is not throttled) while the game draws nothing.
  const loop = cpuMeter(page.browser().process().pid);
  const browserFrames = await page.evaluate(() => new Promise(done => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (performance.now() - t0 < 2000 ? (++n, window.testFrame(tick)) : done(n));
    window.testFrame(tick);
  }));
  const loopCpu = loop.stop().renderer;
  const idle = await page.evaluate(() => Module.tangramFrameStats());
  const requests = (await page.evaluate(() => window.tangramProbe.requests)) - requestsBefore;
  figures.idle = `${browserFrames} browser frames, ${idle.stepped} game steps, ${idle.drew} drawn, ` +
                 `${requests} animation frames asked for by the game`;
  figures.idleCpu = `renderer ${quietCpu.toFixed(2)} s idle, ${loopCpu.toFixed(2)} s under a bare frame loop`;
  if (browserFrames < 40) fail(`only ${browserFrames} browser frames in 2 s: the idle check would prove nothing`);
  if (idle.drew !== 0) fail(`the idle main menu drew ${idle.drew} frames in 2 s`);
  if (requests !== 0) fail(`the idle main menu asked for ${requests} animation frames in 4 s`);
  if (loopCpu < 0.04) fail(`a bare frame loop cost the renderer only ${loopCpu} s: the CPU check would prove nothing`);
  if (quietCpu * 2 > loopCpu)
    fail(`the idle menu cost the renderer ${quietCpu} s in 2 s, a bare frame loop ${loopCpu} s`);
  // Muted, with no effect sounding, the page's audio is suspended.
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', {timeout: 5000, polling: 50})
    .catch(() => fail('the muted menu kept its audio running'));

  // "Rate this game" opens the store in a new tab; this page stays.
  step = 'Rate this game';
  const opened = new Promise(done => page.browser().once('targetcreated', t => done(t)));
  await tapObject(d, 'btnReview');
  const tab = await Promise.race([opened, sleep(5000).then(() => null)]);
  if (!tab) fail('"Rate this game" opened no new tab');
  figures.reviewTab = tab.url();
  const tabPage = await tab.page().catch(() => null);
  if (tabPage) await tabPage.close().catch(() => {});
  await page.bringToFront();

  // ---- Play → Easy → level 1 ----
  step = 'play, easy, level 1';
  await tapObject(d, 'btnStart');
  await waitFor('the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown && !d.menus.isLock);
  d = await waitStill('btneasy', 'the level screen to slide in');
  await shot('02-difficulties.png');
  await tapObject(d, 'btneasy');
  await waitFor('the level grid of Easy', d => !d.menus.chooserShown && d.menus.difficulty === 0 &&
                d.menus.levels && d.menus.levels[0] && d.menus.levels[0].shown && !d.menus.isLock);
  d = await waitStill(d => d.menus.levels[0].rect, 'the level grid to settle');
  if (d.menus.levels[0].solved || !d.menus.levels[1].locked) fail('a fresh profile has level 1 open and 2 locked');
  await shot('03-level-grid.png');
  // Level 1's picture is held back on its way: the board is built anyway, grey, and takes it on arrival.
  const pictureHeld = holdRequest(/Tangram\/Materials\/tex0_0\.jpg$/);
  await tapAt(centre(d.menus.levels[0].rect));
  await waitFor('level 1 on the board, its picture on the way', d => d.game && d.game.currentScene === 2 &&
                d.game.pieces.length > 0 && pictureHeld.waiting());
  await waitStill('chessboard', 'the game screen to slide in');
  if (!logLines.some(l => l.includes('picture "Tangram/Materials/tex0_0" is late')))
    fail('the board waited for its picture instead of building grey');
  await shot('04-level-1-picture-late.png');
  await waitAsleep('on the grey board');
  const pictureReleased = Date.now();
  pictureHeld.release();
  figures.pictureMs = await logLineAfter('late picture "Tangram/Materials/tex0_0" arrived', pictureReleased);
  if (figures.pictureMs > 2000)
    fail(`the picture reached the sleeping page's pieces only after ${figures.pictureMs} ms`);
  await waitFor('level 1 on the board', d => d.game && d.game.currentScene === 2 && d.game.cLevel === 0 &&
                d.game.pieces.length > 0 && d.game.pieces.every(p => p.pickable) && !d.game.isLock);
  d = await waitStill('chessboard', 'the game screen to slide in');
  await shot('05-level-1.png');

  // ---- tray pieces a finger can take: 20 CSS px beside a piece's box takes it, 30 CSS px takes nothing ----
  step = 'presses beside tray pieces';
  figures.besideTaken = await pressesBesideTrayPieces(d);
  d = await dump();

  // ---- a piece dropped half off the board goes back to the tray ----
  step = 'the refused drop';
  const board = d.game.board;
  const widest = d.game.pieces.reduce((a, b) => (b.bounds.w > a.bounds.w ? b : a));
  const before = widest.origin;
  let held;
  await drag(widest.grab, [widest.grab[0], board.y + board.h / 2], 10, async () => {
    // Held at full size: move it so that its middle lies on the board's right edge.
    held = (await dump()).game.pieces.find(p => p.id === widest.id);
    const b = held.bounds;
    const finger = [widest.grab[0], board.y + board.h / 2];
    const to = await toPage([finger[0] + (board.x + board.w - (b.x + b.w / 2)), finger[1]]);
    await page.touchscreen.touchMove(to.x, to.y);
    await nextFrame();
    await nextFrame();
    await shot('06-piece-half-off.png');
  });
  d = await waitFor('the piece back in the tray', d => {
    const p = d.game.pieces.find(p => p.id === widest.id);
    return p.cell[0] === -1 && Math.abs(p.origin[0] - before[0]) < 1 && Math.abs(p.origin[1] - before[1]) < 1;
  });
  await shot('07-piece-returned.png');

  // ---- the back button during the video ad closes the ad, with no reward before its countdown ends ----
  step = 'back during the video ad';
  const onTarget = d => d.game.pieces.filter(p => p.cell[0] === p.target[0] && p.cell[1] === p.target[1]).length;
  const placedBefore = onTarget(d);
  await tapObject(d, 'btnAdHint');
  d = await waitFor('the rewarded video', d => d.ads.fullScreenAd);
  const adShownAt = Date.now();
  await shot('07b-video-ad.png');
  await page.evaluate(() => history.back());
  d = await waitFor('the back button to close the video', d => !d.ads.fullScreenAd, 3000);
  // The countdown is 5 s: an ad gone sooner was closed by the key, not by the viewer at its end.
  if (Date.now() - adShownAt > 4000) fail('the video ad closed only when its countdown ran out');
  await sleep(1000);  // the network's reports (0.3 s) of the closed ad arrive
  d = await dump();
  if (d.game.currentScene !== 2 || !d.objects.chessboard) fail('the back key under the ad reached the game');
  if (onTarget(d) !== placedBefore) fail('a video closed before its countdown ended gave its reward');
  d = await waitFor('the game to take touches again', d => !d.game.isLock && d.game.pieces.every(p => p.pickable));

  // ---- a video watched to its end: its countdown drawn each second, the close and the reward on time
  // (the reward is a report due after the close; the page sleeps no longer than to it) ----
  step = 'the video watched to its end';
  await waitAsleep('on the board before the video');
  await tapObject(d, 'btnAdHint');
  d = await waitFor('the rewarded video', d => d.ads.fullScreenAd);
  const videoAt = Date.now();
  await page.evaluate(() => { window.tangramProbe.draws = []; });
  while ((d = await dump()).ads.fullScreenAd) {
    if (Date.now() - videoAt > 10000) fail('the video never closed itself');
    await sleep(50);
  }
  const videoMs = Date.now() - videoAt;
  const draws = await page.evaluate(() => {
    const t = window.tangramProbe.draws;
    window.tangramProbe.draws = null;
    return t;
  });
  const longestGap = Math.max(...draws.slice(1).map((t, i) => t - draws[i]));
  figures.video = `closed after ${(videoMs / 1000).toFixed(1)} s, ${draws.length} frames drawn, ` +
                  `at most ${(longestGap / 1000).toFixed(2)} s apart`;
  if (videoMs < 4500 || videoMs > 7000) fail(`the 5 s video closed after ${videoMs} ms`);
  // The countdown's steps (5 to 1) and the close: a step drawn late leaves a longer gap.
  if (draws.length < 4 || longestGap > 1350) fail(`the countdown was not drawn each second: ${figures.video}`);
  d = await waitFor('the reward: one more piece on its target', d => onTarget(d) > placedBefore, 3000);
  // The hinted piece stays where the hint put it; the others are free.
  const free = d => !d.game.isLock &&
    d.game.pieces.every(p => p.pickable || (p.cell[0] === p.target[0] && p.cell[1] === p.target[1]));
  d = await waitFor('the game to take touches again', free);

  // ---- a hint request the ad network never answers: the waiting indicator (a pulsing bar, so the page
  // stays awake under it) gives up after 8 s ----
  step = 'the unanswered hint request';
  await waitAsleep('on the board before the hint request');
  await page.evaluate(() => Module.tangramHoldAdReports(true));
  const askedAt = Date.now();
  await tapObject(d, 'btnAdHint');
  await waitFor('the waiting indicator', d => d.ads.loadingShown, 3000);
  figures.hintTimeoutMs = await logLineAfter('no answer to the rewarded advertisement request in 8 s', askedAt, 12000);
  if (figures.hintTimeoutMs < 7900 || figures.hintTimeoutMs > 9500)
    fail(`the 8 s time-out came after ${figures.hintTimeoutMs} ms`);
  await waitFor('the waiting indicator to close', d => !d.ads.loadingShown, 2000);
  await page.evaluate(() => Module.tangramHoldAdReports(false));
  // The reports held back come now: the video they open is closed with the back button.
  await sleep(1000);
  if ((await dump()).ads.fullScreenAd) {
    await page.evaluate(() => history.back());
    await waitFor('the late video to close', d => !d.ads.fullScreenAd, 3000);
  }
  d = await waitFor('the game to take touches again', free);

  // ---- solve level 1 with touch drags ----
  step = 'solving level 1';
  await page.evaluate(() => Module.tangramFrameStats());
  for (const id of d.game.pieces.map(p => p.id)) {
    const p = (await dump()).game.pieces.find(p => p.id === id);
    if (p.cell[0] === p.target[0] && p.cell[1] === p.target[1]) continue;  // the hinted piece
    // The press keeps the origin's offset from the finger: the finger travels as far as the origin must.
    const end = [Math.round(p.grab[0] + p.targetOrigin[0] - p.origin[0]),
                 Math.round(p.grab[1] + p.targetOrigin[1] - p.origin[1])];
    await drag(p.grab, end, 20);
    await waitFor(`piece ${id} on its target`, d => {
      const q = d.game.pieces.find(q => q.id === id);
      return q && q.cell[0] === q.target[0] && q.cell[1] === q.target[1];
    }, 5000);
  }
  const dragFrames = (await page.evaluate(() => Module.tangramFrameStats())).drawnMs.sort((a, b) => a - b);
  figures.dragFrameMs = dragFrames[Math.floor(dragFrames.length / 2)];
  figures.dragFrames = dragFrames.length;
  d = await waitFor('the level-complete panel', d => d.game.isWin && d.panels.includes('panelWin'));
  await sleep(1500);
  await shot('08-level-complete.png');

  if (!logLines.includes('web: the music arrived')) fail('the music never arrived');
  // The effects played so far (the click, the win: the preloaded Ogg) decoded.
  const undecoded = logLines.filter(l => l.includes('cannot decode clip'));
  if (undecoded.length) fail(`a sound did not decode: ${undecoded.join('; ')}`);

  // ---- reload: level 1 solved, level 2 open, the music still muted ----
  step = 'the reload';
  await page.waitForFunction(() => !Module.tangramStorageBusy(), {timeout: 10000})
    .catch(() => fail('the saved data never reached IndexedDB'));
  await load(() => page.reload());
  d = await waitFor('the main menu after the reload', d => d.menus && d.menus.frontScreen === 'mainMenu');
  if (!d.menus.musicMuted || !d.menus.toggles.ToggleMusic.isOn) fail('the muted music switch came back on');
  await sleep(1200);
  // The mouse works as well as touch.
  const start = await toPage(centre(d.objects.btnStart));
  await page.mouse.click(start.x, start.y);
  await waitFor('the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown && !d.menus.isLock);
  d = await waitStill('btneasy', 'the level screen to slide in');
  await tapObject(d, 'btneasy');
  await waitFor('the level grid after the reload', d => !d.menus.chooserShown && d.menus.levels &&
                d.menus.levels[1] && d.menus.levels[1].shown && !d.menus.isLock);
  d = await waitStill(d => d.menus.levels[1].rect, 'the level grid to settle');
  if (!d.menus.levels[0].solved) fail('level 1 is not solved after the reload');
  if (d.menus.levels[1].locked) fail('level 2 is still locked after the reload');
  await sleep(800);  // the Continue button's pop-up
  await shot('09-level-grid-after-reload.png');

  // ---- landscape: the screen arranged side by side ----
  step = 'landscape';
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width});
  d = await waitFor('the canvas to follow the rotation', d => d.window.width === PHONE.height * PHONE.deviceScaleFactor &&
                    d.window.height === PHONE.width * PHONE.deviceScaleFactor);
  await sleep(500);
  await shot('10-landscape.png');
  await page.setViewport(PHONE);
  await waitFor('the canvas to follow back to portrait', d => d.window.width === PHONE.width * PHONE.deviceScaleFactor);

  // ---- every screen shape, with a phone's safe-area insets faked: no control under them ----
  await everyShape();

  // ---- a level begun upright, turned with pieces on the board, in the tray and one in the hand ----
  await turnMidLevel();

  // ---- a damaged saved record: one log line, the key's default, the record left as it was ----
  step = 'the damaged record';
  await page.evaluate(() => new Promise((done, failed) => {
    const open = indexedDB.open('tangram-saved-data');
    open.onsuccess = () => {
      const tx = open.result.transaction('prefs', 'readwrite');
      tx.objectStore('prefs').put({v: {not: 'a number'}, raise: false}, 'sound');
      tx.oncomplete = () => done(open.result.close());
      tx.onerror = () => failed(tx.error);
    };
  }));
  const linesBefore = logLines.length;
  await load(() => page.reload());
  d = await waitFor('the main menu on a damaged record', d => d.menus && d.menus.frontScreen === 'mainMenu');
  const damaged = logLines.slice(linesBefore).filter(l => l.includes('cannot read'));
  if (damaged.length !== 1) fail(`a damaged record gave ${damaged.length} log lines, not one`);
  const expected = problems.findIndex(p => p.includes('cannot read'));
  if (expected >= 0) problems.splice(expected, 1);  // the one error line this step asks for
  if (d.menus.musicMuted) fail('the default did not come back for the damaged record');
  // Nothing was lost: the damaged record is as it was, and level 1 is still solved.
  const kept = await page.evaluate(() => new Promise(done => {
    const open = indexedDB.open('tangram-saved-data');
    open.onsuccess = () => {
      const store = open.result.transaction('prefs').objectStore('prefs');
      const sound = store.get('sound');
      const solved = store.get('Tessivo_0_0');
      solved.onsuccess = () => done(open.result.close() || [JSON.stringify(sound.result), solved.result.v]);
    };
  }));
  if (kept[0] !== '{"v":{"not":"a number"},"raise":false}' || kept[1] !== 1)
    fail(`the damaged record or the progress beside it changed: ${JSON.stringify(kept)}`);
  // The record goes (as a write of the switch would replace it), so that the reloads below start clean.
  await page.evaluate(() => new Promise(done => {
    const open = indexedDB.open('tangram-saved-data');
    open.onsuccess = () => {
      const tx = open.result.transaction('prefs', 'readwrite');
      tx.objectStore('prefs').delete('sound');
      tx.oncomplete = () => done(open.result.close());
    };
  }));
  figures.damaged = damaged[0];

  // ---- the browser's back button and Escape are the back key; a confirmed quit leaves the page ----
  step = 'back and quit';
  await sleep(1200);
  await tapObject(d, 'btnStart');
  await waitFor('the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown && !d.menus.isLock);
  await waitStill('btneasy', 'the level screen to slide in');
  await page.evaluate(() => history.back());
  d = await waitFor('the back button to go back to the main menu', d => d.menus.currentScene === 0 && !d.menus.isLock);
  // Opened with no page before this one, Yes keeps the player on the menu.
  await page.evaluate(() => sessionStorage.setItem('tangramHadPageBefore', '0'));
  await load(() => page.reload());
  d = await waitFor('the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu');
  await sleep(1200);
  await page.keyboard.press('Escape');
  d = await waitFor('the quit question', d => d.menus.quitConfirmation);
  await shot('11-quit-question.png');
  await tapObject(d, 'btnQuitYes');
  d = await waitFor('the question to close, the page staying', d => !d.menus.quitConfirmation && !d.menus.quitRequested);
  if (!page.url().startsWith(url)) fail(`quitting with no page before left for ${page.url()}`);
  // Escape on the question answers no; with a page before (this tab opened about:blank first), Yes goes
  // back to it.
  await page.evaluate(() => sessionStorage.setItem('tangramHadPageBefore', '1'));
  await load(() => page.reload());
  await waitFor('the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu');
  await sleep(1200);
  await page.keyboard.press('Escape');
  await waitFor('the quit question', d => d.menus.quitConfirmation);
  await page.keyboard.press('Escape');
  await waitFor('Escape to answer no', d => !d.menus.quitConfirmation && !d.menus.quitRequested);
  if (!page.url().startsWith(url)) fail('Escape on the quit question left the page');
  await page.keyboard.press('Escape');
  d = await waitFor('the quit question again', d => d.menus.quitConfirmation);
  // Tapped without waiting for a frame after it: the page leaves at once.
  const yes = await toPage(centre(d.objects.btnQuitYes));
  await page.touchscreen.tap(yes.x, yes.y);
  const leaveBy = Date.now() + STEP_TIMEOUT_MS;
  while (page.url().startsWith(url)) {
    if (Date.now() > leaveBy) fail('a confirmed quit did not go back to the page before');
    await sleep(100);
  }
  figures.leftFor = page.url();
}

async function main() {
  mkdirSync(shotDir, {recursive: true});
  // Served from the folder above, so the page runs from a sub-folder: every path it uses is relative.
  const {server, url: root, sent: sentByPath} = await serve(dirname(resolve(siteDir)));
  const folder = basename(resolve(siteDir));
  const url = `${root}${folder}/`;
  const sent = {get: path => sentByPath.get(`/${folder}${path}`)};
  const profile = mkdtempSync(join(tmpdir(), 'tangram-chromium-'));
  const args = ['--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio', `--user-data-dir=${profile}`];
  // Chromium refuses to start as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args, protocolTimeout: 60000});
  const started = Date.now();
  try {
    page = await browser.newPage();
    await page.evaluateOnNewDocument(installFrameProbe);
    // This test holds and counts the page's own requests, which a service worker would answer out of the
    // test's sight: the page runs as in a browser without one (offline.mjs tests the worker).
    await page.evaluateOnNewDocument(() => { delete Navigator.prototype.serviceWorker; });
    page.on('console', m => {
      logLines.push(m.text());
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    await page.setRequestInterception(true);
    page.on('request', routeRequest);
    page.on('pageerror', e => problems.push(`uncaught: ${e.message}`));
    page.on('requestfailed', r => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
    page.on('response', r => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
    await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
    await run(url, sent);
    if (problems.length) fail('the page reported errors');
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
  }
  figures.wasmBytes = statSync(join(siteDir, 'tangram.wasm')).size;
  const mb = n => (n / 1e6).toFixed(2) + ' MB';
  console.log(`browser test passed in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${shotDir}`);
  console.log(`page load to the first drawn menu frame: ${figures.loadMs.toFixed(0)} ms`);
  console.log(`drag frame (input, engine step, draw; median of ${figures.dragFrames}): ${figures.dragFrameMs.toFixed(2)} ms`);
  console.log(`bytes of the first menu frame (page, script, wasm, preloaded data): ${mb(figures.firstFrameBytes)}`);
  console.log(`wasm: ${mb(figures.wasmBytes)}; idle main menu over 2 s: ${figures.idle}`);
  console.log(`idle main menu CPU over 2 s: ${figures.idleCpu}`);
  console.log(`to the sleeping page: the music started ${figures.musicMs} ms after its release, the late ` +
              `picture reached the pieces after ${figures.pictureMs} ms; the video: ${figures.video}; ` +
              `the unanswered hint request gave up after ${figures.hintTimeoutMs} ms`);
  console.log(`audio: ${figures.audio}; "Rate this game" opened ${figures.reviewTab}`);
  console.log(`tray pieces taken by a press 20 CSS px beside their box: ${figures.besideTaken}`);
  console.log(`damaged record: ${figures.damaged}`);
  console.log(`a confirmed quit went back to ${figures.leftFor}`);
  // Sent compressed (the build's .br copies): a phone on a slow link waits for every byte of it.
  if (figures.firstFrameBytes > 1.5e6)
    throw new Error(`the first menu frame needs ${mb(figures.firstFrameBytes)} over the wire, over 1.5 MB`);
}

main().catch(e => {
  const where = e.message.startsWith(step) ? '' : `${step}: `;
  console.error(`browser test FAILED: ${where}${e.message}`);
  process.exit(1);
});
