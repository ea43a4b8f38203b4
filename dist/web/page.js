'use strict';
// The page around the game (index.html): it checks that the browser can run
// it, keeps the progress and the settings in IndexedDB, starts the sound at
// the first click, touch or key (browsers let a page make sound only after
// one), asks a phone held upright to turn, and has the service worker keep
// its files for the next visit and for play without a connection (sw.js).
// It reads nothing from its address: whatever a link to the page says, the
// game runs in the page's window with the player's own progress and
// settings, and loads nothing but the page's own files.
(function () {
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  const say = (text) => { message.textContent = text; };

  // The page speaks the language the game will choose, by the game's own
  // rule (language_for_locale, src/formats/text_catalogue.cpp): Czech for a Czech or
  // Slovak browser, or one that names no language; the browser's language
  // when the game has it; English for any other. Its words are those of
  // po/*.po (page-texts.js, written with the game data), so a language's .po
  // file translates the page as well as the game.
  const all = window.vysadekPageTexts || {};
  const locale = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  const wanted = locale.split(/[-_.@]/)[0].toLowerCase();
  const language = ['', 'c', 'posix', 'cs', 'sk'].includes(wanted) ? 'cs' : (all[wanted] ? wanted : 'en');
  const words = all[language] || {};
  const tr = (czech) => words[czech] || czech;
  const T = {
    loading: tr('Nahrává se…'),
    full: tr('Celá obrazovka'),
    help: tr('Myš míří (klepnutím ve hře ji hra převezme, ESC ji vrátí), levé tlačítko střílí, pravé ' +
             'skáče; šipky nebo A / D chodí, W skáče; 1–5 zbraně; P pauza; F2 nastavení; ESC konec mise.'),
    noWasm: tr('Tento prohlížeč neumí WebAssembly: hra v něm neběží. Zkuste novější prohlížeč.'),
    noWebgl: tr('Tento prohlížeč nemá WebGL (nebo ho má vypnuté): hra v něm nemůže kreslit. ' +
                'Zapněte hardwarovou akceleraci nebo zkuste jiný prohlížeč.'),
    ended: tr('Hra skončila. Novou hru začne nové načtení stránky.'),
    crashed: (what) => tr('Hra spadla: %s').replace('%s', what),
    noProgram: tr('Program hry (vysadek.js) nelze načíst.'),
    turn: tr('Otočte telefon na šířku: hra se hraje naležato.'),
  };
  document.documentElement.lang = language;
  document.getElementById('full').textContent = T.full;
  document.getElementById('help').textContent = T.help;
  document.getElementById('turn-text').textContent = T.turn;
  say(T.loading);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // The game's options: none but the page's own (below), which put the
  // progress and the settings in /save, a folder kept in the browser's
  // IndexedDB, and the game in the page's window. (Only the test page's
  // part sets options or runs the game headless.)
  const args = [];
  let headless = false;
  const save = '/save';

  let saving = false, again = false;
  const Module = window.Module = {
    canvas,
    arguments: args,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => { if (t) say(T.loading); },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(save);
      FS.mount(IDBFS, {}, save);  // Emscripten's IndexedDB file system (-lidbfs.js)
      Module.addRunDependency('save');
      FS.syncfs(true, (err) => {
        if (err) console.warn('the saved progress cannot be read:', err);
        Module.removeRunDependency('save');
      });
    }],
    onRuntimeInitialized: () => { say(''); canvas.focus(); keepOffline(); },
    // The game writes its files safely (a temporary file renamed over the
    // old one); then they are copied to IndexedDB, one copy at a time.
    saveFiles: () => {
      if (saving) { again = true; return; }
      saving = true;
      Module.FS.syncfs(false, (err) => {
        saving = false;
        if (err) console.warn('the progress cannot be saved:', err);
        if (again) { again = false; Module.saveFiles(); }
      });
    },
    onExit: (status) => {
      Module.exitStatus = status;
      if (!headless) say(T.ended);
    },
    onAbort: (what) => {
      Module.exitStatus = 'abort';
      say(T.crashed(what));
    },
  };

  // Sound may start only after the player's first gesture: SDL's audio
  // context waits for it. Browsers count a key, a click, and a touch when
  // it ends (touchend, pointerup: not when it begins); iOS also wants a
  // sound started within the gesture, so a silent one is played.
  const wake = () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx || ctx.state === 'running' || ctx.state === 'closed') return;
    Promise.resolve(ctx.resume()).catch(() => { /* not this gesture: the next one */ });
    try {
      const silence = ctx.createBufferSource();
      silence.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
      silence.connect(ctx.destination);
      silence.start(0);
    } catch (e) { /* resume() alone is enough elsewhere */ }
  };
  for (const ev of ['pointerdown', 'pointerup', 'mousedown', 'keydown', 'touchend', 'click'])
    window.addEventListener(ev, wake, { capture: true });

  // In play the game aims by the mouse's own steps, as on the desktop: a
  // click on the canvas borrows the pointer (pointer lock; the game says
  // when it wants it, Module.pointerWanted). The browser gives it back at
  // ESC; that ESC is the browser's, so the game does not also take it as its
  // own (which would open the quit prompt): a second ESC does that.
  let unlockedAt = -Infinity, escTaken = false;
  document.addEventListener('pointerlockchange', () => {
    if (document.pointerLockElement !== canvas) unlockedAt = performance.now();
  });
  canvas.addEventListener('mousedown', () => {
    if (Module.pointerWanted && document.pointerLockElement !== canvas) {
      const asked = canvas.requestPointerLock();
      if (asked && asked.catch) asked.catch(() => { /* refused: aim by the pointer */ });
    }
  });
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    const locked = document.pointerLockElement === canvas;
    if (!locked && performance.now() - unlockedAt > 250) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    escTaken = true;
    if (locked) document.exitPointerLock();
  }, true);
  window.addEventListener('keyup', (e) => {
    if (e.key !== 'Escape' || !escTaken) return;
    escTaken = false;
    e.stopImmediatePropagation();
  }, true);

  // The button makes the picture fill the screen (a tap on a touch screen
  // is its click); a phone then keeps it lying, where the browser lets a
  // page lock the screen's turn. Where the browser cannot make a page full
  // screen (an iPhone's Safari), there is no button.
  const full = document.getElementById('full');
  const screenEl = document.getElementById('screen');
  const goFull = screenEl.requestFullscreen || screenEl.webkitRequestFullscreen;
  if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled) || !goFull) full.hidden = true;
  full.addEventListener('click', () => {
    const asked = goFull.call(screenEl, { navigationUI: 'hide' });
    Promise.resolve(asked).then(() => {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(() => { /* refused, or no lock here: the page stays as it is */ });
    canvas.focus();
  });

  // The service worker keeps the page's files (sw.js): asked for once the
  // game has started, so that its copying never slows the first start
  // (and mostly finds the files in the browser's cache). Each later visit
  // asks the server for sw.js alone, to learn of a new version; a new
  // version waits until this page has all its files, and then takes over:
  // the next visit plays it.
  let offline = 'serviceWorker' in navigator;
  function keepOffline() {
    if (!offline) return;
    const watch = (worker) => {
      if (!worker) return;
      const offer = () => { if (worker.state === 'installed') worker.postMessage('take over'); };
      offer();
      worker.addEventListener('statechange', offer);
    };
    navigator.serviceWorker.register('sw.js').then((reg) => {
      watch(reg.waiting);
      watch(reg.installing);
      reg.addEventListener('updatefound', () => watch(reg.installing));
      if (reg.active) reg.update().catch(() => { /* offline: the next visit asks */ });
    }).catch((e) => console.warn('the page cannot be kept for offline play:', e.message));
  }

  // @TEST_PAGE_PART@

  if (!headless) {
    if (!args.includes('--progress')) args.push('--progress', save + '/al0.dat');
    if (!args.includes('--settings')) args.push('--settings', save + '/settings.ini');
    // The page is the window; its button (or Alt+Enter) makes it full screen.
    if (!args.includes('--windowed')) args.push('--windowed');
  }

  const webgl = (() => {
    try {
      const c = document.createElement('canvas');
      return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
    } catch (e) { return false; }
  })();
  if (typeof WebAssembly !== 'object') {
    say(T.noWasm);
    return;
  }
  if (!webgl && !headless) {
    say(T.noWebgl);
    return;
  }

  const script = document.createElement('script');
  script.src = 'vysadek.js';
  script.onerror = () => say(T.noProgram);
  // The sound's AudioContext costs the browser some 50 ms to make: it is
  // made once the program has asked for its code and data, while they come,
  // rather than as the game starts; SDL takes it as its own
  // (Module.SDL2.audioContext). It waits, suspended, for the first gesture.
  if (!headless) {
    script.onload = () => setTimeout(() => {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || (Module.SDL2 && Module.SDL2.audioContext)) return;
      try {
        Module.SDL2 = Module.SDL2 || {};
        Module.SDL2.audioContext = new Context();
      } catch (e) { /* no sound device: SDL says so and the game runs silently */ }
    }, 0);
  }
  document.body.appendChild(script);
})();
