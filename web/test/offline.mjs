// The page offline after its first visit, and a new build deployed, in headless Chromium from a fresh
// profile: the first visit's service worker caches the build; level 1 is played (its picture cached)
// and won; with the server stopped and the browser offline, the page starts again, shows level 1 won,
// plays it with its picture, and a level never played waits for its picture (its pieces grey, the page
// saying so) until the network is back. Then a changed build is put up (the page and the manifest
// changed): the next start still runs the old build whole while the new one installs, the one after runs
// the new build whole, from one cache holding only its files, pictures carried over, progress kept.
// The test works on a copy of the site. Screenshots go to SHOT_DIR.
//   node web/test/offline.mjs SITE_DIR SHOT_DIR
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve} from '../serve.mjs';
import {dump, load, logLine, openEasyGrid, openLevel1, runTest, sleep, solveLevel, tapAt, waitFor} from './page_harness.mjs';

const [siteDir, shotDir] = process.argv.slice(2);
if (!siteDir || !shotDir) {
  console.error('usage: node offline.mjs SITE_DIR SHOT_DIR');
  process.exit(2);
}
mkdirSync(shotDir, {recursive: true});
const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');

// The copy: pictures hard-linked (never written), everything else copied, since a deploy rewrites it.
const work = mkdtempSync(join(tmpdir(), 'tangram-offline-'));
const site = join(work, 'site');
mkdirSync(site);
for (const entry of readdirSync(siteDir)) {
  if (entry === 'Tangram') execFileSync('cp', ['-al', join(siteDir, entry), site]);
  else cpSync(join(siteDir, entry), join(site, entry), {recursive: true});
}

const buildOf = html => /<meta name="tangram-build" content="([0-9a-f]+)">/.exec(html)[1];
const hashOf = bytes => createHash('sha256').update(bytes).digest('hex');

// The page's build and the state of its caches: each cache's name and the hash of every entry's body.
async function pageState(h) {
  return h.page.evaluate(async () => {
    const hex = async buffer => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', buffer)),
                                           b => b.toString(16).padStart(2, '0')).join('');
    const caches_ = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      caches_[name] = {};
      for (const request of await cache.keys()) {
        const path = new URL(request.url).pathname.slice(1);
        caches_[name][path] = await hex(await (await cache.match(request)).arrayBuffer());
      }
    }
    const registration = await navigator.serviceWorker.getRegistration();
    return {build: document.querySelector('meta[name="tangram-build"]').content, caches: caches_,
            controlled: !!navigator.serviceWorker.controller, waiting: !!(registration && registration.waiting),
            active: !!(registration && registration.active)};
  });
}

// Polls pageState until test holds; navigations on the way (the page loading itself again) are waited out.
async function waitState(h, what, test, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let state = null;
  for (;;) {
    state = await pageState(h).catch(() => null);
    if (state && test(state)) return state;
    if (Date.now() > end) h.fail(`timed out waiting for ${what}; last state ${JSON.stringify({...state, caches: Object.keys(state?.caches ?? {})})}; page lines: ${h.logLines.filter(l => /^page:|service worker/.test(l)).join(' / ')}`.slice(0, 3000));
    await sleep(200);
  }
}

// The files the worker caches when it installs, as its listing names them.
function precachedFiles() {
  const listing = readFileSync(join(site, 'service-worker.js'), 'utf8');
  return JSON.parse(/const BUILD = (\{[\s\S]*?\n\});/.exec(listing)[1]).files.map(([path]) => path);
}

// Every file the worker installs is in the build's cache, byte for byte as the site has it now.
function cacheHoldsSite(state, build) {
  const cache = state.caches[`tangram-${build}`];
  return cache && precachedFiles().every(f => cache[f] === hashOf(readFileSync(join(site, f))));
}

let served = await serve(site);
const port = new URL(served.url).port;
const url = served.url;

async function stopServer() {
  served.server.closeAllConnections();
  await new Promise(done => served.server.close(done));
}

