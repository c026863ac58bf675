// The page's loading and its failures in headless Chromium: the loading screen's bar at 25 % and 75 % of
// the bytes (a server that sends no more than the test allows); a connection that stops sending (20 s
// without a byte), a file that fails (HTTP 503; its button then loads the page again), a file cut short
// and a browser without WebAssembly each end on their message; a level's picture that fails twice (no
// answer, then HTTP 503) is fetched again while the page says so quietly and shows once it comes; and
// without WebGL the menu fills the screen as with it. The pages run without the service worker
// (offline.mjs tests it), so that the test holds and fails their own requests. Screenshots of each go
// to SHOT_DIR.
//   node web/test/loading.mjs SITE_DIR SHOT_DIR
import {createServer} from 'node:http';
import {mkdirSync, readFileSync, statSync} from 'node:fs';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {serve} from '../serve.mjs';
import {dump, load, logLine, openEasyGrid, openLevel1, runTest, sleep, waitFor} from './page_harness.mjs';

const [siteDir, shotDir] = process.argv.slice(2);
if (!siteDir || !shotDir) {
  console.error('usage: node loading.mjs SITE_DIR SHOT_DIR');
  process.exit(2);
}
mkdirSync(shotDir, {recursive: true});
const LOADED = ['tangram.js', 'tangram.wasm', 'tangram.data'];
const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.json': 'application/json', '.png': 'image/png'};

// A server of the page's folder that sends the loaded files' bytes only up to a budget the test raises.
function gatedServer(dir) {
  const root = resolve(dir);
  let budget = 0;
  const waiting = new Set();
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = normalize(join(root, path));
    let body;
    try {
      if (!file.startsWith(root + sep)) throw new Error('outside');
      body = readFileSync(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
                        'Content-Length': body.length, 'Cache-Control': 'no-store'});
    if (!LOADED.includes(path.slice(1))) {
      res.end(body);
      return;
    }
    let at = 0;
    const pump = () => {
      while (at < body.length && budget > 0) {
        const n = Math.min(16384, body.length - at, budget);
        res.write(body.subarray(at, at + n));
        at += n;
        budget -= n;
      }
      if (at === body.length) {
        waiting.delete(pump);
        res.end();
      }
    };
    waiting.add(pump);
    pump();
  });
  return {
    listen: () => new Promise(done => server.listen(0, '127.0.0.1', () => done(`http://127.0.0.1:${server.address().port}/`))),
    allow: bytes => {
      budget += bytes;
      for (const pump of [...waiting]) pump();
    },
    close: () => server.close(),
  };
}

const totalBytes = LOADED.reduce((sum, f) => sum + statSync(join(siteDir, f)).size, 0);

async function barAt(h, percent) {
  await h.page.waitForFunction(p => document.querySelector('#bar').getAttribute('aria-valuenow') === String(p),
                               {timeout: 20000, polling: 50}, percent)
    .catch(() => h.fail(`the bar never showed ${percent} %`));
}

// The message the loading screen ends on, once it shows.
async function failureMessage(h) {
  await h.page.waitForSelector('#loading.failed', {timeout: 20000}).catch(() => h.fail('no failure message showed'));
  return h.page.$eval('#problem-text', e => e.textContent);
}

// The page's own error line of a failure the test asked for is not a problem.
function expectError(h, text) {
  const i = h.problems.findIndex(p => p.includes(text));
  if (i < 0) h.fail(`no error line "${text}"`);
  h.problems.splice(i, 1);
}

// Mean difference (0-255) of two screenshots' pixels, computed in the page's browser.
async function screenDifference(h, a, b) {
  return h.page.evaluate(async (a, b) => {
    const pixels = async src => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + src;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.length !== q.length) return 255;
    let sum = 0;
    for (let i = 0; i < p.length; ++i) sum += Math.abs(p[i] - q[i]);
    return sum / p.length;
  }, a, b);
}

const {server, url} = await serve(siteDir);
let withWebGl;

