// Two tabs of the page on one browser profile, both opened on the main menu before either plays, take turns
// on Easy: A solves level 1, B level 2, A level 3, and so on for three rounds. Each level opens only once
// the one before it is solved, so every turn needs the other tab's win shown on its own grid when it comes
// to the front again, without the player going anywhere. Then a third tab shows the six levels solved, and
// so do A and B once shown again: no tab's save erased another's. Progress lowered in the store (as a tab
// with an older view would write it) is raised back, and of two tabs' music switches the later one wins.
// With SHOT_DIR, B's grid as it shows A's first win goes there.
//   node web/test/two_tabs.mjs SITE_DIR [SHOT_DIR]
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {Tab, launch, serveSite, sleep} from './tab_play.mjs';

const [siteDir, shotDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node two_tabs.mjs SITE_DIR [SHOT_DIR]');
  process.exit(2);
}
const ROUNDS = 3;
const SHOWN = 2 * ROUNDS + 1;  // the grid's first levels the checks look at

// Brings tab to the front (the other tabs are hidden then) and waits until its grid shows `letters`.
async function frontGrid(tab, letters, why) {
  await tab.page.bringToFront();
  let d;
  try {
    d = await tab.waitFor(`the grid to show ${letters}`, d => d.menus && d.menus.levels &&
                          d.menus.currentScene === 1 && !d.menus.chooserShown &&
                          Tab.gridLetters(d, SHOWN) === letters, 8000);
  } catch (e) {
    d = await tab.dump();
    tab.fail(`${why}: its grid shows ${Tab.gridLetters(d, SHOWN)} (s solved, o open, l locked), not ${letters}`);
  }
  return d;
}

// "s" for each of the first `solved` levels, then one open, then locked ones.
const expected = solved => 's'.repeat(solved) + 'o' + 'l'.repeat(SHOWN - solved - 1);