await runTest('offline test', [], async h => {
  // ---- the first visit: the worker caches the build; level 1 played and won ----
  h.step = 'the first visit';
  await load(h, () => h.page.goto(url));
  const build1 = buildOf(readFileSync(join(site, 'index.html'), 'utf8'));
  let state = await waitState(h, 'the worker to cache the build', s => s.controlled && cacheHoldsSite(s, build1));
  if (state.build !== build1) h.fail(`the page is build ${state.build}, the site ${build1}`);
  const firstVisitBytes = [...served.sent.values()].reduce((a, b) => a + b, 0);
  console.log(`offline test: the first visit took ${(firstVisitBytes / 1e6).toFixed(2)} MB from the server until ` +
              `the build was cached (${[...served.sent].map(([p, n]) => `${p} ${n}`).join(', ')})`);
  h.step = 'level 1 played';
  await openLevel1(h, await openEasyGrid(h));
  await waitFor(h, 'the picture on the pieces', d => d.game.pieces.every(p => p.pickable));
  await solveLevel(h);
  state = await waitState(h, 'level 1\'s picture in the cache',
                          s => s.caches[`tangram-${build1}`]['Tangram/Materials/tex0_0.jpg']);
  const picture = hashOf(readFileSync(join(site, 'Tangram/Materials/tex0_0.jpg')));
  if (state.caches[`tangram-${build1}`]['Tangram/Materials/tex0_0.jpg'] !== picture)
    h.fail('the cached picture of level 1 is not the site\'s');

  // Level 2's picture may have come ahead, as the level after the one played: it goes, so that one level
  // has never been fetched.
  await h.page.evaluate(async build => {
    await (await caches.open(`tangram-${build}`)).delete(new URL('Tangram/Materials/tex0_1.jpg', location.href).href);
  }, build1);

  // ---- the network off: the page starts, level 1 won, played with its picture ----
  h.step = 'offline';
  await stopServer();
  await h.page.setOfflineMode(true);
  let from = h.logLines.length;
  const offlineFrom = from;
  await load(h, () => h.page.reload());
  if (!(await h.page.evaluate(() => navigator.onLine === false))) h.fail('the browser is not offline');
  let grid = await openEasyGrid(h);
  if (!grid.menus.levels[0].solved || grid.menus.levels[1].locked) h.fail('the win of level 1 is not there offline');
  await h.page.screenshot({path: join(shotDir, 'offline-level-grid.png')});
  await openLevel1(h, grid);
  await waitFor(h, 'level 1\'s pieces', d => d.game.pieces.every(p => p.pickable) && !d.game.isLock);
  const late = h.logLines.slice(from).some(l => l.includes('picture "Tangram/Materials/tex0_0" is late'));
  if (late) await logLine(h, 'late picture "Tangram/Materials/tex0_0" arrived', 5000, from);
  await sleep(800);
  await h.page.screenshot({path: join(shotDir, 'offline-level-1.png')});
  for (const l of h.logLines.slice(from)) if (l.includes('tex0_0') && l.includes('did not arrive')) h.fail(l);

  // ---- a level never played: grey, said so, retried; its picture comes when the network is back ----
  h.step = 'offline, a level never played';
  from = h.logLines.length;
  await h.page.evaluate(() => history.back());  // back to the level grid
  await waitFor(h, 'the level grid', d => d.menus && d.menus.levels && d.menus.levels[1] && d.menus.levels[1].shown &&
                !d.menus.isLock && !(d.game && d.game.currentScene === 2));
  await sleep(800);
  grid = await dump(h);
  const level2 = grid.menus.levels[1].rect;
  await tapAt(h, [level2.x + level2.w / 2, level2.y + level2.h / 2]);
  await waitFor(h, 'level 2 on the board', d => d.game && d.game.currentScene === 2 && d.game.cLevel === 1);
  // Asked for ahead as the level after level 1, the picture may have failed before: any failure counts.
  await logLine(h, 'web: picture Tangram/Materials/tex0_1.jpg did not arrive (no answer); trying again', 10000,
                offlineFrom);
  await h.page.waitForFunction(() => document.getElementById('notice').classList.contains('shown'), {timeout: 35000})
    .catch(() => h.fail('the player was not told the picture is late'));
  const notice = await h.page.$eval('#notice', e => e.textContent);
  if (!notice.startsWith('Offline')) h.fail(`offline, the note says "${notice}"`);
  await sleep(500);
  await h.page.screenshot({path: join(shotDir, 'offline-level-2-waiting.png')});
  // Back online, the picture is asked for at once, not after its back-off: the network comes back early
  // in a wait of 8 s or more, and the picture must come before that wait could have ended.
  const waitEnd = Date.now() + 40000;
  for (let found = false; !found;) {
    for (let i = h.logLines.length - 1; i >= offlineFrom && !found; --i) {
      const m = /tex0_1\.jpg did not arrive .*trying again in (\d+) s/.exec(h.logLines[i]);
      if (m) found = Number(m[1]) >= 8 && Date.now() - h.logTimes[i] < (Number(m[1]) - 6) * 1000;
      if (m) break;
    }
    if (!found && Date.now() > waitEnd) h.fail('the picture\'s back-off never reached 8 s');
    if (!found) await sleep(50);
  }
  served = await serve(site, '127.0.0.1', Number(port));
  await h.page.setOfflineMode(false);
  await logLine(h, 'late picture "Tangram/Materials/tex0_1" arrived', 4000, from);
  await h.page.waitForFunction(() => !document.getElementById('notice').classList.contains('shown'), {timeout: 3000})
    .catch(() => h.fail('the note stayed after the picture came'));
  // Chromium logs the failed requests of the offline spell; they are what this step asked for.
  for (let i = h.problems.length - 1; i >= 0; --i)
    if (/ERR_INTERNET_DISCONNECTED|ERR_FAILED|ERR_CONNECTION_REFUSED/.test(h.problems[i])) h.problems.splice(i, 1);

  // ---- a deploy: the page and the manifest change ----
  h.step = 'a deploy';
  const source = join(work, 'source');
  mkdirSync(source);
  for (const f of ['index.html', 'manifest.json', 'service_worker.js']) copyFileSync(join(webDir, f), join(source, f));
  writeFileSync(join(source, 'index.html'), readFileSync(join(source, 'index.html'), 'utf8')
    .replace('<title>', '<meta name="tangram-test-deploy" content="2">\n<title>'));
  writeFileSync(join(source, 'manifest.json'), readFileSync(join(source, 'manifest.json'), 'utf8')
    .replace('"description": "', '"description": "New: '));
  const colour = JSON.parse(readFileSync(join(site, 'manifest.json'), 'utf8')).theme_color.slice(1);
  execFileSync('cmake', [`-DSOURCE=${source}`, `-DSITE=${site}`, `-DCOLOUR=${colour}`, '-P',
                         join(webDir, 'site_files.cmake')], {stdio: 'pipe'});
  // As the build does after it: the precompressed copies made again, or the server would send the old page.
  execFileSync('cmake', [`-DSITE=${site}`, '-DBROTLI=brotli', '-DGZIP=gzip', '-P', join(webDir, 'compress_site.cmake')],
               {stdio: 'pipe'});
  const build2 = buildOf(readFileSync(join(site, 'index.html'), 'utf8'));
  if (build2 === build1) h.fail('the changed build has the old build\'s name');

  // The next start runs the old build whole, while the new one installs beside it.
  await load(h, () => h.page.reload());
  state = await waitState(h, 'the new build installed and waiting', s => s.waiting && cacheHoldsSite(s, build2));
  if (state.build !== build1) h.fail(`the start after the deploy mixed builds: the page is ${state.build}`);
  if (!state.caches[`tangram-${build1}`]) h.fail('the old build\'s cache went while its page ran');
  // The start after that one runs the new build, whole, from its cache alone: the page asks the waiting
  // worker to take over and starts again under it, within that start.
  await h.page.reload();
  state = await waitState(h, 'the start after the new build installed', s => s.controlled && !s.waiting);
  await h.page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstMenuFrameMs !== undefined,
                               {timeout: 60000}).catch(() => h.fail('the menu never drew'));
  state = await pageState(h);
  if (state.build !== build2) {
    const lines = h.logLines.filter(l => /^page:/.test(l)).join(' / ');
    h.fail(`the start after the new build installed ran build ${state.build}, not ${build2} (${lines})`);
  }
  state = await pageState(h);
  const names = Object.keys(state.caches);
  if (names.length !== 1 || names[0] !== `tangram-${build2}`) h.fail(`the caches after the deploy: ${names}`);
  if (!cacheHoldsSite(state, build2)) h.fail('the new build\'s cache holds files that are not the new build\'s');
  if (state.caches[`tangram-${build2}`]['Tangram/Materials/tex0_0.jpg'] !== picture)
    h.fail('level 1\'s picture was not carried over to the new build');
  if (!(await h.page.$('meta[name="tangram-test-deploy"]'))) h.fail('the page is not the new build\'s');
  grid = await openEasyGrid(h);
  if (!grid.menus.levels[0].solved) h.fail('the win of level 1 was lost with the deploy');
  console.log(`offline test: build ${build1} offline, then ${build2} on start 2 after the deploy ` +
              `(${Object.keys(state.caches[names[0]]).length} files in its cache)`);
});
await stopServer().catch(() => {});
rmSync(work, {recursive: true, force: true});
