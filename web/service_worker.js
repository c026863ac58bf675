// The page's service worker: the game plays offline after its first visit. It keeps one cache per build,
// named by the build's hash: the page, script, wasm, data, music, manifest and icons when it installs,
// and each level's picture the first time the game fetches it (only those played and the one after:
// all 320 would be about 90 MB). Every file is checked against this build's hash of it before it is
// cached, so a cache never holds a file of another build; a new build's worker fills its own cache,
// takes over when the page next starts, and deletes the old caches whole.
'use strict';

const BUILD = @TANGRAM_BUILD_FILES@;

const CACHE_PREFIX = 'tangram-';
const CACHE = CACHE_PREFIX + BUILD.build;
const scope = self.registration.scope;
const urlOf = path => new URL(path, scope).href;
const precached = new Map(BUILD.files.map(([path, hash]) => [urlOf(path), hash]));
const pictures = new Map(Object.entries(BUILD.pictures).map(([path, hash]) => [urlOf(path), hash]));

async function hashOf(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  const hex = Array.from(digest, b => b.toString(16).padStart(2, '0')).join('');
  return hex.slice(0, 24);
}

// The file as this build has it, from the network: the body as fetch decoded it (whatever encoding the
// server chose), with its type. A different body belongs to another build and is refused.
async function fetchChecked(url, hash) {
  const response = await fetch(url, {cache: 'no-cache'});
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  if ((await hashOf(body)) !== hash) throw new Error(`${url} is not this build's file (a new build going up?)`);
  const type = response.headers.get('Content-Type');
  return new Response(body, {status: 200, headers: type ? {'Content-Type': type} : {}});
}

// Pictures this build shares with an older one (most do) come from the older cache, not the network.
async function carryOverPictures(cache) {
  for (const name of await caches.keys()) {
    if (!name.startsWith(CACHE_PREFIX) || name === CACHE) continue;
    const old = await caches.open(name);
    for (const request of await old.keys()) {
      const hash = pictures.get(request.url);
      if (!hash || (await cache.match(request.url))) continue;
      const response = await old.match(request);
      const body = await response.arrayBuffer();
      if ((await hashOf(body)) === hash) await cache.put(request.url, new Response(body, {headers: response.headers}));
    }
  }
}

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await carryOverPictures(cache);
    // What the page put there (the files it fetched itself) is kept when it is this build's. One failure
    // fails the install: this build is then not offline yet, and the next start tries again (what was
    // checked and cached so far stays).
    await Promise.all([...precached].map(async ([url, hash]) => {
      const hit = await cache.match(url);
      if (hit && (await hashOf(await hit.arrayBuffer())) === hash) return;
      await cache.put(url, await fetchChecked(url, hash));
    }));
  })());
});

// A new build's worker waits while a page of the old one runs (that page keeps its build's files); the
// page asks it to take over as it starts, before it loads anything, and then loads again.
self.addEventListener('message', event => {
  if (event.data === 'tangram-take-over') self.skipWaiting();
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    // The page of the first visit is this build's: its pictures are cached from now on.
    await self.clients.claim();
  })());
});

// This build's files from its cache, then from the network (checked before they are cached); any other
// request goes to the network as it would without a worker.
async function answer(url, hash, isPicture) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(url);
  if (hit) return hit;
  try {
    const response = await fetchChecked(url, hash);
    await cache.put(url, response.clone());
    return response;
  } catch (error) {
    // Not this build's file, or no network: the page gets what the network gives (an error, which the
    // game retries for a picture and the loading screen reports for its files).
    if (!isPicture) console.warn(`service worker: ${error.message}`);
    return fetch(url);
  }
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  let key = url.origin + url.pathname;
  if (key === scope) key = urlOf('index.html');
  if (precached.has(key)) event.respondWith(answer(key, precached.get(key), false));
  else if (pictures.has(key)) event.respondWith(answer(key, pictures.get(key), true));
});
