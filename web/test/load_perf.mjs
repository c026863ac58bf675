// What a phone's first visit costs and how a drag runs on a slow phone, in headless Chromium over the DevTools
// protocol: each load from a fresh profile (an empty cache) on a link emulated by
// Network.emulateNetworkConditions with the CPU slowed by Emulation.setCPUThrottlingRate, timed to the page's
// first drawn main menu frame, with the bytes that crossed the wire before it (compressed, headers included);
// then level 1's drag frame (input, engine step, draw: the page's own frame timings) at each CPU rate.
// Not part of make test: the slow links take minutes. Medians of RUNS loads for each condition.
//   node web/test/load_perf.mjs SITE_DIR [--runs N] [--only load|drag] [--condition NAME]
// (PERF_FRAMES=1 also prints every drag frame's time.)
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from '../serve.mjs';

const args = process.argv.slice(2);
const siteDir = args[0];
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i > 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
if (!siteDir || siteDir.startsWith('--')) {
  console.error('usage: node load_perf.mjs SITE_DIR [--runs N] [--only load|drag] [--condition NAME]');
  process.exit(2);
}
const RUNS = Number(option('--runs', '3'));
const ONLY = option('--only', '');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const PHONE = {width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const kbit = n => (n * 1000) / 8;  // bytes per second
// The links: none (loopback), a good mobile link and a slow one (DevTools' "Fast 4G" and "Slow 4G").
const CONDITIONS = [
  {name: 'unthrottled', cpu: 1},
  {name: 'cpu4x', cpu: 4},
  {name: 'cpu4x-9mbit-60ms', cpu: 4, net: {latency: 60, downloadThroughput: kbit(9000), uploadThroughput: kbit(1500)}},
  {name: 'cpu4x-1.6mbit-150ms', cpu: 4, net: {latency: 150, downloadThroughput: kbit(1600), uploadThroughput: kbit(750)}},
].filter(c => !option('--condition', '') || c.name === option('--condition', ''));
const DRAG_RATES = [1, 4];
const DRAG_MOVES = 120;

const sleep = ms => new Promise(done => setTimeout(done, ms));
const median = xs => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'tangram-perf-'));
  const flags = ['--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--mute-audio', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args: flags, protocolTimeout: 120000});
  const page = await browser.newPage();
  await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
  const cdp = await page.createCDPSession();
  const close = async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  };
  return {browser, page, cdp, close};
}

async function firstMenuFrame(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstMenuFrameMs !== undefined,
                             {timeout: 120000, polling: 20});
  return page.evaluate(() => ({ms: Module.firstMenuFrameMs}));
}

// One load from a fresh profile under the condition: ms to the first menu frame and the bytes of every
// request sent before it, by file. The music, which the page asks for after its first frame and which no
// frame waits for, is held back until the menu frame is drawn, so that it shares the link with nothing the
// frame needs and is not counted.
async function loadOnce(url, condition) {
  const {page, cdp, close} = await launch();
  try {
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    if (condition.net) await cdp.send('Network.emulateNetworkConditions', {offline: false, ...condition.net});
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: condition.cpu});
    const held = [];
    let drawn = false;
    await page.setRequestInterception(true);
    page.on('request', r => (!drawn && /sound\/bgmusic\./.test(r.url()) ? held.push(r) : r.continue()));
    const requests = new Map();  // requestId -> {url, bytes, encoding}
    cdp.on('Network.requestWillBeSent', e => requests.set(e.requestId, {url: e.request.url, bytes: 0}));
    cdp.on('Network.responseReceived', e => {
      const r = requests.get(e.requestId);
      const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
      if (r) r.encoding = headers['content-encoding'] || 'identity';
    });
    cdp.on('Network.loadingFinished', e => {
      const r = requests.get(e.requestId);
      if (r) r.bytes = e.encodedDataLength;
    });
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    const first = await firstMenuFrame(page);
    drawn = true;
    const files = [...requests.values()].filter(r => !/sound\/bgmusic\./.test(r.url))
      .map(r => ({file: r.url.startsWith(url) ? r.url.slice(url.length) || 'index.html' : r.url, bytes: r.bytes,
                  encoding: r.encoding}));
    for (const r of held) r.continue();
    return {ms: first.ms, bytes: files.reduce((s, f) => s + f.bytes, 0), files};
  } finally {
    await close();
  }
}

async function dump(page) { return JSON.parse(await page.evaluate(() => Module.tangramDump())); }

async function waitFor(page, what, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const d = await dump(page);
    if (test(d)) return d;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function waitStill(page, rectOf, what) {
  let last;
  return waitFor(page, what, d => {
    const r = JSON.stringify(rectOf(d));
    const same = r !== undefined && r === last;
    last = r;
    return same;
  });
}

async function toPage(page, p) {
  const m = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, sx: r.width / Module.canvas.width, sy: r.height / Module.canvas.height};
  });
  return {x: m.left + p[0] * m.sx, y: m.top + p[1] * m.sy};
}

const centre = r => [r.x + r.w / 2, r.y + r.h / 2];
const nextFrame = page => page.evaluate(() => new Promise(done => requestAnimationFrame(() => done())));

async function tap(page, p) {
  const at = await toPage(page, p);
  await page.touchscreen.tap(at.x, at.y);
}

