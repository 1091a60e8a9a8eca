// What the page does around the game: pausing when the page loses focus or is hidden, the saved
// game kept across a browser restart on the same origin, one tab at a time, the browser's
// language, starting offline from the service worker, and both arrangements of the screen.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

const PORT = Number(process.env.NUMERGE_WEB_TEST_PORT || 8793);  // a fixed origin: saves are kept per origin
let server;
before(async () => { server = await h.site(PORT); });
after(() => server.close());

const TUTORIAL = ['FirstClick', 'SecondClick', 'ThirdClick', 'StartGame', 'StartGame', 'NextStep2', 'NextStep3',
  'NextStep4', 'NextStep5', 'HideGuideMask'];

async function toThePlayScreen(page) {
  for (const name of TUTORIAL) await h.press(page, name);
  return h.until(page, (s) => s.forms[0].name === 'PlayUI' && !s.isHandleNode, 'the play screen');
}

async function hide(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

test('the level pauses when the page loses focus and when it is hidden', async () => {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await h.open(page, server.url + '?seed=3');
    await toThePlayScreen(page);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await h.until(page, (s) => s.forms[0].name === 'PauseUI', 'the pause after focus loss');
    await h.press(page, 'OnResumeClick');
    await h.until(page, (s) => s.forms[0].name === 'PlayUI' && !s.forms[0].paused, 'the level to go on');
    const clock = (await h.state(page)).texts.txt_timer;
    await hide(page);
    const s = await h.until(page, (s) => s.forms[0].name === 'PauseUI', 'the pause after hiding');
    await page.waitForTimeout(1500);
    assert.equal((await h.state(page)).texts.txt_timer, s.texts.txt_timer, 'the clock stands still while hidden');
    assert.ok(clock >= s.texts.txt_timer);
  } finally {
    await browser.close();
  }
});

test('the saved game survives a browser restart on the same origin', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'numerge-web-profile-'));
  let saved;
  let browser = await h.launch({ profile });
  try {
    const page = await browser.newPage();
    await h.open(page, server.url + '?seed=3');
    const s = await toThePlayScreen(page);
    const cells = s.forms[0].buttons.filter((b) => b.handler === 'ClickNode');
    await h.tapRect(page, cells[3 * 7 + 6].rect);
    saved = await h.until(page, (t) => t.record.score > 0 && !t.isHandleNode, 'a scoring merge');
    await hide(page);  // saves, as a player switching away does, and the page stores the save
    await page.waitForTimeout(1000);
  } finally {
    await browser.close();
  }
  browser = await h.launch({ profile });
  try {
    const page = await browser.newPage();
    await h.open(page, server.url);
    const back = await h.state(page);
    assert.equal(back.record.score, saved.record.score);
    assert.deepEqual(back.record.boradData, saved.record.boradData);
    assert.equal(await page.evaluate(() => window.numerge.persistent()), true);
  } finally {
    await browser.close();
  }
});

test('two tabs: the second says the game is open elsewhere and takes it over when asked', async () => {
  const browser = await h.launch();
  try {
    const first = await browser.newPage();
    await h.open(first, server.url + '?seed=3');
    await toThePlayScreen(first);
    const second = await browser.newPage();
    second.on('console', (m) => { if (process.env.NUMERGE_WEB_TEST_LOG) console.log('second:', m.text()); });
    await second.goto(server.url);
    await second.waitForSelector('#message >> text=already open in another tab');
    assert.equal(await second.evaluate(() => typeof window.numerge), 'undefined', 'the second tab runs no game');
    await second.click('#message button');
    await second.waitForFunction(() => window.numerge && JSON.parse(window.numerge.state()).forms.length > 0,
      null, { timeout: 20000 });
    await first.waitForSelector('#message >> text=now playing in another tab');
    const s = await h.state(second);
    assert.equal(s.record.boradData.length, 7, 'the second tab plays the saved game');
  } finally {
    await browser.close();
  }
});

test('the browser\'s language chooses the game\'s', async () => {
  const browser = await h.launch({ locale: 'fr-FR' });
  try {
    const page = await browser.newPage();
    await h.open(page, server.url);
    const s = await h.state(page);
    assert.equal(s.forms[0].texts.txt_title, 'Comment jouer');
  } finally {
    await browser.close();
  }
});

test('after the first visit the game starts offline from the service worker', async () => {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await h.open(page, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.close();  // the next start is a new one, with no other tab holding the game
    await browser.setOffline(true);
    const offline = await browser.newPage();
    await h.open(offline, server.url);
    assert.equal((await h.state(offline)).errors, 0);
  } finally {
    await browser.close();
  }
});

test('portrait while taller than wide, landscape while wider, switched on rotation, taps mapped in both', async () => {
  const browser = await h.launch({ viewport: { width: 960, height: 540 } });
  try {
    const page = await browser.newPage();
    await h.open(page, server.url);
    for (const name of ['FirstClick', 'SecondClick', 'ThirdClick']) await h.press(page, name);
    const wide = await h.until(page, (s) => h.findButton(s, 'StartGame'), 'the start screen');
    const wideRect = h.findButton(wide, 'StartGame').rect;
    await page.setViewportSize({ width: 540, height: 960 });
    const tall = await h.until(page, (s) => JSON.stringify(h.findButton(s, 'StartGame').rect) !== JSON.stringify(wideRect),
      'the portrait arrangement');
    // Landscape lays the screen out on 1920 x 1080, the panels right of the board; portrait on 1080 x 1920.
    assert.ok(wideRect[0] >= 1080, `the start button on the right in landscape: ${wideRect}`);
    const tallRect = h.findButton(tall, 'StartGame').rect;
    assert.ok(tallRect[0] + tallRect[2] <= 1080 && tallRect[1] > 960, `the start button low in portrait: ${tallRect}`);
    await page.setViewportSize({ width: 960, height: 540 });
    await h.until(page, (s) => JSON.stringify(h.findButton(s, 'StartGame').rect) === JSON.stringify(wideRect),
      'the landscape arrangement again');
    await h.press(page, 'StartGame');  // the guide's last page, then the start screen's button
    await h.until(page, (s) => s.forms[0].name === 'StartUI', 'the start screen, tapped in landscape');
    await h.press(page, 'StartGame');
    await h.until(page, (s) => s.forms.some((f) => f.name === 'PlayUI'), 'the play screen, tapped in landscape');
  } finally {
    await browser.close();
  }
});

test('without WebGL or IndexedDB the page says so and the game plays, drawn over the whole canvas', async () => {
  const browser = await h.launch({ viewport: { width: 390, height: 844 }, dpr: 2, mobile: true, touch: true });
  try {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
      };
      Object.defineProperty(window, 'indexedDB', { value: undefined });
    });
    await h.open(page, server.url + '?seed=3');
    const text = await page.textContent('#message');
    assert.match(text, /no WebGL/);
    assert.match(text, /nothing is kept when the page closes/);
    assert.equal(await page.evaluate(() => window.numerge.persistent()), false);
    // The software picture is one canvas pixel to one CSS pixel, the whole canvas.
    const size = await page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(size, [390, 844]);
    await h.press(page, 'FirstClick', 'touch');
    const s = await h.state(page);
    assert.equal(s.errors, 0);
  } finally {
    await browser.close();
  }
});
