// What the idle page costs the browser: CPU seconds of Chromium's renderer, GPU process and audio service
// over a window of SECONDS on a blank page, a page that only runs an animation-frame loop, and the game's
// idle main menu, level grid and level 1 (no piece held), with the music on and muted; then the time from
// a touch to its drawn frame after that long an idle spell. Not part of make test (it takes minutes).
//   node web/test/idle_cpu.mjs SITE_DIR [SECONDS]
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, dirname, join, resolve} from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from '../serve.mjs';
import {cpuMeter, installFrameProbe} from './idle_probe.mjs';

const [siteDir, secondsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node idle_cpu.mjs SITE_DIR [SECONDS]');
  process.exit(2);
}
const WINDOW_S = Number(secondsArg || 10);
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const PHONE = {width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const sleep = ms => new Promise(done => setTimeout(done, ms));
let page;
let browser;

async function dump() { return JSON.parse(await page.evaluate(() => Module.tangramDump())); }

async function waitFor(what, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const d = await dump();
    if (test(d)) return d;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(150);
  }
}

// The dump once the rectangle rectOf gives has stopped moving.
async function waitStill(rectOf, what) {
  let last = null;
  return waitFor(what, d => {
    const r = JSON.stringify(rectOf(d));
    const same = r !== undefined && r === last;
    last = r;
    return same;
  });
}

async function toPage(p) {
  const m = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, sx: r.width / Module.canvas.width, sy: r.height / Module.canvas.height};
  });
  return {x: m.left + p[0] * m.sx, y: m.top + p[1] * m.sy};
}

const centre = r => [r.x + r.w / 2, r.y + r.h / 2];

async function tap(d, name) {
  const at = await toPage(centre(d.objects[name]));
  await page.touchscreen.tap(at.x, at.y);
}

// CPU seconds per process kind over the window, and the game's frames and frame requests in it.
async function measure(label) {
  const game = await page.evaluate(() => typeof Module !== 'undefined' && !!Module.tangramFrameStats);
  if (game) await page.evaluate(() => Module.tangramFrameStats());
  const requestsBefore = await page.evaluate(() => window.tangramProbe.requests);
  const meter = cpuMeter(browser.process().pid);
  await sleep(WINDOW_S * 1000);
  const cpu = meter.stop();
  const requests = (await page.evaluate(() => window.tangramProbe.requests)) - requestsBefore;
  const frames = game ? await page.evaluate(() => Module.tangramFrameStats()) : {stepped: 0, drew: 0};
  const row = {label, ...cpu, requests, stepped: frames.stepped, drew: frames.drew};
  console.log(`${label.padEnd(26)} renderer ${cpu.renderer.toFixed(2)} s  gpu ${cpu.gpu.toFixed(2)} s  ` +
              `audio ${cpu.audio.toFixed(2)} s  browser ${cpu.browser.toFixed(2)} s  | frames asked ${requests}, ` +
              `stepped ${frames.stepped}, drawn ${frames.drew}`);
  return row;
}

async function loadGame(url, how) {
  await how();
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstMenuFrameMs !== undefined,
                             {timeout: 60000});
  const d = await waitFor('the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu' && d.objects.ToggleMusic);
  await sleep(1500);  // the menu's fade from black
  return d;
}

// From the settled main menu (Play already pressed when started) to the settled level grid of Easy;
// returns the dump there.
async function toGrid(d, started = false) {
  if (!started) await tap(d, 'btnStart');
  await waitFor('the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown && !d.menus.isLock);
  d = await waitStill(d => d.objects.btneasy, 'the level screen to slide in');
  await tap(d, 'btneasy');
  await waitFor('the level grid', d => !d.menus.chooserShown && d.menus.levels && d.menus.levels[0] &&
                d.menus.levels[0].shown && !d.menus.isLock);
  d = await waitStill(d => d.menus.levels[0].rect, 'the level grid to settle');
  await sleep(1500);  // the Continue button's pop-up
  return d;
}

// From the level grid to level 1 on the board, settled, no piece held.
async function toLevelOne(grid) {
  const at = await toPage(centre(grid.menus.levels[0].rect));
  await page.touchscreen.tap(at.x, at.y);
  await waitFor('level 1', d => d.game && d.game.currentScene === 2 && d.game.pieces.length > 0 &&
                d.game.pieces.every(p => p.pickable) && !d.game.isLock);
  await waitStill(d => d.objects.chessboard, 'the game screen to slide in');
  await sleep(1500);
}

// A touch on the Play button after the idle window: the milliseconds from the touch to the end of the
// animation frame that drew its pressed look, and how many of the game's frames that took.
async function timeTap(d) {
  await page.evaluate(() => { Module.tangramFrameStats(); window.tangramProbe.tap = {frames: 0}; });
  const at = await toPage(centre(d.objects.btnStart));
  await page.touchscreen.touchStart(at.x, at.y);
  await page.waitForFunction(() => window.tangramProbe.tap.drawnAt !== undefined, {timeout: 5000});
  const t = await page.evaluate(() => window.tangramProbe.tap);
  await page.touchscreen.touchEnd();
  return {ms: t.drawnAt - t.touchAt, frames: t.frames};
}

async function main() {
  const {server, url: root} = await serve(dirname(resolve(siteDir)));
  const url = `${root}${basename(resolve(siteDir))}/`;
  const profile = mkdtempSync(join(tmpdir(), 'tangram-chromium-'));
  const args = ['--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args, protocolTimeout: 120000});
  const rows = [];
  try {
    page = await browser.newPage();
    await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
    await page.evaluateOnNewDocument(installFrameProbe);
    console.log(`CPU seconds over ${WINDOW_S} s (${url}):`);

    const html = body => 'data:text/html,' + encodeURIComponent(`<!doctype html><title>-</title>${body}`);
    await page.goto(html('<body></body>'));
    await sleep(1000);
    rows.push(await measure('blank page'));
    await page.goto(html('<script>(function f() { requestAnimationFrame(f); })();</script>'));
    await sleep(1000);
    rows.push(await measure('animation-frame loop'));

    // The music on: the first touch (on the menu's empty top) lets the page's audio start.
    let d = await loadGame(url, () => page.goto(url));
    await page.touchscreen.tap(PHONE.width / 2, 8);
    await sleep(2000);
    rows.push(await measure('main menu, music on'));
    d = await toGrid(d);
    rows.push(await measure('level grid, music on'));
    await toLevelOne(d);
    rows.push(await measure('level 1, music on'));

    // Muted (kept across the reload).
    d = await loadGame(url, () => page.reload());
    await tap(d, 'ToggleMusic');
    d = await waitFor('the music muted', d => d.menus.musicMuted);
    await sleep(2000);
    rows.push(await measure('main menu, muted'));
    const tapped = await timeTap(d);
    console.log(`touch after ${WINDOW_S} s idle to its drawn frame: ${tapped.ms.toFixed(1)} ms, ` +
                `in the game's frame number ${tapped.frames} after the touch`);
    d = await toGrid(d, true);
    rows.push(await measure('level grid, muted'));
    await toLevelOne(d);
    rows.push(await measure('level 1, muted'));
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
  }
  const blank = rows[0].renderer;
  const worst = rows.slice(2).reduce((a, b) => (b.renderer > a.renderer ? b : a));
  console.log(`the game's idle renderer, at worst (${worst.label}): ${(worst.renderer - blank).toFixed(2)} s ` +
              `above the blank page's ${blank.toFixed(2)} s`);
}

main().catch(e => {
  console.error(`idle CPU measurement FAILED: ${e.message}`);
  process.exit(1);
});
