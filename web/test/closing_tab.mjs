// The page in the background and on a closing tab, as a phone treats it:
// - hidden for 10 s while the music plays and the game draws every frame (a piece held over its target, where
//   the placement highlight pulses): no frame stepped or drawn, the audio clock stopped (the music paused),
//   then both back once shown; and the music arriving while the page is hidden waits until it is shown;
// - a win, then the whole browser killed (SIGKILL) 50 ms after the game shows it, ROUNDS times on one
//   profile: each win is there on the next start;
// - a win, then its tab closed at once, ROUNDS times: each win is there on the next start.
//   node web/test/closing_tab.mjs SITE_DIR [ROUNDS]
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {cpuMeter} from './idle_probe.mjs';
import {PHONE, Tab, launch, serveSite, sleep} from './tab_play.mjs';

const [siteDir, roundsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node closing_tab.mjs SITE_DIR [ROUNDS]');
  process.exit(2);
}
const ROUNDS = Number(roundsArg || 10);
const HIDDEN_MS = 10000;
const KILL_AFTER_MS = 50;

const audioClock = tab => tab.page.evaluate(() => {
  const ctx = Module.SDL2 && Module.SDL2.audioContext;
  return ctx ? {state: ctx.state, time: ctx.currentTime} : null;
});

// The game shows the win (the level-complete state): polled as fast as the page answers, then `then` runs.
async function onWin(tab, then) {
  const end = Date.now() + 5000;
  while (!(await tab.page.evaluate(() => JSON.parse(Module.tangramDump()).game.isWin))) {
    if (Date.now() > end) tab.fail('the last piece did not win the level');
  }
  return then();
}

