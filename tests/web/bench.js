#!/usr/bin/env node
// Figures of the web game in the system's chromium (headless): the sizes of what a first visit
// downloads (gzip as the server sends it), the time to the first form on loopback and through a
// network of 20 Mbit/s with 40 ms round trips (no cache), the main thread's CPU while the start
// screen is idle, and memory (the program's heap and the page's JavaScript heap).
// Usage: node tests/web/bench.js [--json]   (run after scripts/web --build-only)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness');

const RUNS = 5;

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function firstForm(server, throttled) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const browser = await h.launch();
    try {
      const page = await browser.newPage();
      const cdp = await browser.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (throttled) {
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false, latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8,
        });
      }
      times.push(await h.open(page, server.url, 60000));
    } finally {
      await browser.close();
    }
  }
  return median(times);
}

async function idleAndMemory(server) {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await h.open(page, server.url);
    for (const name of ['FirstClick', 'SecondClick', 'ThirdClick', 'StartGame']) await h.press(page, name);
    await h.until(page, (s) => s.forms[0].name === 'StartUI', 'the start screen');
    await page.waitForTimeout(2000);
    const cdp = await browser.newCDPSession(page);
    await cdp.send('Performance.enable');
    const metric = async () => {
      const m = (await cdp.send('Performance.getMetrics')).metrics;
      return Object.fromEntries(m.map((x) => [x.name, x.value]));
    };
    const a = await metric();
    const seconds = 20;
    await page.waitForTimeout(seconds * 1000);
    const b = await metric();
    const cpu = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp) * 100;
    const heap = await page.evaluate(() => Module.HEAP8.length);
    return { cpu, wasmHeap: heap, jsHeap: b.JSHeapUsedSize };
  } finally {
    await browser.close();
  }
}

function sizes() {
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(h.SITE, f)), { level: 9 }).length;
  const raw = (f) => fs.statSync(path.join(h.SITE, f)).size;
  const files = ['index.html', 'numerge-page.js', 'numerge.js', 'numerge.wasm', 'numerge.data'];
  const out = {};
  for (const f of files) out[f] = { raw: raw(f), gzip: gz(f) };
  out.total = { raw: files.reduce((s, f) => s + out[f].raw, 0), gzip: files.reduce((s, f) => s + out[f].gzip, 0) };
  return out;
}

(async () => {
  const server = await h.site();
  try {
    const s = sizes();
    const loopback = await firstForm(server, false);
    const throttled = await firstForm(server, true);
    const idle = await idleAndMemory(server);
    const figures = { sizes: s, firstFormLoopbackMs: loopback, firstFormThrottledMs: throttled, ...idle };
    if (process.argv.includes('--json')) {
      console.log(JSON.stringify(figures));
      return;
    }
    const kb = (n) => (n / 1024).toFixed(0) + ' KB';
    console.log('| web figure | value | limit |');
    console.log('|---|---:|---:|');
    console.log(`| program (numerge.wasm), gzip | ${kb(s['numerge.wasm'].gzip)} (${kb(s['numerge.wasm'].raw)} raw) | 1.3 MB |`);
    console.log(`| assets with the font subset (numerge.data) | ${kb(s['numerge.data'].raw)} (${kb(s['numerge.data'].gzip)} gzip) | 0.5 MB |`);
    console.log(`| loader and page (numerge.js, page script, index.html), gzip | ${kb(s['numerge.js'].gzip + s['numerge-page.js'].gzip + s['index.html'].gzip)} | |`);
    console.log(`| first visit in all, gzip | ${kb(s.total.gzip)} | |`);
    console.log(`| first form, loopback (median of ${RUNS}, no cache) | ${loopback} ms | 250 ms |`);
    console.log(`| first form, 20 Mbit/s and 40 ms RTT (median of ${RUNS}, no cache) | ${throttled} ms | 1000 ms |`);
    console.log(`| idle start screen, main thread CPU | ${idle.cpu.toFixed(2)} % | 0.2 % |`);
    console.log(`| program heap (wasm memory) | ${kb(idle.wasmHeap)} | |`);
    console.log(`| JavaScript heap in use | ${kb(idle.jsHeap)} | |`);
  } finally {
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
