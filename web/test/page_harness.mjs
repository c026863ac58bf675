// What the page's app tests share: a headless Chromium on a fresh profile emulating a phone, the page's
// log and problems, the state dump, touches in the dump's pixels, the way to level 1 and its solution.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
export const PHONE = {width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const STEP_TIMEOUT_MS = 20000;

export const sleep = ms => new Promise(done => setTimeout(done, ms));

/// A browser on a fresh profile (extra Chromium flags in `flags`) and one phone-sized page in it; with
/// `noWorker` its pages run as in a browser without service workers, so that the test sees and may hold
/// or fail each of their requests.
/// `step` names what the test does, for failure messages; `problems` collects the page's console
/// errors and uncaught exceptions, `logLines` every console line and `logTimes` when each came.
export async function openBrowser(flags = [], noWorker = false) {
  const profile = mkdtempSync(join(tmpdir(), 'tangram-chromium-'));
  const args = ['--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio', `--user-data-dir=${profile}`, ...flags];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args, protocolTimeout: 60000});
  const h = {browser, page: null, problems: [], logLines: [], logTimes: [], step: 'start'};
  h.newPage = async () => {
    h.page = await browser.newPage();
    h.page.on('console', m => {
      h.logLines.push(m.text());
      h.logTimes.push(Date.now());
      if (m.type() === 'error') h.problems.push(`console error: ${m.text()}`);
    });
    h.page.on('pageerror', e => h.problems.push(`uncaught: ${e.message}`));
    await h.page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
    if (noWorker) await h.page.evaluateOnNewDocument(() => { delete Navigator.prototype.serviceWorker; });
    return h.page;
  };
  h.close = async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  };
  h.fail = message => {
    const tail = h.problems.length ? `\nthe page reported:\n  ${h.problems.join('\n  ')}` : '';
    throw new Error(`${h.step}: ${message}${tail}`);
  };
  await h.newPage();
  return h;
}

/// One browser frame, or 200 ms should animation frames pause.
export function nextFrame(h) {
  return h.page.evaluate(() => new Promise(done => {
    requestAnimationFrame(() => done());
    setTimeout(done, 200);
  }));
}

export async function dump(h) {
  return JSON.parse(await h.page.evaluate(() => Module.tangramDump()));
}

/// Polls the dump until test(d) holds; fails naming what was awaited.
export async function waitFor(h, what, test, timeoutMs = STEP_TIMEOUT_MS) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const d = await dump(h).catch(() => null);
    if (d && test(d)) return d;
    if (Date.now() > end) h.fail(`timed out waiting for ${what}`);
    await sleep(150);
  }
}

/// Navigates (how) and waits for the first drawn main menu frame.
export async function load(h, how) {
  await how();
  await h.page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstMenuFrameMs !== undefined,
                               {timeout: 60000}).catch(() => h.fail('the main menu never drew'));
}

/// Waits until a console line containing text has come (after index `from` of the log).
export async function logLine(h, text, timeoutMs = STEP_TIMEOUT_MS, from = 0) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const line = h.logLines.slice(from).find(l => l.includes(text));
    if (line) return line;
    if (Date.now() > end) h.fail(`no log line "${text}" within ${timeoutMs} ms`);
    await sleep(50);
  }
}

const centre = r => [r.x + r.w / 2, r.y + r.h / 2];

async function toPage(h, p) {
  const m = await h.page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, sx: r.width / Module.canvas.width, sy: r.height / Module.canvas.height};
  });
  return {x: m.left + p[0] * m.sx, y: m.top + p[1] * m.sy};
}

export async function tapAt(h, p) {
  const at = await toPage(h, p);
  await h.page.touchscreen.tap(at.x, at.y);
  await nextFrame(h);
}

// Waits until the rectangle rectOf(d) has stopped moving (slides bounce) and returns the dump then.
async function waitStill(h, rectOf, what) {
  let last = null;
  return waitFor(h, what, d => {
    const r = rectOf(d);
    const same = r && last && JSON.stringify(r) === JSON.stringify(last);
    last = r;
    return same;
  });
}

/// From the main menu to Easy's level grid; returns the dump there.
export async function openEasyGrid(h) {
  let d = await waitFor(h, 'the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu' && d.objects.btnStart);
  await sleep(1200);  // the menu's fade
  d = await dump(h);
  await tapAt(h, centre(d.objects.btnStart));
  await waitFor(h, 'the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown && !d.menus.isLock);
  d = await waitStill(h, d => d.objects.btneasy, 'the level screen to slide in');
  await tapAt(h, centre(d.objects.btneasy));
  await waitFor(h, 'the level grid of Easy', d => !d.menus.chooserShown && d.menus.difficulty === 0 &&
                d.menus.levels && d.menus.levels[1] && d.menus.levels[1].shown && !d.menus.isLock);
  return waitStill(h, d => d.menus.levels[0].rect, 'the level grid to settle');
}

/// From the level grid into level 1; resolves once its board is built (its picture may still come).
export async function openLevel1(h, grid) {
  await tapAt(h, centre(grid.menus.levels[0].rect));
  await waitFor(h, 'level 1 on the board', d => d.game && d.game.currentScene === 2 && d.game.cLevel === 0 &&
                d.game.pieces.length > 0);
  return waitStill(h, d => d.objects.chessboard, 'the game screen to slide in');
}

async function drag(h, a, b, moves) {
  const from = await toPage(h, a);
  const to = await toPage(h, b);
  await h.page.touchscreen.touchStart(from.x, from.y);
  await nextFrame(h);
  for (let k = 1; k <= moves; ++k) {
    const t = k / moves;
    await h.page.touchscreen.touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    await nextFrame(h);
  }
  await h.page.touchscreen.touchEnd();
  await nextFrame(h);
}

/// Drags every piece of the level on the board onto its target, then waits for the win to be stored.
export async function solveLevel(h) {
  let d = await waitFor(h, 'the pieces to take touches', d => !d.game.isLock && d.game.pieces.every(p => p.pickable));
  for (const id of d.game.pieces.map(p => p.id)) {
    const p = (await dump(h)).game.pieces.find(p => p.id === id);
    if (p.cell[0] === p.target[0] && p.cell[1] === p.target[1]) continue;
    const end = [Math.round(p.grab[0] + p.targetOrigin[0] - p.origin[0]),
                 Math.round(p.grab[1] + p.targetOrigin[1] - p.origin[1])];
    await drag(h, p.grab, end, 20);
    await waitFor(h, `piece ${id} on its target`, d => {
      const q = d.game.pieces.find(q => q.id === id);
      return q && q.cell[0] === q.target[0] && q.cell[1] === q.target[1];
    }, 5000);
  }
  await waitFor(h, 'the level-complete panel', d => d.game.isWin && d.panels.includes('panelWin'));
  await h.page.waitForFunction(() => !Module.tangramStorageBusy(), {timeout: 10000})
    .catch(() => h.fail('the win never reached IndexedDB'));
}

/// Runs main(h) on a fresh browser and reports; the exit code says whether it passed.
export async function runTest(name, flags, main, noWorker = false) {
  const started = Date.now();
  let h;
  try {
    h = await openBrowser(flags, noWorker);
    await main(h);
    if (h.problems.length) h.fail('the page reported errors');
    console.log(`${name} passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } catch (e) {
    console.error(`${name} FAILED: ${e.message}`);
    process.exitCode = 1;
  } finally {
    if (h) await h.close().catch(() => {});
  }
}