async function hiddenDuringMusic(url) {
  const profile = mkdtempSync(join(tmpdir(), 'tangram-hidden-'));
  const browser = await launch(profile);
  try {
    const tab = await Tab.open(browser, url, 'hidden');
    await tab.toEasyGrid();
    let d = await tab.openLevel(0);
    await tab.waitFor('the music playing', d => d.menus.musicPlaying, 10000);
    // A piece held over its target: the placement highlight pulses, a frame drawn each browser frame.
    const piece = d.game.pieces[0];
    await tab.hold(piece.grab, Tab.targetFor(piece));
    await tab.page.evaluate(() => Module.tangramFrameStats());
    const clock0 = await audioClock(tab);
    await sleep(1000);
    const shown = await tab.page.evaluate(() => Module.tangramFrameStats());
    const clock1 = await audioClock(tab);
    if (!clock0 || clock1.state !== 'running') tab.fail(`the music's audio is ${clock1 && clock1.state}, not running`);
    if (shown.drew < 10) tab.fail(`only ${shown.drew} frames drawn in 1 s with the highlight: the check would prove nothing`);
    if (clock1.time - clock0.time < 0.5) tab.fail('the audio clock hardly moved while the music played');

    // Another tab to the front: this one is hidden.
    const other = await browser.newPage();
    await other.bringToFront();
    await tab.page.waitForFunction(() => document.visibilityState === 'hidden', {timeout: 5000})
      .catch(() => tab.fail('the tab was not hidden by another in front'));
    const meter = cpuMeter(browser.process().pid);
    await tab.page.evaluate(() => Module.tangramFrameStats());
    const hiddenClock0 = await audioClock(tab);
    await sleep(HIDDEN_MS);
    const hidden = await tab.page.evaluate(() => Module.tangramFrameStats());
    const hiddenClock1 = await audioClock(tab);
    const cpu = meter.stop();
    const paused = hiddenClock1.time - hiddenClock0.time;
    console.log(`hidden ${HIDDEN_MS / 1000} s during the music: ${hidden.stepped} frames stepped, ${hidden.drew} drawn; ` +
                `audio ${hiddenClock1.state}, its clock moved ${paused.toFixed(3)} s; CPU renderer ` +
                `${cpu.renderer.toFixed(2)} s, audio service ${cpu.audio.toFixed(2)} s (visible: ${shown.drew} ` +
                `frames drawn in 1 s, clock moved ${(clock1.time - clock0.time).toFixed(2)} s)`);
    if (hidden.stepped !== 0 || hidden.drew !== 0) tab.fail(`hidden, the game stepped ${hidden.stepped} and drew ${hidden.drew} frames`);
    if (hiddenClock1.state !== 'suspended') tab.fail(`hidden, the page's audio is ${hiddenClock1.state}`);
    if (paused > 0.05) tab.fail(`hidden, the audio clock moved ${paused} s: the music went on`);

    // Shown again: the music and the frames go on.
    await tab.page.bringToFront();
    await tab.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', {timeout: 5000})
      .catch(() => tab.fail('the music did not come back once shown'));
    const back0 = await audioClock(tab);
    await tab.page.waitForFunction(t => Module.SDL2.audioContext.currentTime > t + 0.2, {timeout: 5000}, back0.time)
      .catch(() => tab.fail('the audio clock stood still once shown'));
    await tab.page.waitForFunction(() => Module.tangramFrameStats().drew > 0, {timeout: 5000, polling: 100})
      .catch(() => tab.fail('no frame drawn once shown'));
    d = await tab.dump();
    if (!d.menus.musicPlaying) tab.fail('the music is not playing once shown');
    await tab.page.touchscreen.touchEnd();
    await tab.waitFor('the held piece on its target', d => {
      const p = d.game.pieces.find(p => p.id === piece.id);
      return p.cell[0] === p.target[0] && p.cell[1] === p.target[1];
    }, 5000);
    if (tab.problems.length) tab.fail('the page reported errors');
    console.log('shown again: the audio running and its clock moving, frames drawn');
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

// The music arrives while the page is hidden (the player switched away during the load): it waits, silent,
// until the page is shown.
async function musicArrivingHidden(url) {
  const profile = mkdtempSync(join(tmpdir(), 'tangram-hidden-music-'));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    let music = null;
    let held = true;
    await page.setRequestInterception(true);
    page.on('request', r => (held && /sound\/bgmusic\.ogg$/.test(r.url()) ? (music = r) : r.continue()));
    const tab = new Tab(page, 'music while hidden');
    await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
    await page.goto(url);
    await tab.menuDrawn();
    await tab.waitFor('the page asking for the music', () => music !== null, 10000);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', {timeout: 5000});
    held = false;
    music.continue();
    const end = Date.now() + 10000;
    while (!tab.lines.includes('web: the music arrived')) {
      if (Date.now() > end) tab.fail('the music never arrived');
      await sleep(50);
    }
    const t0 = await audioClock(tab);
    await sleep(2000);
    const t1 = await audioClock(tab);
    if (t1.state === 'running' || t1.time - t0.time > 0.05)
      tab.fail(`the music that arrived while hidden plays: audio ${t1.state}, clock moved ${t1.time - t0.time} s`);
    await page.bringToFront();
    await tab.waitFor('the music playing once shown', d => d.menus.musicPlaying, 5000);
    await page.waitForFunction(t => Module.SDL2.audioContext.state === 'running' &&
                               Module.SDL2.audioContext.currentTime > t + 0.2, {timeout: 5000}, t1.time)
      .catch(() => tab.fail('the music did not start once shown'));
    if (tab.problems.length) tab.fail('the page reported errors');
    console.log(`the music arriving while hidden: audio ${t1.state}, its clock moved ` +
                `${(t1.time - t0.time).toFixed(3)} s in 2 s; playing once shown`);
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

// ROUNDS wins on one profile, each ended by `end(browser, tab)` right after the win. Each start reads the grid:
// the level won last time is to be solved and the next one open; a win that was lost is counted and the
// level played again. Returns how many of the ROUNDS wins were there on the next start.
async function winsThenEnd(url, what, end) {
  const profile = mkdtempSync(join(tmpdir(), 'tangram-closing-'));
  let kept = 0;
  try {
    for (let round = 0; round <= ROUNDS; ++round) {
      const browser = await launch(profile);
      try {
        const tab = await Tab.open(browser, url, `${what} ${round + 1}`);
        const d = await tab.toEasyGrid();
        const letters = Tab.gridLetters(d, ROUNDS + 1);
        const solved = letters.indexOf('o');
        if (solved < 0 || letters !== 's'.repeat(solved) + 'o' + 'l'.repeat(ROUNDS - solved))
          tab.fail(`the grid shows ${letters} (s solved, o open, l locked): not levels solved in order`);
        if (round > 0 && solved === kept + 1) ++kept;
        else if (round > 0) console.log(`  ${what}: the win of round ${round} was lost (grid ${letters})`);
        if (round === ROUNDS) break;
        await tab.openLevel(solved);
        await tab.page.waitForFunction(() => !Module.tangramStorageBusy(), {timeout: 10000});
        await tab.solve(() => onWin(tab, () => end(browser, tab)));
      } finally {
        if (browser.process() && browser.process().exitCode === null && browser.process().signalCode === null)
          await browser.close().catch(() => {});
      }
    }
  } finally {
    rmSync(profile, {recursive: true, force: true});
  }
  return kept;
}

// Each part runs whatever the others found, so that one run gives every figure.
async function main() {
  const {server, url} = await serveSite(siteDir);
  const started = Date.now();
  const failures = [];
  const part = async (name, fn) => {
    try {
      await fn();
    } catch (e) {
      console.log(`${name} FAILED: ${e.message}`);
      failures.push(name);
    }
  };
  try {
    await part('hidden during the music', () => hiddenDuringMusic(url));
    await part('the music arriving while hidden', () => musicArrivingHidden(url));
    await part('killed after a win', async () => {
      const kept = await winsThenEnd(url, 'SIGKILL', async browser => {
        await sleep(KILL_AFTER_MS);
        browser.process().kill('SIGKILL');
        await new Promise(done => (browser.process().exitCode !== null ? done() : browser.process().once('exit', done)));
      });
      console.log(`a win, then the browser killed ${KILL_AFTER_MS} ms later: kept on the next start ${kept} of ${ROUNDS} times`);
      if (kept !== ROUNDS) throw new Error(`${ROUNDS - kept} wins lost`);
    });
    await part('tab closed after a win', async () => {
      const kept = await winsThenEnd(url, 'closing the tab', (browser, tab) => tab.page.close());
      console.log(`a win, then its tab closed at once: kept on the next start ${kept} of ${ROUNDS} times`);
      if (kept !== ROUNDS) throw new Error(`${ROUNDS - kept} wins lost`);
    });
  } finally {
    server.close();
  }
  if (failures.length) throw new Error(failures.join(', '));
  console.log(`closing-tab test passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

main().catch(e => {
  console.error(`closing-tab test FAILED: ${e.message}`);
  process.exit(1);
});
