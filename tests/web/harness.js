// What the browser tests share: the site served on loopback, the system's chromium driven
// headless by playwright-core (no browser of its own is downloaded), and a player's hands: taps at
// a button's place on the canvas by mouse or touch, keys, and the game's state read back through
// window.numerge.
'use strict';
const path = require('path');
const fs = require('fs');
const os = require('os');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../../scripts/web-serve.js');

const SITE = process.env.NUMERGE_WEB_SITE || path.join(__dirname, '../../build/web');

function findChromium() {
  if (process.env.NUMERGE_CHROMIUM) return process.env.NUMERGE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium), or set NUMERGE_CHROMIUM');
}

const ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-default-apps', '--mute-audio'];

// A browser with a profile folder of its own (kept across restarts when `profile` is given), so
// the saved game, the service worker and the lock live as in a player's browser.
async function launch(options = {}) {
  const profile = options.profile || fs.mkdtempSync(path.join(os.tmpdir(), 'numerge-web-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: ARGS.concat(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
    viewport: options.viewport || { width: 540, height: 960 },
    deviceScaleFactor: options.dpr || 1,
    isMobile: !!options.mobile,
    hasTouch: !!options.touch,
    locale: options.locale || 'en-US',
  });
  context.profile = profile;
  return context;
}

async function site(port = 0) {
  const server = await serve(SITE, port);
  server.url = `http://127.0.0.1:${server.address().port}/`;
  return server;
}

async function state(page) {
  return JSON.parse(await page.evaluate(() => window.numerge.state()));
}

async function command(page, line) {
  return page.evaluate((l) => window.numerge.command(l), line);
}

// Opens the game and waits for its first form; the time it took in milliseconds.
async function open(page, url, timeout = 20000) {
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => {
    try { return window.numerge && JSON.parse(window.numerge.state()).forms.length > 0; } catch (e) { return false; }
  }, null, { timeout, polling: 10 });
  return Date.now() - t0;
}

// A button by node name or handler on the topmost form that shows it.
function findButton(s, name) {
  for (const form of s.forms)
    for (const b of form.buttons || [])
      if (b.name === name || b.handler === name) return b;
  return null;
}

// Waits until `predicate(state)` holds; the state then.
async function until(page, predicate, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let s;
  for (;;) {
    s = await state(page);
    if (predicate(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; state: ${JSON.stringify(s).slice(0, 600)}`);
    await page.waitForTimeout(30);
  }
}

// The page point of a point of the design screen: the canvas shows it scaled to fit and centred.
async function toPage(page, x, y) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const landscape = r.width > r.height;
    const W = landscape ? 1920 : 1080, H = landscape ? 1080 : 1920;
    const s = Math.min(r.width / W, r.height / H);
    return { x: r.left + (r.width - W * s) / 2 + x * s, y: r.top + (r.height - H * s) / 2 + y * s };
  }, [x, y]);
}

let lastTap = 0;  // the game takes a second tap this soon after one as a double tap

// Taps the middle of a rect [x, y, w, h] of the design screen, by mouse or by touch.
async function tapRect(page, rect, how = 'mouse') {
  const wait = lastTap + 400 - Date.now();
  if (wait > 0) await page.waitForTimeout(wait);
  lastTap = Date.now();
  const p = await toPage(page, rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
  if (how === 'touch') await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y);
}

// What a tap can change on screen: the open forms and their buttons.
function screenOf(s) {
  return JSON.stringify(s.forms.map((f) => [f.name, f.serial, f.covered, (f.buttons || []).map((b) => [b.name, b.interactable])]));
}

// Waits for the button to show and be live, taps it as a player would (not sooner than the game's
// double-tap guard after the last tap) and waits until the screen changed.
// A dialog that came up by itself holds taps for half a second (UIManager::kArmSeconds): a player
// taps a form once it has been there that long.
const ARM_MS = 600;
const formsSeen = new WeakMap();  // page -> (form serial -> when first seen)
async function press(page, name, how = 'mouse') {
  let s = await until(page, (s) => { const b = findButton(s, name); return b && b.interactable; }, `button ${name}`);
  const form = s.forms.find((f) => (f.buttons || []).includes(findButton(s, name)));
  if (!formsSeen.has(page)) formsSeen.set(page, new Map());
  const seen = formsSeen.get(page);
  if (!seen.has(form.serial)) seen.set(form.serial, Date.now());
  const armed = seen.get(form.serial) + ARM_MS - Date.now();
  if (armed > 0) {
    await page.waitForTimeout(armed);
    s = await until(page, (s) => { const b = findButton(s, name); return b && b.interactable; }, `button ${name}`);
  }
  const wait = lastTap + 400 - Date.now();
  if (wait > 0) await page.waitForTimeout(wait);
  await tapRect(page, findButton(s, name).rect, how);
  lastTap = Date.now();
  const before = screenOf(s);
  await until(page, (t) => screenOf(t) !== before, `the screen to change after ${name}`);
}

module.exports = { launch, site, state, command, open, findButton, until, toPage, tapRect, press, SITE };