await runTest('loading test', [], async h => {
  // ---- the bar counts the bytes ----
  h.step = 'the loading screen';
  const gate = gatedServer(siteDir);
  const gatedUrl = await gate.listen();
  await h.page.goto(gatedUrl, {waitUntil: 'domcontentloaded'});
  for (const percent of [25, 75]) {
    gate.allow(Math.ceil(totalBytes * percent / 100) - (percent === 75 ? Math.ceil(totalBytes * 0.25) : 0));
    await barAt(h, percent);
    await sleep(300);  // the bar's own transition
    const text = await h.page.$eval('#progress', e => e.textContent);
    if (!text.includes(`${percent} %`)) h.fail(`the bar at ${percent} % reads "${text}"`);
    await h.page.screenshot({path: join(shotDir, `loading-${percent}.png`)});
  }
  gate.allow(totalBytes);
  await load(h, async () => {});
  // The splash gives way to the menu's first frame: gone within its fade, the page's colour beneath.
  await h.page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none',
                               {timeout: 3000}).catch(() => h.fail('the loading screen stayed over the menu'));
  // It stayed over the menu's fade from black, so the screen never dipped to black between the two.
  const over = await h.page.evaluate(() => Module.splashGoneMs - Module.firstMenuFrameMs);
  if (!(over >= 1000)) h.fail(`the splash left ${over} ms after the menu's first frame, within its fade from black`);
  gate.close();

  // ---- a connection that stops sending: the message, not a bar frozen for ever ----
  h.step = 'a stalled connection';
  const stalled = gatedServer(siteDir);
  const stalledUrl = await stalled.listen();
  const page = h.page;
  await h.newPage();
  await h.page.goto(stalledUrl, {waitUntil: 'domcontentloaded'});
  stalled.allow(Math.ceil(totalBytes / 10));
  await barAt(h, 10);
  await h.page.waitForSelector('#loading.failed', {timeout: 30000}).catch(() => h.fail('a stalled load never gave up'));
  const stalledText = await h.page.$eval('#problem-text', e => e.textContent);
  if (!stalledText.includes('connection stopped')) h.fail(`a stalled load said "${stalledText}"`);
  expectError(h, 'connection stopped');
  await h.page.close();
  stalled.close();
  h.page = page;

  // ---- a file that fails: the message and its retry ----
  h.step = 'a failed file';
  await h.page.setRequestInterception(true);
  let failData = true;
  h.page.on('request', r => {
    if (r.isInterceptResolutionHandled()) return;
    if (failData && r.url().endsWith('/tangram.data')) r.respond({status: 503, body: 'busy'});
    else r.continue();
  });
  await h.page.goto(url);
  let message = await failureMessage(h);
  if (!message.includes('tangram.data') || !message.includes('HTTP 503'))
    h.fail(`the message does not say what failed: "${message}"`);
  expectError(h, 'tangram.data did not arrive');
  await h.page.screenshot({path: join(shotDir, 'loading-failed.png')});
  failData = false;
  await load(h, () => h.page.click('#retry'));
  await waitFor(h, 'the main menu after the retry', d => d.menus && d.menus.frontScreen === 'mainMenu');
  expectError(h, 'status of 503');  // the browser's own line of the failed request
  await sleep(1500);  // the menu's fade
  withWebGl = await h.page.screenshot({encoding: 'base64'});

  // ---- a file cut short ----
  h.step = 'a file cut short';
  await h.newPage();
  await h.page.setRequestInterception(true);
  h.page.on('request', r => {
    if (r.url().endsWith('/tangram.data')) r.respond({status: 200, body: Buffer.alloc(1000)});
    else r.continue();
  });
  await h.page.goto(url);
  message = await failureMessage(h);
  if (!message.includes('1000 bytes instead of')) h.fail(`a short file gave "${message}"`);
  expectError(h, '1000 bytes instead of');

  // ---- no WebAssembly ----
  h.step = 'no WebAssembly';
  await h.newPage();
  await h.page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await h.page.goto(url);
  message = await failureMessage(h);
  if (!message.includes('WebAssembly')) h.fail(`a browser without WebAssembly was told "${message}"`);
  expectError(h, 'no WebAssembly');
  await h.page.screenshot({path: join(shotDir, 'loading-no-webassembly.png')});

  // ---- a picture that fails twice, then comes ----
  h.step = 'a late picture';
  await h.newPage();
  await h.page.setRequestInterception(true);
  const answers = ['abort', 503];
  let released = false;
  h.page.on('request', r => {
    if (!r.url().endsWith('/Tangram/Materials/tex0_0.jpg')) return r.continue();
    const answer = answers.shift();
    if (answer === 'abort') return r.abort('failed');
    if (answer) return r.respond({status: answer, body: 'busy'});
    // The third attempt waits until the test has looked at the grey board.
    const go = () => (released ? r.continue() : setTimeout(go, 50));
    go();
  });
  await load(h, () => h.page.goto(url));
  const from = h.logLines.length;
  await openLevel1(h, await openEasyGrid(h));
  await logLine(h, 'web: picture Tangram/Materials/tex0_0.jpg did not arrive (no answer); trying again in 1 s', 5000, from);
  await logLine(h, 'web: picture Tangram/Materials/tex0_0.jpg did not arrive (HTTP 503); trying again in 2 s', 5000, from);
  const notice = await h.page.$eval('#notice', e => (e.classList.contains('shown') ? e.textContent : ''));
  if (!notice.includes('late')) h.fail(`the player was not told the picture is late ("${notice}")`);
  await sleep(400);
  await h.page.screenshot({path: join(shotDir, 'picture-retrying.png')});
  released = true;
  await logLine(h, 'late picture "Tangram/Materials/tex0_0" arrived', 10000, from);
  await h.page.waitForFunction(() => !document.getElementById('notice').classList.contains('shown'), {timeout: 3000})
    .catch(() => h.fail('the note stayed after the picture came'));
  await waitFor(h, 'the pieces to take touches', d => d.game.pieces.every(p => p.pickable) && !d.game.isLock);
  await sleep(500);
  await h.page.screenshot({path: join(shotDir, 'picture-arrived.png')});
  for (const l of h.logLines.slice(from)) if (l.includes('pieces stay grey')) h.fail(`the game gave up: ${l}`);
  expectError(h, 'net::ERR_FAILED');  // the browser's own lines of the two failed requests
  expectError(h, 'status of 503');
}, true);

