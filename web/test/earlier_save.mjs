// A player of the earlier page, whose build copied its whole database file to IndexedDB (emscripten's IDBFS
// layout: database "/data", store "FILE_DATA", the file under "/data/prefs.sqlite"), opens this one: the
// progress and the muted music are carried over once, the earlier copy is left as it was, and a second start
// carries nothing again. An earlier copy that is damaged gives one log line, defaults, and stays untouched.
// A browser that refuses IndexedDB altogether: the player is told on screen that progress is not kept.
// The earlier file is a real one: the game's own database after a level is solved and the music muted.
//   node web/test/earlier_save.mjs SITE_DIR
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {PHONE, Tab, launch, serveSite, sleep} from './tab_play.mjs';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node earlier_save.mjs SITE_DIR');
  process.exit(2);
}

// Runs fn(browser) on a fresh profile.
async function withProfile(fn) {
  const profile = mkdtempSync(join(tmpdir(), 'tangram-earlier-'));
  const browser = await launch(profile);
  try {
    return await fn(browser);
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

// Puts bytes into the profile as the earlier page kept its file, from a page of the same origin.
async function writeEarlierCopy(browser, url, bytes) {
  const page = await browser.newPage();
  await page.goto(`${url}no-such-page`);
  await page.evaluate(bytes => new Promise((done, failed) => {
    const open = indexedDB.open('/data', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      store.put({timestamp: new Date(), mode: 16877}, '/data');
      store.put({timestamp: new Date(), mode: 33188, contents: new Uint8Array(bytes)}, '/data/prefs.sqlite');
      tx.oncomplete = () => done(open.result.close());
      tx.onerror = () => failed(tx.error);
    };
  }), bytes);
  await page.close();
}

// The earlier copy's file, as it is in the profile now.
async function earlierCopy(tab) {
  return tab.page.evaluate(() => new Promise(done => {
    const open = indexedDB.open('/data');
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/prefs.sqlite');
      get.onsuccess = () => done(open.result.close() || (get.result ? Array.from(get.result.contents) : null));
    };
  }));
}

const carried = tab => tab.lines.filter(l => l.includes('earlier page is carried over')).length;

async function main() {
  const {server, url} = await serveSite(siteDir);
  const started = Date.now();
  try {
    // A real database file: level 1 of Easy solved, the music muted.
    const file = await withProfile(async browser => {
      const tab = await Tab.open(browser, url, 'maker');
      let d = await tab.waitFor('the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu' && d.objects.ToggleMusic);
      await sleep(1200);
      await tab.tapObject(d, 'ToggleMusic');
      await tab.waitFor('the music muted', d => d.menus.musicMuted);
      await tab.toEasyGrid();
      await tab.openLevel(0);
      await tab.solve();
      return tab.page.evaluate(() => Array.from(FS.readFile('/data/prefs.sqlite')));
    });

    await withProfile(async browser => {
      await writeEarlierCopy(browser, url, file);
      const tab = await Tab.open(browser, url, 'carried over');
      const d = await tab.toEasyGrid();
      if (carried(tab) !== 1) tab.fail(`${carried(tab)} log lines of the carry-over, not one`);
      if (Tab.gridLetters(d, 3) !== 'sol') tab.fail(`the grid shows ${Tab.gridLetters(d, 3)}, not level 1 solved, 2 open`);
      if (!d.menus.musicMuted) tab.fail('the muted music came back on');
      if (JSON.stringify(await earlierCopy(tab)) !== JSON.stringify(file)) tab.fail('the earlier copy was changed');
      // The shared store holds it now: a second start carries nothing over and shows the same.
      await tab.page.waitForFunction(() => !Module.tangramStorageBusy(), {timeout: 10000});
      tab.lines.length = 0;
      await tab.page.reload();
      await tab.menuDrawn();
      const again = await tab.toEasyGrid();
      if (carried(tab) !== 0) tab.fail('the earlier copy was carried over a second time');
      if (Tab.gridLetters(again, 3) !== 'sol') tab.fail(`after a reload the grid shows ${Tab.gridLetters(again, 3)}`);
      if (tab.problems.length) tab.fail('the page reported errors');
      console.log('the earlier page\'s copy: carried over once (level 1 solved, the music muted), left as it was');
    });

    await withProfile(async browser => {
      const garbage = Array.from(Buffer.from('not a database at all, just bytes '.repeat(200)));
      await writeEarlierCopy(browser, url, garbage);
      const tab = await Tab.open(browser, url, 'damaged');
      const d = await tab.toEasyGrid();
      const lines = tab.lines.filter(l => l.includes('earlier page is damaged'));
      if (lines.length !== 1) tab.fail(`a damaged earlier copy gave ${lines.length} log lines, not one`);
      if (Tab.gridLetters(d, 2) !== 'ol' || d.menus.musicMuted) tab.fail('a damaged earlier copy did not give defaults');
      if (JSON.stringify(await earlierCopy(tab)) !== JSON.stringify(garbage)) tab.fail('the damaged copy was changed');
      const others = tab.problems.filter(p => !p.includes('earlier page is damaged'));
      if (others.length) tab.fail(`the page reported errors: ${others.join('; ')}`);
      console.log(`a damaged earlier copy: ${lines[0]}`);
    });
    await withProfile(async browser => {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => {
        indexedDB.open = () => {
          throw new DOMException('refused by the test', 'SecurityError');
        };
      });
      const tab = new Tab(page, 'no IndexedDB');
      await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
      await page.goto(url);
      await tab.menuDrawn();
      const d = await tab.waitFor('the storage notice on screen', d => typeof d.storageNotice === 'string' && d.storageNotice);
      const lines = tab.lines.filter(l => l.includes('keeps no saved data'));
      if (lines.length !== 1) tab.fail(`a refused IndexedDB gave ${lines.length} log lines, not one`);
      const others = tab.problems.filter(p => !p.includes('keeps no saved data'));
      if (others.length) tab.fail(`the page reported errors: ${others.join('; ')}`);
      await tab.toEasyGrid();  // and play goes on
      console.log(`no IndexedDB: "${d.storageNotice}" on screen; ${lines[0]}`);
    });
    console.log(`earlier-save test passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } finally {
    server.close();
  }
}

main().catch(e => {
  console.error(`earlier-save test FAILED: ${e.message}`);
  process.exit(1);
});
