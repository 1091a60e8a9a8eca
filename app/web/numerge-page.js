// The page around the web game: one tab plays the saved game at a time, the saved game lives in
// the browser's storage (IndexedDB) and every file the game writes there is stored at once, the
// browser's language is the device's, sound starts with the first tap, the page works offline
// through its service worker, and window.numerge gives tools and tests the game's state and its
// script commands. Whatever the browser refuses is said on the page, and the game plays on.
'use strict';

(function () {
  const DATA = '/data';
  const LOCK = 'numerge-saved-game';
  const messageBox = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  const problems = [];  // what is said at the foot of the page
  let persistent = true;  // the saved game reaches the browser's storage
  let playing = false;    // this tab holds the saved game
  let releaseLock = null;

  function say(text, buttonText, onButton) {
    messageBox.textContent = text;
    if (buttonText) {
      const b = document.createElement('button');
      b.textContent = buttonText;
      b.addEventListener('click', onButton);
      messageBox.appendChild(b);
    }
    messageBox.style.display = text ? 'block' : 'none';
  }
  function problem(text) {
    if (problems.includes(text)) return;
    problems.push(text);
    say(problems.join(' '));
  }

  // ---- The browser's storage: /data is IndexedDB through the file system's IDBFS.
  let syncing = false, syncAgain = false, raced = 0;
  function store() {
    if (!persistent || !playing) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      // A file the game moved or removed while its folder was being stored (a save's temporary
      // file, put in place meanwhile): stored again at once, with what is there now.
      if (err && err instanceof Module.FS.ErrnoError && raced < 5) {
        raced++;
        store();
        return;
      }
      raced = 0;
      if (err) {
        const full = err && (err.name === 'QuotaExceededError' || /quota/i.test(String(err.message || err)));
        problem(full ? 'The browser\u2019s storage is full: the game goes on, but what it saves now is kept in this tab only.'
                     : 'The browser could not store the saved game (' + (err.message || err) + '): it is kept in this tab only.');
        return;
      }
      if (syncAgain) { syncAgain = false; store(); }
    });
  }
  // Every file the game writes under /data (a save, the settings, the statistics, a damaged file
  // kept aside) goes through its one safe write, which tells the page: each is stored in
  // IndexedDB right away.
  function watchWrites() {
    Module.numergeStore = function (path) {
      if (String(path).startsWith(DATA + '/')) store();
    };
  }

  function mountStorage() {
    const FS = Module.FS;
    FS.mkdir(DATA);
    let idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {
      persistent = false;
      problem('This browser keeps no saved games here (private mode?): the game plays, but nothing is kept when the page closes.');
      return;
    }
    FS.mount(Module.IDBFS, {}, DATA);
    Module.addRunDependency('saved-game');
    FS.syncfs(true, function (err) {
      if (err) {
        persistent = false;
        problem('The saved game could not be read from the browser\u2019s storage (' + (err.message || err) +
                '): the game plays, but nothing is kept when the page closes.');
      }
      watchWrites();
      Module.removeRunDependency('saved-game');
    });
  }

  // ---- The game.
  function languageTag() {
    const list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'];
    return String(list[0] || 'en').replace('-', '_') + '.UTF-8';
  }

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    preRun: [function () {
      Module.ENV.LANG = languageTag();
      Module.ENV.NUMERGE_CANVAS_WIDTH = String(Math.max(1, canvas.clientWidth));
      Module.ENV.NUMERGE_CANVAS_HEIGHT = String(Math.max(1, canvas.clientHeight));
      const params = new URLSearchParams(location.search);
      if (params.has('seed')) Module.ENV.NUMERGE_SEED = params.get('seed');
      if (params.has('ads')) Module.ENV.NUMERGE_ADS = params.get('ads');
      mountStorage();
    }],
    onRuntimeInitialized: function () {
      const state = Module.cwrap('numerge_state', 'string', []);
      const command = Module.cwrap('numerge_command', 'string', ['string']);
      const hidden = Module.cwrap('numerge_page_hidden', null, ['number']);
      window.numerge = {
        state: function () { return state(); },
        command: function (line) { return command(String(line)); },
        persistent: function () { return persistent; },
        problems: function () { return problems.slice(); },
      };
      // A hidden page or one going away saves as a window switched away from does.
      const leave = function () { if (playing) { hidden(1); store(); } };
      document.addEventListener('visibilitychange', function () {
        if (!playing) return;
        if (document.visibilityState === 'hidden') leave(); else hidden(0);
      });
      window.addEventListener('pagehide', leave);
      document.dispatchEvent(new Event('numerge-ready'));
    },
  };

  function checkGraphics() {
    const probe = document.createElement('canvas');
    let gl = null;
    try { gl = probe.getContext('webgl') || probe.getContext('experimental-webgl'); } catch (e) { gl = null; }
    if (!gl) problem('This browser has no WebGL: the game is drawn without the graphics card.');
  }

  function startGame() {
    playing = true;
    checkGraphics();
    const script = document.createElement('script');
    script.src = 'numerge.js';
    script.async = true;
    document.body.appendChild(script);
  }

  // ---- One tab at a time: the tab that holds the lock plays; another says so and offers to take
  // over, and the one playing then saves, lets go and says where the game went.
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel(LOCK) : null;
  if (channel) {
    channel.onmessage = function (e) {
      if (e.data !== 'take-over' || !playing) return;
      if (window.numerge) Module.ccall('numerge_page_hidden', null, ['number'], [1]);
      store();
      playing = false;
      canvas.style.visibility = 'hidden';
      const done = function () {
        if (syncing) { setTimeout(done, 20); return; }
        if (releaseLock) releaseLock();
        say('The game is now playing in another tab.', 'Play here', function () { location.reload(); });
      };
      done();
    };
  }

  function lockRefused() {
    problem('The browser refused the lock that keeps one tab playing at a time: play in one tab only.');
    if (!playing) startGame();
  }
  function takeLock(wait) {
    return navigator.locks.request(LOCK, wait ? {} : { ifAvailable: true }, function (lock) {
      if (!lock) return null;
      return new Promise(function (resolve) {
        releaseLock = resolve;
        say(problems.join(' '));
        startGame();
      });
    }).catch(lockRefused);
  }

  if (!('locks' in navigator)) {
    problem('This browser cannot keep two tabs from playing the same saved game: play in one tab only.');
    startGame();
  } else {
    navigator.locks.query().then(function (state) {
      const held = (state.held || []).some(function (l) { return l.name === LOCK; });
      if (!held) return takeLock(true);
      say('The game is already open in another tab.', 'Play here', function () {
        say('Taking the game over from the other tab\u2026');
        if (channel) channel.postMessage('take-over');
        takeLock(true);
      });
    }, lockRefused);
  }

  // ---- Sound starts with the first tap or key: browsers keep it off until then.
  const wakeSound = function () {
    const sdl = window.Module && Module.SDL2;
    const ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === 'suspended') {
      ctx.resume().catch(function () { problem('The browser keeps the sound off.'); });
    }
  };
  ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wakeSound, { capture: true, passive: true });
  });
  // No zoom, scroll, text selection or context menu on the board.
  ['gesturestart', 'contextmenu', 'selectstart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); });
  });

  // ---- Offline: the service worker keeps the build, and picks up a new one on the next start.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }
})();
