// The browser draws what the desktop draws: the same script played in the page and in the desktop
// game's offscreen picture (build/asan/numerge --screenshot), compared pixel by pixel. Both draw
// with the same FreeType, HarfBuzz and SDL code; the browser through WebGL, the desktop with SDL's
// software renderer, so edges of scaled sprites and text may differ by a few levels: a pixel
// counts as different when a channel differs by more than 48 of 255, and at most 1 % may differ (0.4 % do).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

const GAME = path.join(__dirname, '../../build/asan/numerge');
const SCRIPT = ['press FirstClick', 'advance 1.2', 'press SecondClick', 'advance 1.2', 'press ThirdClick', 'advance 1.2',
  'press StartGame', 'advance 1.5'];
const CHANNEL_TOLERANCE = 48;
const SHARE_TOLERANCE = 0.01;

let server;
before(async () => { server = await h.site(); });
after(() => server.close());

function desktopPicture(width, height) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'numerge-shot-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), SCRIPT.join('\n') + '\n');
  execFileSync(GAME, ['--data-dir', path.join(dir, 'data'), '--seed', '3', '--language', 'English',
    '--windowed', `${width}x${height}`, '--script', path.join(dir, 'script.txt'),
    '--screenshot', path.join(dir, 'shot.png')], { env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' }, stdio: 'pipe' });
  const png = fs.readFileSync(path.join(dir, 'shot.png'));
  fs.rmSync(dir, { recursive: true, force: true });
  return png;
}

// The share of pixels of two pictures of one size that differ by more than the tolerance.
async function differing(page, a, b) {
  return page.evaluate(async ([a, b, tolerance]) => {
    const load = (b64) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = 'data:image/png;base64,' + b64;
    });
    const [x, y] = await Promise.all([load(a), load(b)]);
    if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const p = pixels(x), q = pixels(y);
    let off = 0;
    for (let i = 0; i < p.length; i += 4)
      if (Math.abs(p[i] - q[i]) > tolerance || Math.abs(p[i + 1] - q[i + 1]) > tolerance || Math.abs(p[i + 2] - q[i + 2]) > tolerance) off++;
    return { share: off / (p.length / 4) };
  }, [a.toString('base64'), b.toString('base64'), CHANNEL_TOLERANCE]);
}

for (const [width, height] of [[540, 960], [960, 540]]) {
  test(`the start screen at ${width} x ${height} looks as the desktop draws it`, { skip: !fs.existsSync(GAME) && 'no desktop build' }, async () => {
    const desktop = desktopPicture(width, height);
    const browser = await h.launch({ viewport: { width, height } });
    try {
      const page = await browser.newPage();
      await h.open(page, server.url + '?seed=3');
      for (const line of SCRIPT) assert.equal(await h.command(page, line), '');
      await h.until(page, (s) => s.forms[0].name === 'StartUI', 'the start screen');
      await page.waitForTimeout(1500);  // at rest
      const shot = await page.screenshot({ clip: { x: 0, y: 0, width, height } });
      const d = await differing(page, desktop, shot);
      assert.ok(!d.size, `sizes differ: ${d.size}`);
      assert.ok(d.share <= SHARE_TOLERANCE, `${(d.share * 100).toFixed(2)} % of the pixels differ`);
      console.log(`${width} x ${height}: ${(d.share * 100).toFixed(3)} % of the pixels differ`);
    } finally {
      await browser.close();
    }
  });
}