async function main() {
  const {server, url} = await serveSite(siteDir);
  const profile = mkdtempSync(join(tmpdir(), 'tangram-two-tabs-'));
  const browser = await launch(profile);
  const started = Date.now();
  const tabs = [];
  try {
    const a = await Tab.open(browser, url, 'A');
    const b = await Tab.open(browser, url, 'B');
    tabs.push(a, b);
    for (const tab of [a, b]) {
      await tab.page.bringToFront();
      const d = await tab.toEasyGrid();
      if (Tab.gridLetters(d, SHOWN) !== expected(0)) tab.fail(`a fresh profile's grid shows ${Tab.gridLetters(d, SHOWN)}`);
    }
    let solved = 0;
    for (let round = 1; round <= ROUNDS; ++round) {
      for (const [tab, other] of [[a, b], [b, a]]) {
        await frontGrid(tab, expected(solved),
                        solved ? `tab ${other.name} solved level ${solved}, shown again` : 'before any play');
        if (shotDir && solved === 1) {
          mkdirSync(shotDir, {recursive: true});
          await sleep(500);
          await tab.page.screenshot({path: join(shotDir, 'two-tabs-b-shows-a-win.png')});
        }
        await tab.openLevel(solved);
        await tab.solve();
        await tab.page.waitForFunction(() => !Module.tangramStorageBusy(), {timeout: 10000})
          .catch(() => tab.fail('the win never reached IndexedDB'));
        ++solved;
        await tab.backToGrid();
        console.log(`round ${round}: tab ${tab.name} solved level ${solved}`);
      }
    }
    // A third tab, opened now, reads all six.
    const c = await Tab.open(browser, url, 'C');
    tabs.push(c);
    await c.page.bringToFront();
    const d = await c.toEasyGrid();
    if (Tab.gridLetters(d, SHOWN) !== expected(solved))
      c.fail(`a new tab shows ${Tab.gridLetters(d, SHOWN)} after six wins in two tabs, not ${expected(solved)}`);
    console.log(`tab C, opened last: ${Tab.gridLetters(d, SHOWN)}`);
    // A and B, each shown again, show the other's levels too.
    for (const tab of [a, b]) {
      const seen = await frontGrid(tab, expected(solved), 'shown again after both tabs played');
      const mine = tab === a ? [0, 2, 4] : [1, 3, 5];
      const theirs = [0, 1, 2, 3, 4, 5].filter(l => !mine.includes(l));
      if (!theirs.every(l => seen.menus.levels[l].solved)) tab.fail('the other tab\'s levels are not solved here');
      if (seen.game && seen.game.levelPass[0] !== solved) tab.fail(`levelPass of Easy is ${seen.game.levelPass[0]}, not ${solved}`);
    }
    // A tab that raised progress from an older view (before it heard of the others' wins) stores less
    // than the open tabs hold: they put theirs back, and the store never stays lowered.
    const storedPassed = tab => tab.page.evaluate(() => new Promise(done => {
      const open = indexedDB.open('tangram-saved-data');
      open.onsuccess = () => {
        const get = open.result.transaction('prefs').objectStore('prefs').get('levelPassed0');
        get.onsuccess = () => done(open.result.close() || get.result.v);
      };
    }));
    await c.page.evaluate(() => new Promise(done => {
      const open = indexedDB.open('tangram-saved-data');
      open.onsuccess = () => {
        const tx = open.result.transaction('prefs', 'readwrite');
        tx.objectStore('prefs').put({v: 1, raise: true}, 'levelPassed0');
        tx.oncomplete = () => {
          open.result.close();
          new BroadcastChannel('tangram-saved-data').postMessage({keys: ['levelPassed0']});
          done();
        };
      };
    }));
    const end = Date.now() + 5000;
    while ((await storedPassed(c)) !== solved) {
      if (Date.now() > end) c.fail(`the lowered progress stayed at ${await storedPassed(c)}`);
      await sleep(100);
    }
    console.log(`progress lowered in the store by an older view went back to ${solved} at once`);
    // For a setting, the later write wins whichever tab made it: A mutes the music, then B (which still
    // shows it on) mutes and unmutes it; a new tab plays it.
    const toMenu = async tab => {
      await tab.page.bringToFront();
      await tab.page.evaluate(() => history.back());
      await tab.waitFor('the main menu', d => d.menus.frontScreen === 'mainMenu' && !d.menus.isLock);
      return tab.waitStill(d => d.objects.ToggleMusic, 'the main menu to slide in');
    };
    await a.tapObject(await toMenu(a), 'ToggleMusic');
    await a.waitFor('the music muted in A', d => d.menus.musicMuted);
    const menuB = await toMenu(b);
    if (menuB.menus.musicMuted) b.fail('A\'s switch changed the music of the tab already open');
    await b.tapObject(menuB, 'ToggleMusic');
    await b.waitFor('the music muted in B', d => d.menus.musicMuted);
    await b.tapObject(menuB, 'ToggleMusic');
    await b.waitFor('the music on again in B', d => !d.menus.musicMuted);
    await b.page.waitForFunction(() => !Module.tangramStorageBusy(), {timeout: 10000});
    const e = await Tab.open(browser, url, 'D');
    tabs.push(e);
    const menuD = await e.waitFor('the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu');
    if (menuD.menus.musicMuted) e.fail('a new tab has the music muted: A\'s earlier switch won over B\'s later one');
    console.log('the music switch: A muted it, then B muted and unmuted it; a new tab plays it');
    for (const tab of tabs) if (tab.problems.length) tab.fail('the page reported errors');
    console.log(`two-tab test passed in ${((Date.now() - started) / 1000).toFixed(1)} s: ${ROUNDS} rounds, ` +
                `${solved} levels solved in turn by two tabs, all shown in both and in a third`);
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

main().catch(e => {
  console.error(`two-tab test FAILED: ${e.message}`);
  process.exit(1);
});