// Level 1 on the board, its picture on, settled: the dump.
async function openLevelOne(page) {
  let d = await waitFor(page, 'the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu' && !d.menus.isLock);
  await sleep(1500);  // the menu's fade from black
  await tap(page, centre(d.objects.btnStart));
  await waitFor(page, 'the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown && !d.menus.isLock);
  d = await waitStill(page, d => d.objects.btneasy, 'the level screen to slide in');
  await tap(page, centre(d.objects.btneasy));
  await waitFor(page, 'the level grid', d => !d.menus.chooserShown && d.menus.levels && d.menus.levels[0] &&
                d.menus.levels[0].shown && !d.menus.isLock);
  d = await waitStill(page, d => d.menus.levels[0].rect, 'the level grid to settle');
  await tap(page, centre(d.menus.levels[0].rect));
  await waitFor(page, 'level 1', d => d.game && d.game.currentScene === 2 && d.game.pieces.length > 0 &&
                d.game.pieces.every(p => p.pickable) && !d.game.isLock);
  await waitStill(page, d => d.objects.chessboard, 'the game screen to slide in');
  const pictureBy = Date.now() + 20000;
  while (!(await page.evaluate(() => window.tangramLog.some(l => l.includes('picture') && l.includes('arrived')) ||
                                     !window.tangramLog.some(l => l.includes('is late'))))) {
    if (Date.now() > pictureBy) throw new Error('level 1\'s picture never arrived');
    await sleep(100);
  }
  return dump(page);
}

// The milliseconds of each frame drawn while a piece is held and moved over the board, one move a frame.
async function dragFrames(page, d) {
  const piece = d.game.pieces[0];
  const board = d.game.board;
  const from = await toPage(page, piece.grab);
  const left = await toPage(page, [board.x + board.w * 0.25, board.y + board.h * 0.5]);
  const right = await toPage(page, [board.x + board.w * 0.75, board.y + board.h * 0.5]);
  await page.touchscreen.touchStart(from.x, from.y);
  await nextFrame(page);
  await page.evaluate(() => Module.tangramFrameStats());
  for (let k = 0; k < DRAG_MOVES; ++k) {
    const t = (k % 40) / 20;  // there and back every 40 moves
    const f = t <= 1 ? t : 2 - t;
    await page.touchscreen.touchMove(left.x + (right.x - left.x) * f, left.y + (right.y - left.y) * f);
    await nextFrame(page);
  }
  const stats = await page.evaluate(() => Module.tangramFrameStats());
  // Let go back over the tray, where the piece came from.
  await page.touchscreen.touchMove(from.x, from.y);
  await nextFrame(page);
  await page.touchscreen.touchEnd();
  await sleep(800);
  return stats.drawnMs;
}

async function dragRun(url) {
  const {page, cdp, close} = await launch();
  try {
    await page.evaluateOnNewDocument(() => {
      window.tangramLog = [];
      const log = console.log.bind(console);
      console.log = (...a) => { window.tangramLog.push(a.join(' ')); log(...a); };
    });
    await page.goto(url);
    await firstMenuFrame(page);
    const d = await openLevelOne(page);
    const out = {};
    for (const rate of DRAG_RATES) {
      await cdp.send('Emulation.setCPUThrottlingRate', {rate});
      out[rate] = await dragFrames(page, d);
    }
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    return out;
  } finally {
    await close();
  }
}

async function main() {
  const {server, url} = await serve(siteDir);
  const mb = n => (n / 1e6).toFixed(3) + ' MB';
  try {
    console.log(`site ${siteDir}, ${RUNS} runs each, Chromium ${CHROMIUM}, phone ${PHONE.width} x ${PHONE.height} at ${PHONE.deviceScaleFactor}x`);
    if (ONLY !== 'drag') {
      for (const c of CONDITIONS) {
        const runs = [];
        for (let k = 0; k < RUNS; ++k) runs.push(await loadOnce(url, c));
        const ms = runs.map(r => r.ms);
        console.log(`load ${c.name.padEnd(20)} first menu frame median ${median(ms).toFixed(0)} ms ` +
                    `(${ms.map(m => m.toFixed(0)).join(', ')}); over the wire before it ${mb(median(runs.map(r => r.bytes)))}`);
        if (c === CONDITIONS[0]) {
          for (const f of runs[0].files) console.log(`    ${f.file.padEnd(16)} ${String(f.bytes).padStart(9)} B  ${f.encoding}`);
        }
      }
    }
    if (ONLY !== 'load') {
      const byRate = Object.fromEntries(DRAG_RATES.map(r => [r, []]));
      for (let k = 0; k < RUNS; ++k) {
        const run = await dragRun(url);
        for (const r of DRAG_RATES) byRate[r].push(...run[r]);
      }
      for (const r of DRAG_RATES) {
        const xs = byRate[r];
        if (xs.length === 0) throw new Error(`no frame drawn during the drag at ${r}x`);
        if (process.env.PERF_FRAMES) console.log(xs.map(x => x.toFixed(1)).join(' '));
        const mean = xs.reduce((a, b) => a + b, 0) / xs.length;
        // The page's clock ticks in steps of about 0.1 ms: the mean shows what the median rounds away.
        console.log(`drag frame at cpu ${r}x: median ${median(xs).toFixed(2)} ms, mean ${mean.toFixed(2)} ms, 90th percentile ` +
                    `${quantile(xs, 0.9).toFixed(2)} ms, max ${Math.max(...xs).toFixed(2)} ms (${xs.length} frames)`);
      }
    }
  } finally {
    server.close();
  }
}

main().catch(e => {
  console.error(`load_perf FAILED: ${e.stack || e.message}`);
  process.exit(1);
});
