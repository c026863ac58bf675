// The page as an installable app in headless Chromium: with its service worker in control, Chromium's own
// installability check (the DevTools protocol's Page.getInstallabilityErrors) finds nothing missing, the
// manifest parses without errors and says what a phone's launcher needs (names, standalone, portrait,
// the game's colours, the theme-color to match), and every icon it and the page name is a PNG of the
// size it claims. Headless Chromium installs no app and shows no splash; the closest it can show is
// drawn from the parsed manifest as Android 12 and later draw an app's splash (its icon 240 dp wide, cut
// to a circle of 160 dp, on the background colour) into SHOT_DIR/installed-splash.png.
//   node web/test/install.mjs SITE_DIR SHOT_DIR
import {mkdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {serve} from '../serve.mjs';
import {load, runTest} from './page_harness.mjs';

const [siteDir, shotDir] = process.argv.slice(2);
if (!siteDir || !shotDir) {
  console.error('usage: node install.mjs SITE_DIR SHOT_DIR');
  process.exit(2);
}
mkdirSync(shotDir, {recursive: true});

// Width, height and whether it has an alpha channel, from a PNG's header; null for anything else.
function pngHeader(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 33 || signature.some((b, i) => bytes[i] !== b) || bytes.toString('latin1', 12, 16) !== 'IHDR')
    return null;
  return {width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), alpha: bytes[25] === 4 || bytes[25] === 6};
}

const {server, url} = await serve(siteDir);
await runTest('install test', [], async h => {
  h.step = 'the page under its worker';
  await load(h, () => h.page.goto(url));
  await h.page.waitForFunction(() => !!navigator.serviceWorker.controller, {timeout: 30000})
    .catch(() => h.fail('no service worker took the page'));
  const cdp = await h.page.createCDPSession();

  h.step = 'installability';
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length)
    h.fail(`Chromium finds the page not installable: ${JSON.stringify(installabilityErrors)}`);
  const reported = await cdp.send('Page.getAppManifest');
  if (reported.errors.length) h.fail(`the manifest has errors: ${JSON.stringify(reported.errors)}`);
  const manifest = JSON.parse(reported.data);

  h.step = 'the manifest';
  const page = await h.page.evaluate(() => ({
    theme: document.querySelector('meta[name="theme-color"]').content,
    background: getComputedStyle(document.body).backgroundColor,
    apple: document.querySelector('link[rel="apple-touch-icon"]').getAttribute('href'),
  }));
  const expect = {name: 'Tangram', short_name: 'Tangram', display: 'standalone', orientation: 'portrait',
                  start_url: './', theme_color: page.theme, background_color: page.theme};
  for (const [key, value] of Object.entries(expect))
    if (manifest[key] !== value) h.fail(`the manifest's ${key} is ${JSON.stringify(manifest[key])}, not ${value}`);
  const rgb = [1, 3, 5].map(i => parseInt(page.theme.slice(i, i + 2), 16));
  if (page.background !== `rgb(${rgb.join(', ')})`)
    h.fail(`the page's background ${page.background} is not the theme colour ${page.theme}`);

  h.step = 'the icons';
  const icons = manifest.icons.map(i => ({...i, purpose: i.purpose || 'any'}));
  icons.push({src: page.apple, sizes: '180x180', purpose: 'apple-touch'});
  for (const icon of icons) {
    const header = pngHeader(readFileSync(join(siteDir, icon.src)));
    if (!header) h.fail(`${icon.src} is not a PNG`);
    if (`${header.width}x${header.height}` !== icon.sizes)
      h.fail(`${icon.src} is ${header.width}x${header.height}, named ${icon.sizes}`);
  }
  const sizes = purpose => icons.filter(i => i.purpose.split(' ').includes(purpose)).map(i => i.sizes);
  for (const size of ['192x192', '512x512'])
    if (!sizes('any').includes(size)) h.fail(`no icon of ${size} for any purpose`);
  if (!sizes('maskable').length) h.fail('no maskable icon');
  console.log(`install test: no installability errors; icons ${icons.map(i => `${i.src} ${i.sizes} (${i.purpose})`)
    .join(', ')}`);

  h.step = 'the splash';
  const maskable = icons.find(i => i.purpose.includes('maskable'));
  const icon = readFileSync(join(siteDir, maskable.src)).toString('base64');
  await h.page.setContent(`<body style="margin:0;background:${manifest.background_color};height:100vh;display:flex;` +
                          `align-items:center;justify-content:center"><img alt="" style="width:240px;height:240px;` +
                          `clip-path:circle(80px)" src="data:image/png;base64,${icon}"></body>`);
  await h.page.screenshot({path: join(shotDir, 'installed-splash.png')});
});
server.close();
