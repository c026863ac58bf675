// A static file server for the page's folder: `node web/serve.mjs DIR [HOST] [PORT]` (make web runs it),
// or serve(dir, host, port) from the browser test (port 0 takes a free one). Only files under DIR are served.
import {createServer} from 'node:http';
import {createReadStream, statSync} from 'node:fs';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pathToFileURL} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.ogg': 'audio/ogg', '.json': 'application/json',
};

/// Serves dir on host:port; resolves to {server, url, sent} once it listens, where sent maps each path
/// served so far to the bytes sent for it.
export function serve(dir, host = '127.0.0.1', port = 0) {
  const root = resolve(dir);
  const sent = new Map();
  const server = createServer((req, res) => {
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    let size = -1;
    try {
      if (file.startsWith(root + sep)) size = statSync(file).isFile() ? statSync(file).size : -1;
    } catch { size = -1; }
    if (size < 0) {
      res.writeHead(404, {'Content-Type': 'text/plain'});
      res.end('not found\n');
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
                        'Content-Length': size, 'Cache-Control': 'no-cache'});
    sent.set(path, (sent.get(path) || 0) + size);
    createReadStream(file).pipe(res);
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
