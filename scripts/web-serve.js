#!/usr/bin/env node
// Serves the web game's static site on 127.0.0.1 (only), compressed with gzip where the browser
// takes it, with the types browsers need (application/wasm streams the program as it downloads).
// Usage: node scripts/web-serve.js [SITE [PORT]]   (defaults: build/web, 8080; PORT 0: any free one)
// Prints the address on its first line; ends on SIGINT or SIGTERM.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.txt': 'text/plain',
};
const gzipped = new Map();  // path -> {mtime, body}

function compressed(file, stat) {
  const hit = gzipped.get(file);
  if (hit && hit.mtime === stat.mtimeMs) return hit.body;
  const body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  gzipped.set(file, { mtime: stat.mtimeMs, body });
  return body;
}

// A server of `site` on 127.0.0.1:`port` (0: any free port), started; resolves to it once it listens.
function serve(site, port) {
  site = path.resolve(site);
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { res.writeHead(400); res.end(); return; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(site, path.normalize(rel));
    if (!file.startsWith(site + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('not found\n'); return; }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Last-Modified': stat.mtime.toUTCString(),
      };
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && stat.size > 512;
      const body = gzip ? compressed(file, stat) : fs.readFileSync(file);
      if (gzip) { headers['Content-Encoding'] = 'gzip'; headers['Vary'] = 'Accept-Encoding'; }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  // Compressed once before the first request, so no answer waits for another's compression.
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const f = path.join(dir, e.name);
      if (e.isDirectory()) walk(f);
      else if (e.isFile()) compressed(f, fs.statSync(f));
    }
  };
  if (fs.existsSync(site)) walk(site);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  serve(process.argv[2] || 'build/web', Number(process.argv[3] || 8080)).then((server) => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
    for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));
  }, (err) => { console.error(`web-serve: ${err.message}`); process.exit(1); });
}
