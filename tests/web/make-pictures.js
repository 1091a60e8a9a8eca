#!/usr/bin/env node
// Pictures of the web game in the system's chromium: the play screen after the tutorial (seed 3)
// at device pixel ratios 1, 2 and 3, in portrait (360 x 640 CSS pixels) and landscape (640 x 360).
// Usage: node tests/web/make-pictures.js [OUTDIR]   (default docs/pictures; after scripts/web --build-only)
'use strict';
const path = require('path');
const h = require('./harness');

const TUTORIAL = ['FirstClick', 'SecondClick', 'ThirdClick', 'StartGame', 'StartGame', 'NextStep2', 'NextStep3',
  'NextStep4', 'NextStep5', 'HideGuideMask'];

(async () => {
  const out = path.resolve(process.argv[2] || path.join(__dirname, '../../docs/pictures'));
  const server = await h.site();
  try {
    for (const [shape, viewport] of [['portrait', { width: 360, height: 640 }], ['landscape', { width: 640, height: 360 }]]) {
      for (const dpr of [1, 2, 3]) {
        const browser = await h.launch({ viewport, dpr, mobile: true, touch: true });
        try {
          const page = await browser.newPage();
          await h.open(page, server.url + '?seed=3');
          for (const name of TUTORIAL) await h.press(page, name, 'touch');
          const s = await h.until(page, (s) => s.forms[0].name === 'PlayUI' && !s.isHandleNode, 'the play screen');
          const cells = s.forms[0].buttons.filter((b) => b.handler === 'ClickNode');
          await h.tapRect(page, cells[3 * 7 + 6].rect, 'touch');
          await h.until(page, (t) => t.record.score > 0 && !t.isHandleNode, 'a merge');
          await page.waitForTimeout(800);
          const file = path.join(out, `web-${shape}-dpr${dpr}.png`);
          await page.screenshot({ path: file });
          console.log(file);
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