await runTest('loading test without WebGL', ['--disable-webgl', '--disable-3d-apis'], async h => {
  h.step = 'without WebGL';
  await load(h, () => h.page.goto(url));
  await logLine(h, 'window drawn by the software renderer');
  await waitFor(h, 'the main menu', d => d.menus && d.menus.frontScreen === 'mainMenu');
  await sleep(1500);  // the menu's fade
  const size = await h.page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {canvas: [Module.canvas.width, Module.canvas.height], css: [r.width, r.height],
            viewport: [innerWidth, innerHeight]};
  });
  if (size.css[0] !== size.viewport[0] || size.css[1] !== size.viewport[1])
    h.fail(`the canvas covers ${size.css} of the ${size.viewport} viewport`);
  if (size.canvas[0] !== size.css[0] || size.canvas[1] !== size.css[1])
    h.fail(`the software frame is ${size.canvas}, the canvas shows ${size.css} CSS pixels`);
  const shot = await h.page.screenshot({encoding: 'base64', path: join(shotDir, 'menu-without-webgl.png')});
  // The same menu as with WebGL, at a lower resolution: a frame in a corner would differ everywhere.
  const difference = await screenDifference(h, shot, withWebGl);
  console.log(`without WebGL: canvas ${size.canvas.join(' x ')} for ${size.css.join(' x ')} CSS px; ` +
              `mean difference from the WebGL menu ${difference.toFixed(2)} of 255`);
  if (difference > 6) h.fail(`the menu drawn without WebGL differs from the WebGL one by ${difference.toFixed(1)}`);
}, true);
server.close();
