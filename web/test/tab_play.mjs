// Playing the page in tabs of one headless Chromium, as a phone player would: a browser on a profile folder,
// tabs opened on the page, the state dump read, touches on named objects and pieces dragged onto their
// targets. Shared by the tests of the saved data across tabs and of closing or killing the browser.
import {serve} from '../serve.mjs';
import {basename, dirname, resolve} from 'node:path';
import puppeteer from 'puppeteer-core';

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
export const PHONE = {width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const STEP_TIMEOUT_MS = 20000;

export const sleep = ms => new Promise(done => setTimeout(done, ms));

/// Serves the site's folder from the folder above (the page runs from a sub-folder); {server, url}.
export async function serveSite(siteDir) {
  const {server, url: root} = await serve(dirname(resolve(siteDir)));
  return {server, url: `${root}${basename(resolve(siteDir))}/`};
}

/// Starts Chromium on the profile folder (kept between starts, as a phone keeps its browser's data).
export async function launch(profile) {
  const args = ['--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: CHROMIUM, headless: true, args, protocolTimeout: 60000});
}

/// One tab of the page: its log lines and errors, and the steps a player takes in it.
export class Tab {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.lines = [];
    this.problems = [];
    page.on('console', m => {
      this.lines.push(m.text());
      if (m.type() === 'error') this.problems.push(`console error: ${m.text()}`);
    });
    page.on('pageerror', e => this.problems.push(`uncaught: ${(e.stack || e.message).split('\n').slice(0, 4).join(' / ')}`));
  }

  /// Opens a new tab of browser on url and waits for the main menu's first frame.
  static async open(browser, url, name) {
    const tab = new Tab(await browser.newPage(), name);
    await tab.page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
    await tab.page.goto(url);
    await tab.menuDrawn();
    return tab;
  }

  fail(message) {
    const tail = this.problems.length ? `\n  the page reported:\n    ${this.problems.join('\n    ')}` : '';
    throw new Error(`tab ${this.name}: ${message}${tail}`);
  }

  async menuDrawn() {
    await this.page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstMenuFrameMs !== undefined,
                                    {timeout: 60000}).catch(() => this.fail('the main menu never drew'));
  }

  async dump() {
    return JSON.parse(await this.page.evaluate(() => Module.tangramDump()));
  }

  /// Polls the dump until test(d) holds; fails naming what was awaited.
  async waitFor(what, test, timeoutMs = STEP_TIMEOUT_MS) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const d = await this.dump();
      if (test(d)) return d;
      if (Date.now() > end) {
        const facts = d.menus && {frontScreen: d.menus.frontScreen, chooserShown: d.menus.chooserShown,
                                  isLock: d.menus.isLock, levelPass: d.game && d.game.levelPass};
        this.fail(`timed out waiting for ${what}; last state ${JSON.stringify(facts)}`);
      }
      await sleep(100);
    }
  }

  /// Waits until what rectOf(dump) gives has stopped moving (slides bounce for a second).
  async waitStill(rectOf, what) {
    let last = null;
    return this.waitFor(what, d => {
      const r = rectOf(d);
      const same = r && last && JSON.stringify(r) === JSON.stringify(last);
      last = r;
      return same;
    });
  }

  /// One browser frame, or 200 ms when the tab is hidden (its animation frames pause).
  async frame() {
    await this.page.evaluate(() => new Promise(done => {
      (window.testFrame || requestAnimationFrame)(() => done());
      setTimeout(done, 200);
    }));
  }

  async toPage(p) {
    const m = await this.page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return {left: r.left, top: r.top, sx: r.width / Module.canvas.width, sy: r.height / Module.canvas.height};
    });
    return {x: m.left + p[0] * m.sx, y: m.top + p[1] * m.sy};
  }

  async tapAt(p) {
    const at = await this.toPage(p);
    await this.page.touchscreen.tap(at.x, at.y);
    await this.frame();
  }

  async tapObject(d, name) {
    const r = d.objects[name];
    if (!r) this.fail(`no object "${name}" on screen`);
    await this.tapAt([r.x + r.w / 2, r.y + r.h / 2]);
  }

  /// A touch drag from a to b (drawable pixels), one browser frame a step; afterRelease runs right after
  /// the finger lifts, before any frame.
  async drag(a, b, moves = 12, afterRelease) {
    await this.hold(a, b, moves);
    await this.page.touchscreen.touchEnd();
    if (afterRelease) return afterRelease();
    await this.frame();
  }

  /// Presses at a and moves the finger to b (drawable pixels), one browser frame a step, and keeps it down.
  async hold(a, b, moves = 12) {
    const from = await this.toPage(a);
    const to = await this.toPage(b);
    await this.page.touchscreen.touchStart(from.x, from.y);
    await this.frame();
    for (let k = 1; k <= moves; ++k) {
      const t = k / moves;
      await this.page.touchscreen.touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
      await this.frame();
    }
  }

  /// Where the finger must go for piece p to land on its target (the press keeps the origin's offset).
  static targetFor(p) {
    return [Math.round(p.grab[0] + p.targetOrigin[0] - p.origin[0]), Math.round(p.grab[1] + p.targetOrigin[1] - p.origin[1])];
  }

  /// From the main menu to the level grid of difficulty 0 (Easy).
  async toEasyGrid() {
    let d = await this.waitFor('the idle main menu', d => d.menus && d.menus.frontScreen === 'mainMenu' &&
                               !d.menus.isLock && d.objects.btnStart);
    await sleep(1200);  // the menu's fade from black
    await this.tapObject(d, 'btnStart');
    await this.waitFor('the difficulty chooser', d => d.menus.currentScene === 1 && d.menus.chooserShown &&
                       !d.menus.isLock);
    d = await this.waitStill(d => d.objects.btneasy, 'the level screen to slide in');
    await this.tapObject(d, 'btneasy');
    return this.gridSettled();
  }

  /// Waits for the level grid of Easy, still, and returns the dump.
  async gridSettled() {
    await this.waitFor('the level grid of Easy', d => d.menus && d.menus.currentScene === 1 && !d.menus.chooserShown &&
                       d.menus.difficulty === 0 && d.menus.levels && d.menus.levels[0] && d.menus.levels[0].shown &&
                       !d.menus.isLock);
    return this.waitStill(d => d.menus.levels[0].rect, 'the level grid to settle');
  }

  /// On the level grid: opens level `index` (0-based) and waits for its pieces to take touches.
  async openLevel(index) {
    const d = await this.gridSettled();
    const r = d.menus.levels[index].rect;
    await this.tapAt([r.x + r.w / 2, r.y + r.h / 2]);
    await this.waitFor(`level ${index + 1} on the board`, d => d.game && d.game.currentScene === 2 &&
                       d.game.cLevel === index && d.game.pieces.length > 0 && d.game.pieces.every(p => p.pickable) &&
                       !d.game.isLock);
    return this.waitStill(d => d.objects.chessboard, 'the game screen to slide in');
  }

  /// Drags every piece onto its target; lastRelease (when given) runs the moment the last piece is let go,
  /// the winning touch, and its result is returned without waiting for anything after it.
  async solve(lastRelease) {
    const ids = (await this.dump()).game.pieces.map(p => p.id);
    for (let k = 0; k < ids.length; ++k) {
      const p = (await this.dump()).game.pieces.find(p => p.id === ids[k]);
      if (p.cell[0] === p.target[0] && p.cell[1] === p.target[1]) continue;
      const end = Tab.targetFor(p);
      if (k === ids.length - 1 && lastRelease) return this.drag(p.grab, end, 16, lastRelease);
      await this.drag(p.grab, end, 16);
      await this.waitFor(`piece ${p.id} on its target`, d => {
        const q = d.game.pieces.find(q => q.id === p.id);
        return q && q.cell[0] === q.target[0] && q.cell[1] === q.target[1];
      }, 5000);
    }
    return this.waitFor('the level-complete panel', d => d.game.isWin && d.panels.includes('panelWin'));
  }

  /// From the level-complete panel back to the level grid by the back button.
  async backToGrid() {
    await sleep(1500);  // the panel's pop-up
    await this.page.evaluate(() => history.back());
    return this.gridSettled();
  }

  /// Which of the first n levels of the grid show solved, and which are locked, as "s"/"o"/"l" letters
  /// (solved, open, locked).
  static gridLetters(d, n) {
    return d.menus.levels.slice(0, n).map(l => (l.solved ? 's' : l.locked ? 'l' : 'o')).join('');
  }
}
