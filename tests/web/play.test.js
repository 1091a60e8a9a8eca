// The web game played in a real browser as a player plays it: by mouse, by touch on phones of
// every pixel ratio, and by keys.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

let server;
before(async () => { server = await h.site(); });
after(() => server.close());

const TUTORIAL = ['FirstClick', 'SecondClick', 'ThirdClick', 'StartGame', 'StartGame', 'NextStep2', 'NextStep3',
  'NextStep4', 'NextStep5', 'HideGuideMask'];

// The first game's board and queue for a seed, as the desktop's numerge-cli deals them.
function nativeDeal(seed) {
  const cli = path.join(__dirname, '../../build/asan/numerge-cli');
  if (!fs.existsSync(cli)) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'numerge-cli-'));
  const script = 'press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n' +
    'press StartGame\npress StartGame\nadvance 1\npress NextStep2\npress NextStep3\npress NextStep4\n' +
    'press NextStep5\npress HideGuideMask\nstate\n';
  const out = execFileSync(cli, ['--data-dir', dir, '--seed', String(seed), '--language', 'English'],
    { input: script, encoding: 'utf8', env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' } });
  fs.rmSync(dir, { recursive: true, force: true });
  const s = JSON.parse(out.trim().split('\n').pop());
  return { board: s.board, queue: s.queue };
}

// Plays the tutorial with real pointer events and makes a scoring merge on the first board.
async function tutorialToAMerge(page, how) {
  for (const name of TUTORIAL) await h.press(page, name, how);
  const s = await h.until(page, (s) => s.forms[0] && s.forms[0].name === 'PlayUI' && !s.isHandleNode &&
    s.queue.length === 5, 'the play screen');
  // Seed 3's first board: tapping row 3, column 6 with the queue's head merges (the hint's tap).
  const cells = s.forms[0].buttons.filter((b) => b.handler === 'ClickNode');
  assert.equal(cells.length, 49);
  await h.tapRect(page, cells[3 * 7 + 6].rect, how);
  const after = await h.until(page, (t) => t.record && t.record.score > 0 && !t.isHandleNode, 'a scoring merge');
  assert.ok(after.record.score >= 18, `score ${after.record.score}`);
  await page.waitForTimeout(500);  // the merge's save stored
  assert.deepEqual(await page.evaluate(() => window.numerge.problems()), [], 'nothing for the page to say');
  return s;
}

test('first form, then the tutorial to a scoring merge by mouse; a seed deals the desktop\'s game', async () => {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    const ms = await h.open(page, server.url + '?seed=3');
    const first = await h.state(page);
    assert.equal(first.forms[0].name, 'GuideUI');
    assert.equal(first.errors, 0);
    console.log(`first form on loopback: ${ms} ms`);
    const play = await tutorialToAMerge(page, 'mouse');
    const native = nativeDeal(3);
    if (native) assert.deepEqual({ board: play.board, queue: play.queue }, native);
  } finally {
    await browser.close();
  }
});

for (const dpr of [2, 3]) {
  test(`the tutorial to a scoring merge by touch on a phone at device pixel ratio ${dpr}`, async () => {
    const browser = await h.launch({ viewport: { width: 390, height: 844 }, dpr, mobile: true, touch: true });
    try {
      const page = await browser.newPage();
      await h.open(page, server.url + '?seed=3');
      // Drawn at the canvas's real pixel size, not a part of it.
      const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
      assert.deepEqual(size, [390 * dpr, 844 * dpr, 390, 844]);
      await tutorialToAMerge(page, 'touch');
      const s = await h.state(page);
      assert.equal(s.errors, 0);
    } finally {
      await browser.close();
    }
  });
}

test('keys: the board cursor moves with the arrows and Space taps under it', async () => {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await h.open(page, server.url + '?seed=3');
    for (const name of TUTORIAL) await h.press(page, name);
    await h.until(page, (s) => s.forms[0].name === 'PlayUI' && !s.isHandleNode, 'the play screen');
    await page.keyboard.press('ArrowDown');
    const s = await h.until(page, (s) => Array.isArray(s.cursor), 'the cursor');
    await page.keyboard.press('ArrowRight');
    const moved = await h.until(page, (t) => t.cursor && t.cursor[1] === s.cursor[1] + 1, 'the cursor to move right');
    const before = moved.queue.slice();
    await page.keyboard.press('Space');
    await h.until(page, (t) => !t.isHandleNode && JSON.stringify(t.queue) !== JSON.stringify(before), 'the tap under the cursor');
  } finally {
    await browser.close();
  }
});
