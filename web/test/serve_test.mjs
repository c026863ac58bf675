// The page's static server: the precompressed copy chosen by Accept-Encoding and sent with the original's
// type, Content-Encoding and Vary; stale copies, paths outside the folder and malformed paths refused.
//   node --test web/test/serve_test.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {request} from 'node:http';
import {mkdtempSync, mkdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {brotliCompressSync, brotliDecompressSync, gzipSync, gunzipSync} from 'node:zlib';
import {encodingWeights, serve} from '../serve.mjs';

test('Accept-Encoding weights', () => {
  const cases = [
    // header, br, gzip
    ['gzip, deflate, br', 1, 1],
    ['gzip, deflate', 0, 1],
    ['br;q=0, gzip', 0, 1],
    ['br;q=0.5, gzip;q=0.8', 0.5, 0.8],
    ['*', 1, 1],
    ['*;q=0.3, br;q=0', 0, 0.3],
    ['identity', 0, 0],
    ['', 0, 0],
    [undefined, 0, 0],
    ['GZIP , BR ; Q=0.9', 0.9, 1],
    ['x-gzip', 0, 1],
    ['br;q=nonsense, gzip;q=7', 0, 1],
  ];
  for (const [header, br, gzip] of cases) assert.deepEqual(encodingWeights(header), {br, gzip}, `header ${header}`);
});

// A site folder with a script (both copies), a wasm (gzip only), a picture (none), a stale copy of a file
// gone, and a file outside the folder.
function makeSite() {
  const top = mkdtempSync(join(tmpdir(), 'tangram-serve-'));
  const site = join(top, 'site');
  mkdirSync(join(site, 'sub'), {recursive: true});
  const script = Buffer.from('console.log("the game");\n'.repeat(50));
  const wasm = Buffer.alloc(4096, 7);
  const picture = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3]);
  writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>');
  writeFileSync(join(site, 'tangram.js'), script);
  writeFileSync(join(site, 'tangram.js.br'), brotliCompressSync(script));
  writeFileSync(join(site, 'tangram.js.gz'), gzipSync(script));
  writeFileSync(join(site, 'tangram.wasm'), wasm);
  writeFileSync(join(site, 'tangram.wasm.gz'), gzipSync(wasm));
  writeFileSync(join(site, 'sub', 'tex0_0.jpg'), picture);
  writeFileSync(join(site, 'gone.js.br'), brotliCompressSync(Buffer.from('old build')));
  writeFileSync(join(top, 'secret.txt'), 'not for the web');
  return {top, site, script, wasm, picture};
}

// A raw request (the path as given, not normalised by a URL parser): {status, headers, body}.
function get(base, path, {method = 'GET', encoding} = {}) {
  return new Promise((done, fail) => {
    const u = new URL(base);
    const headers = encoding === undefined ? {} : {'Accept-Encoding': encoding};
    const req = request({host: u.hostname, port: u.port, path, method, headers}, res => {
      const chunks = [];
      res.on('data', c => chunks.push(c));
      res.on('end', () => done({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    });
    req.on('error', fail);
    req.end();
  });
}

test('the server sends the copy the browser accepts, as the original file', async () => {
  const s = makeSite();
  const {server, url, sent} = await serve(s.site);
  try {
    const cases = [
      // path, Accept-Encoding, Content-Encoding expected, type, original bytes, decoder
      ['/tangram.js', 'gzip, deflate, br', 'br', 'text/javascript', s.script, brotliDecompressSync],
      ['/tangram.js', 'gzip, deflate', 'gzip', 'text/javascript', s.script, gunzipSync],
      ['/tangram.js', 'br;q=0.2, gzip', 'gzip', 'text/javascript', s.script, gunzipSync],
      ['/tangram.js', undefined, undefined, 'text/javascript', s.script, b => b],
      ['/tangram.js', 'identity', undefined, 'text/javascript', s.script, b => b],
      ['/tangram.wasm', 'br, gzip', 'gzip', 'application/wasm', s.wasm, gunzipSync],
      ['/tangram.wasm', 'br', undefined, 'application/wasm', s.wasm, b => b],
      ['/sub/tex0_0.jpg', 'br, gzip', undefined, 'image/jpeg', s.picture, b => b],
    ];
    for (const [path, accept, encoding, type, original, decode] of cases) {
      const what = `${path} with Accept-Encoding ${accept}`;
      const r = await get(url, path, {encoding: accept});
      assert.equal(r.status, 200, what);
      assert.equal(r.headers['content-encoding'], encoding, what);
      assert.equal(r.headers['content-type'], type, what);
      assert.equal(r.headers['vary'], 'Accept-Encoding', what);
      assert.equal(Number(r.headers['content-length']), r.body.length, what);
      assert.deepEqual(decode(r.body), original, what);
      if (encoding) assert.ok(r.body.length < original.length, `${what}: the copy is not smaller`);
    }
    // The figures count what crossed the wire: the compressed bytes.
    const brBytes = brotliCompressSync(s.script).length;
    assert.ok(sent.get('/tangram.js') >= brBytes && sent.get('/tangram.js') < 5 * s.script.length);
    // The folder's page for "/".
    const index = await get(url, '/', {encoding: 'br'});
    assert.equal(index.status, 200);
    assert.equal(index.headers['content-type'], 'text/html; charset=utf-8');
  } finally {
    server.close();
    rmSync(s.top, {recursive: true, force: true});
  }
});

test('the server refuses stale copies, paths outside its folder, bad paths and other methods', async () => {
  const s = makeSite();
  const {server, url} = await serve(s.site);
  const logged = [];
  const error = console.error;
  console.error = line => logged.push(line);
  try {
    const cases = [
      // path, method, status
      ['/gone.js', 'GET', 404],           // only a copy is left of it
      ['/missing.js', 'GET', 404],
      ['/sub', 'GET', 404],               // a folder
      ['/../secret.txt', 'GET', 404],
      ['/%2e%2e/secret.txt', 'GET', 404],
      ['/sub/..%2f..%2fsecret.txt', 'GET', 404],
      ['/tangram.js%00.jpg', 'GET', 404],
      ['/%E0%A4%A', 'GET', 400],          // not UTF-8 once decoded
      ['/tangram.js', 'POST', 405],
    ];
    for (const [path, method, status] of cases) {
      const r = await get(url, path, {method, encoding: 'br, gzip'});
      assert.equal(r.status, status, `${method} ${path}`);
      assert.ok(!r.body.includes('not for the web'), `${method} ${path} leaked a file outside the folder`);
    }
    assert.ok(logged.some(l => l.includes('malformed path')), 'the malformed path was not logged');
    // HEAD: the headers of a GET, no body.
    const head = await get(url, '/tangram.js', {method: 'HEAD', encoding: 'br'});
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-encoding'], 'br');
    assert.equal(Number(head.headers['content-length']), brotliCompressSync(s.script).length);
    assert.equal(head.body.length, 0);
    // Still serving after all of that.
    assert.equal((await get(url, '/tangram.js')).status, 200);
  } finally {
    console.error = error;
    server.close();
    rmSync(s.top, {recursive: true, force: true});
  }
});
