// A static file server for the page's folder: `node web/serve.mjs DIR [HOST] [PORT]` (make web runs it),
// or serve(dir, host, port) from the browser test (port 0 takes a free one). Only files under DIR are served.
// A file with a precompressed copy beside it (FILE.br, FILE.gz, as the build makes them) is sent as that copy
// when the browser accepts its encoding, with the original's type, so the page crosses the wire compressed.
import {createServer} from 'node:http';
import {createReadStream, statSync} from 'node:fs';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pathToFileURL} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.css': 'text/css', '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
  '.ogg': 'audio/ogg', '.wav': 'audio/wav', '.ttf': 'font/ttf', '.woff2': 'font/woff2',
};

// The encodings of the copies the build makes, in the order the server prefers them at equal weight.
const ENCODINGS = [{name: 'br', suffix: '.br'}, {name: 'gzip', suffix: '.gz'}];

/// The weight (0 to 1) an Accept-Encoding header gives each of ENCODINGS: a name listed with q=0, or not
/// listed where no "*" stands in, is refused (0). No header at all accepts only the file as it is.
export function encodingWeights(header) {
  const weights = {};
  const listed = new Map();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map(s => s.trim());
    if (!name) continue;
    let q = 1;
    for (const p of params) {
      // An unreadable weight refuses the coding rather than guess.
      if (p.startsWith('q=')) q = Math.min(1, Math.max(0, Number(p.slice(2)) || 0));
    }
    listed.set(name === 'x-gzip' ? 'gzip' : name, q);
  }
  for (const {name} of ENCODINGS) weights[name] = listed.has(name) ? listed.get(name) : listed.get('*') ?? 0;
  return weights;
}

// The size of a regular file, or -1.
function fileSize(path) {
  try {
    const s = statSync(path);
    return s.isFile() ? s.size : -1;
  } catch {
    return -1;
  }
}

/// What to send for the file at `file` (a path under the served folder) to a browser sending
/// `acceptEncoding`: {path, size, encoding} of the best precompressed copy the browser takes, else of the
/// file itself (encoding null); null when the file does not exist. Only a copy beside an existing file is
/// ever sent, so a stale copy of a removed file is never served.
export function chooseVariant(file, acceptEncoding) {
  const size = fileSize(file);
  if (size < 0) return null;
  const weights = encodingWeights(acceptEncoding);
  let best = {path: file, size, encoding: null};
  let bestWeight = 0;
  for (const {name, suffix} of ENCODINGS) {
    if (weights[name] <= bestWeight) continue;
    const copySize = fileSize(file + suffix);
    if (copySize < 0) continue;
    best = {path: file + suffix, size: copySize, encoding: name};
    bestWeight = weights[name];
  }
  return best;
}

/// Serves dir on host:port; resolves to {server, url, sent} once it listens, where sent maps each path
/// served so far to the bytes sent for it (the compressed bytes where a copy was sent).
export function serve(dir, host = '127.0.0.1', port = 0) {
  const root = resolve(dir);
  const sent = new Map();
  const server = createServer((req, res) => {
    const reply = (status, text) => {
      res.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8'});
      res.end(req.method === 'HEAD' ? undefined : text);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      reply(405, 'method not allowed\n');
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      console.error(`serve: refused a malformed path: ${String(req.url).slice(0, 200)}`);
      reply(400, 'bad request\n');
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    const variant = file.startsWith(root + sep) && !path.includes('\0') ? chooseVariant(file, req.headers['accept-encoding']) : null;
    if (!variant) {
      reply(404, 'not found\n');
      return;
    }
    const headers = {'Content-Type': TYPES[extname(file).toLowerCase()] || 'application/octet-stream',
                     'Content-Length': variant.size, 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding'};
    if (variant.encoding) headers['Content-Encoding'] = variant.encoding;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    sent.set(path, (sent.get(path) || 0) + variant.size);
    const stream = createReadStream(variant.path);
    stream.on('error', e => {
      console.error(`serve: reading ${variant.path} failed: ${e.message}`);
      res.destroy();
    });
    stream.pipe(res);
  });
  return new Promise((done, fail) => {
    server.on('error', fail);
    server.listen(port, host, () => {
      const address = server.address();
      const shown = host === '0.0.0.0' ? '127.0.0.1' : host;
      done({server, url: `http://${shown}:${address.port}/`, sent});
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.mjs DIR [HOST] [PORT]');
    process.exit(2);
  }
  const {url} = await serve(dir, host, Number(port));
  console.log(`The game is at ${url} (serving ${resolve(dir)}; Ctrl-C stops)`);
  if (host === '0.0.0.0') console.log('Phones on the same network open it at this machine\'s address, same port.');
}
