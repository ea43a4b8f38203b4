// The web edition in a real browser (Chromium, headless, WebGL on its
// software renderer), driven by playwright-core. Called by
// scripts/web/test.sh, which serves the page and compares what this writes
// with the native game's own runs:
//
//   node browser.js URL OUT
//
// OUT/<name>/trace.jsonl  the trace of each replay, run headless in the page
// OUT/<name>/<tick>.png   its frames at the ticks test.sh asks for
// OUT/title.png           the title picture, saved by the page's game
// OUT/title-window.png    the page's canvas showing the title picture
// OUT/window.png          the page with the game in play (a look for people)
// OUT/phone-landscape.png the page on a phone on its side, played by touch
// OUT/phone-upright.png   ... held upright, asked to turn
// OUT/touch-desktop.png   a desktop-sized page on a touch screen, in play
// The checks of the page itself (the progress across a reload, the window's
// input, the sound after the first gesture, a browser that lacks WebAssembly
// or WebGL) are made here, on the test page at URL, which takes the runner's
// options from its address. Then the page players get, at
// $VYSADEK_WEB_HOSTED, is visited by hostile addresses (another site, at
// $VYSADEK_WEB_OTHER, lets any page read its files): it must obey none.
// Every page's breaches of its Content-Security-Policy are counted: none may
// be. VYSADEK_WEB_ONLY=hosted makes the hosted page's checks alone,
// VYSADEK_WEB_ONLY=touch the phone's (touch-level: only level 1 played by
// touch, touch-level.js).
// Prints one line per check; exits 1 when one failed.
'use strict';
const fs = require('fs');
const path = require('path');
const { launch, pageUrl, ended } = require('./chromium.js');

const [base, out] = process.argv.slice(2);
let failures = 0;
const ok = (what) => console.log('  ok: ' + what);
const fail = (what) => { console.log('FAIL: ' + what); failures++; };

const url = (args, fetches = []) => pageUrl(base, args, fetches);

// A file of the page's lasting folder (/save) as IndexedDB holds it (what
// the next visit reads), as text; null when there is none.
const stored = (page, file) => page.evaluate((f) => new Promise((done) => {
  const open = indexedDB.open('/save');
  open.onupgradeneeded = () => open.transaction.abort();  // no such store yet: make none
  open.onerror = () => done(null);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done(null); return; }
    const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(f);
    get.onsuccess = () => {
      db.close();
      done(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
    };
    get.onerror = () => { db.close(); done(null); };
  };
}), file);

// Every page reports the breaches of its Content-Security-Policy on its
// console.
const watchPolicy = (context) => context.addInitScript(() => {
  document.addEventListener('securitypolicyviolation', (e) =>
    console.error(`CSP violation: ${e.violatedDirective} blocked ${e.blockedURI || '(inline)'}`));
});
const breaches = (log) => log.filter((l) => /CSP violation|Content Security Policy/.test(l));

const readText = (page, file) => page.evaluate((f) => {
  try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; }
}, file);

const readBase64 = (page, file) => page.evaluate((f) => {
  const bytes = Module.FS.readFile(f);
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}, file);

// The last whole line of a window run's trace, as an object.
async function lastTick(page, file) {
  const text = await readText(page, file);
  if (!text) return null;
  const lines = text.split('\n').filter((l) => l.endsWith('}'));
  return lines.length ? JSON.parse(lines[lines.length - 1]) : null;
}

async function until(page, file, what, test) {
  for (;;) {
    const t = await lastTick(page, file);
    if (t && test(t)) return t;
    if (await page.evaluate(() => window.Module && Module.exitStatus !== undefined))
      throw new Error('the game ended before ' + what);
    await page.waitForTimeout(100);
  }
}

// Where the game's 1024 x 768 picture lies on a canvas: as large as fits,
// in the middle, with bars (the renderer's own scaling).
const pictureIn = (box) => {
  const s = Math.min(box.width / 1024, box.height / 768);
  return { x: box.x + (box.width - 1024 * s) / 2, y: box.y + (box.height - 768 * s) / 2,
           width: 1024 * s, height: 768 * s };
};

// Each page of a context writes its console into log.
function listen(context, log) {
  context.on('page', (p) => {
    p.on('console', (m) => log.push(m.text()));
    p.on('pageerror', (e) => log.push('page error: ' + e.message));
  });
}

// ---- the test page: the replays and the page's own behaviour
async function testPageChecks(browser, log) {
  // A Czech player's browser: a window run takes the language of the page's
  // locale, and its title is compared with the native (Czech) picture.
  const context = await browser.newContext({ viewport: { width: 1024, height: 820 }, locale: 'cs-CZ' });
  await watchPolicy(context);
  listen(context, log);
  const page = await context.newPage();
  try {
    // ---- the replays, headless in the page: traces for test.sh to compare
    for (const [name, run, shots] of JSON.parse(process.env.VYSADEK_WEB_REPLAYS)) {
      const args = [...run];
      for (const t of shots) args.push('--screenshot', `${t}:/shot-${t}.png`);
      await page.goto(url(['--headless', ...args, '--input', '/replays/' + name + '.txt', '--trace', '/trace.jsonl',
                           '--trace-vars', 'all', '--trace-events'], ['replays/' + name + '.txt']));
      const status = await ended(page);
      const trace = await readText(page, '/trace.jsonl');
      if (status !== 0 || trace === null) { fail(`replay ${name}: exit status ${status}`); continue; }
      fs.writeFileSync(path.join(out, name, 'trace.jsonl'), trace);
      for (const t of shots)
        fs.writeFileSync(path.join(out, name, t + '.png'), Buffer.from(await readBase64(page, `/shot-${t}.png`), 'base64'));
      ok(`replay ${name} ran in the page (exit status 0)`);
    }

    // ---- the title picture, saved by the game in the page
    const titleTick = process.env.VYSADEK_WEB_TITLE_TICK;
    await page.goto(url(['--headless', '--ticks', titleTick, '--screenshot', titleTick + ':/title.png']));
    if (await ended(page) !== 0) fail('the title run failed');
    else {
      fs.writeFileSync(path.join(out, 'title.png'), Buffer.from(await readBase64(page, '/title.png'), 'base64'));
      ok('the title picture was saved');
    }

    // ---- the progress a run reaches is kept in IndexedDB: level 1 played
    // to its end opens mission 2 ...
    await page.goto(url(['--headless', '--level', '1', '--ticks', '880', '--input', '/replays/level1.txt',
                         '--progress', '/save/al0.dat'], ['replays/level1.txt']));
    if (await ended(page) !== 0) fail('level 1 with the progress in /save failed');
    while (await stored(page, '/save/al0.dat') === null) await page.waitForTimeout(100);
    // ... and a window run after a reload (the page's own progress file)
    // starts with it open.
    const windowArgs = ['--trace', '/window.jsonl', '--trace-vars',
                        'title_screen,in_menu,level,loading_frames,levels_open,menu_mouse_x,menu_mouse_y,quit_prompt,last_mouse_y'];
    await page.goto(url(windowArgs));
    await page.reload();
    let t = await until(page, '/window.jsonl', 'the first tick', () => true);
    if (t.levels_open === 2) ok('the progress survived the reload (mission 2 open)');
    else fail(`after the reload levels_open is ${t.levels_open}, not 2`);
    // The title picture as the page shows it: the canvas is 1024 x 784 in
    // this page, so the game's picture is drawn unscaled between two bars.
    const canvas = await page.$('#canvas');
    const box = pictureIn(await canvas.boundingBox());
    await page.screenshot({ path: path.join(out, 'title-window.png'), clip: box });

    // ---- in the window: a key leaves the title, the mouse picks mission 1
    if (!t.title_screen) fail('the window run did not start on the title picture');
    await page.mouse.move(box.x + 5, box.y + 5);
    await page.keyboard.press('Escape');
    t = await until(page, '/window.jsonl', 'the menu', (x) => !x.title_screen && x.in_menu);
    ok('ESC left the title picture for the menu');
    // The key was the page's first gesture: the sound plays from then on.
    const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext
                                            ? Module.SDL2.audioContext.state : 'none');
    if (audio === 'running') ok('the sound runs after the first key');
    else fail(`after the first key the sound is ${audio}, not running`);
    // In the menu the game's pointer is where the mouse is on the canvas
    // (scaled to the game's 1024 x 768): over mission 1 (100, 150), click.
    await page.mouse.move(box.x + 100 * box.width / 1024, box.y + 150 * box.height / 768, { steps: 4 });
    t = await until(page, '/window.jsonl', 'the pointer over mission 1',
                    (x) => Math.abs(x.menu_mouse_x - 100) <= 1 && Math.abs(x.menu_mouse_y - 150) <= 1);
    ok(`in the menu the game's pointer is where the mouse is (${t.menu_mouse_x}, ${t.menu_mouse_y})`);
    await page.mouse.down();
    await page.mouse.up();
    t = await until(page, '/window.jsonl', 'the loading screen', (x) => !x.in_menu);
    ok(`a click in the menu chose mission ${t.level}`);
    t = await until(page, '/window.jsonl', 'play', (x) => !x.in_menu && x.loading_frames === 0);
    if (t.level === 1) ok('level 1 is played in the window');
    else fail(`the window plays level ${t.level}, not 1`);
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(500);
    await page.keyboard.up('ArrowRight');
    await page.screenshot({ path: path.join(out, 'window.png') });

    // ---- in play a click borrows the pointer (pointer lock) and the aim
    // follows the mouse's own steps; the browser's ESC gives it back, and
    // the game does not take that ESC as its own.
    const locked = () => page.evaluate(() => document.pointerLockElement === Module.canvas);
    if (await locked()) fail('the pointer was locked before a click in play');
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.pointerLockElement === Module.canvas, null, { timeout: 5000 })
      .then(() => ok('a click in play locked the pointer to the game'),
            () => fail('a click in play did not lock the pointer'));
    // (A wait with an end, the mouse going on up a little at a time until
    // the aim has moved or the canvas's top is reached: on a machine under
    // heavy load the aim was once seen not to follow at all, and a check
    // that waits for ever says nothing.)
    // (From where the click's own move put it: on a busy machine the trace
    // may not have shown that move yet.)
    const aimBefore = (await until(page, '/window.jsonl', "the click's move", (x) => x.last_mouse_y > 0)).last_mouse_y;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - 120, { steps: 6 });
    t = null;
    for (let i = 1; !t && i <= 16; i++) {
      for (let j = 0; !t && j < 5; j++) {
        await page.waitForTimeout(100);
        const x = await lastTick(page, '/window.jsonl');
        if (x.last_mouse_y < aimBefore - 60) t = x;
      }
      if (!t) await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - 120 - 15 * i);
    }
    if (t) ok(`the locked mouse moves the aim by its steps (${aimBefore} -> ${t.last_mouse_y})`);
    else fail(`the locked mouse did not move the aim (${aimBefore}, then ` +
              `${(await lastTick(page, '/window.jsonl')).last_mouse_y}; locked: ${await locked()})`);
    await page.keyboard.down('Escape');
    await page.waitForTimeout(100);
    await page.keyboard.up('Escape');
    await page.waitForTimeout(400);
    t = await lastTick(page, '/window.jsonl');
    // (A real browser lets go of the lock at ESC itself; keys sent by the
    // test do not reach that part of the browser, so the page lets go.)
    const stillLocked = await locked();
    if (stillLocked) fail('ESC did not give the pointer back');
    if (t.quit_prompt) fail('the ESC that gave the pointer back also opened the quit prompt');
    if (!stillLocked && !t.quit_prompt) ok('ESC gave the pointer back, and the game did not take it as its own');

    // ---- a page in the background: the browser stops calling it; here
    // the page's thread is held for 3 s, which the game sees alike (no
    // frame for 3 s). Then the game carries on from the present at its
    // usual pace instead of racing through the 150 ticks it missed (up to
    // 4 a frame). The pace (ticks a second) is measured before and after;
    // on a slow machine, where a frame's 4 ticks are less than 20 ms,
    // the two cannot differ and the check says so.
    const pace = async () => {
      const t0 = (await lastTick(page, '/window.jsonl')).tick, since = Date.now();
      await page.waitForTimeout(1000);
      const t1 = (await lastTick(page, '/window.jsonl')).tick;
      return (t1 - t0) * 1000 / (Date.now() - since);
    };
    const usual = await pace();
    await page.evaluate(() => { const end = performance.now() + 3000; while (performance.now() < end); });
    const back = await pace();
    if (usual < 45 && back <= 60)
      ok(`after 3 s in the background: ${back.toFixed(0)} ticks a second after, ${usual.toFixed(0)} before ` +
         '(frames too slow on this machine to tell a race from the usual pace)');
    else if (back <= Math.max(usual * 1.3, 60))
      ok(`after 3 s in the background the game went on from the present ` +
         `(${back.toFixed(0)} ticks a second after, ${usual.toFixed(0)} before)`);
    else fail(`after 3 s in the background the game raced: ${back.toFixed(0)} ticks a second, ${usual.toFixed(0)} before`);

    // ---- ESC, then A, leaves the mission; ESC in the menu ends the game,
    // and the page says so.
    const press = async (key, what, test) => {
      for (let i = 0; i < 10; i++) {
        await page.keyboard.down(key);
        await page.waitForTimeout(100);
        await page.keyboard.up(key);
        for (let j = 0; j < 10; j++) {
          if (await page.evaluate(() => Module.exitStatus !== undefined)) return;
          const x = await lastTick(page, '/window.jsonl');
          if (test(x)) return;
          await page.waitForTimeout(100);
        }
      }
      throw new Error(key + ' did not lead to ' + what);
    };
    await press('Escape', 'the quit prompt', (x) => x.quit_prompt);
    await press('a', 'the menu', (x) => x.in_menu);
    ok('ESC and A left the mission for the menu');
    await press('Escape', 'the end of the game', () => false);
    const status = await ended(page);
    const said = await page.textContent('#message');
    if (status === 0 && said.includes('skončila')) ok('ESC in the menu ended the game, and the page says so');
    else fail(`ESC in the menu: exit status ${status}, the page says "${said}"`);

    // ---- a damaged progress file opens mission 1 only
    await page.evaluate(() => new Promise((done) => {
      Module.FS.writeFile('/save/al0.dat', 'x\r\n');
      Module.FS.syncfs(false, done);
    }));
    await page.reload();
    t = await until(page, '/window.jsonl', 'the first tick', () => true);
    if (t.levels_open === 1) ok('a damaged progress file opens mission 1');
    else fail(`with a damaged progress file levels_open is ${t.levels_open}`);

    // ---- a game pad, through the browser's Gamepad API (a standard pad
    // the page's browser offers; here one the test holds): Back is ESC,
    // so it leaves the title picture, and in the menu ends the game.
    {
      const padPage = await context.newPage();
      await padPage.addInitScript(() => {
        const released = () => ({ pressed: false, touched: false, value: 0 });
        const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                      timestamp: 1, axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, released) };
        navigator.getGamepads = () => [pad, null, null, null];
        window.testPad = (button, down) => {
          pad.buttons[button] = down ? { pressed: true, touched: true, value: 1 } : released();
          pad.timestamp++;
        };
      });
      await padPage.goto(url(windowArgs));
      let p = await until(padPage, '/window.jsonl', 'the first tick', () => true);
      const back = async (what, test) => {
        for (let i = 0; i < 10; i++) {
          await padPage.evaluate(() => window.testPad(8, true));
          await padPage.waitForTimeout(150);
          await padPage.evaluate(() => window.testPad(8, false));
          for (let j = 0; j < 10; j++) {
            if (await padPage.evaluate(() => Module.exitStatus !== undefined)) return true;
            if (test(await lastTick(padPage, '/window.jsonl'))) return true;
            await padPage.waitForTimeout(100);
          }
        }
        return false;
      };
      if (p.title_screen && await back('the menu', (x) => x.in_menu && !x.title_screen) &&
          await back('the end', () => false) && await ended(padPage) === 0)
        ok("the game pad's Back left the title picture and ended the game in the menu");
      else fail('the game pad did not work the title and the menu');
      await padPage.close();
    }

    // ---- a browser without WebAssembly, or without WebGL, is told so
    for (const [missing, hide, word] of [
      ['WebAssembly', () => { delete window.WebAssembly; }, 'WebAssembly'],
      ['WebGL', () => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
        };
      }, 'WebGL']]) {
      const bare = await context.newPage();
      await bare.addInitScript(hide);
      await bare.goto(url([]));
      const said = await bare.textContent('#message');
      const started = await bare.evaluate(() => !!document.querySelector('script[src="vysadek.js"]'));
      if (said.includes(word) && !started) ok(`without ${missing} the page says so: "${said.slice(0, 60)}…"`);
      else fail(`without ${missing} the page says "${said}" (the game ${started ? 'was' : 'was not'} started)`);
      await bare.close();
    }
  } catch (e) {
    fail(e.message);
  }
  await context.close();
}

// ---- a phone on its side, played by touch (Chromium's touch emulation,
// several touch points at once through the DevTools protocol): a tap leaves
// the title and starts the sound, a tap picks mission 1; in level 1 one
// finger walks while another fires and, sliding, aims; the on-screen
// controls sit in the bars beside the picture, go at a key and come back at
// the next touch; the pause and the quit prompt are answered by touch.
// The page is saved as OUT/phone-landscape.png (a look for people).
async function touchChecks(browser, log) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, locale: 'cs-CZ',
                                             hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await watchPolicy(context);
  listen(context, log);
  const page = await context.newPage();
  try {
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })) });
    const tap = async ([x, y]) => {
      await touch('touchStart', [[x, y, 1]]);
      await page.waitForTimeout(80);
      await touch('touchEnd', []);
    };
    const vars = 'title_screen,in_menu,level,loading_frames,soldier_x,world_x,ammo_shotgun,aim,quit_prompt,paused';
    await page.goto(url(['--trace', '/touch.jsonl', '--trace-vars', vars]));
    const within = async (what, test, ms = 20000) => {
      for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(100)) {
        const t = await lastTick(page, '/touch.jsonl');
        if (t && test(t)) return t;
      }
      throw new Error('by touch, no ' + what + ' within ' + ms / 1000 + ' s');
    };
    let t = await within('first tick', () => true);
    const cbox = await (await page.$('#canvas')).boundingBox();
    const pic = pictureIn(cbox);
    const inPicture = (x, y) => [pic.x + x * pic.width / 1024, pic.y + y * pic.height / 768];
    if (pic.x - cbox.x > 150) ok(`on a phone on its side the picture leaves bars of ${Math.round(pic.x - cbox.x)} px beside it`);
    else fail(`the picture leaves bars of only ${pic.x - cbox.x} px in a page 844 px wide`);
    // The controls' places, as the game lays them out (src/platform/touch_sdl.cpp,
    // layout) in the canvas's pixels, the size at 100 %.
    const ratio = await page.evaluate(() => Module.canvas.width) / cbox.width;
    const W = cbox.width * ratio, H = cbox.height * ratio;
    const d = Math.min(Math.min(Math.max(Math.min(W, H) * 0.14, 40), 160), H / 3.8);
    const m = 0.3 * d, gap = 0.25 * d, fireR = 0.55 * d, bar = (pic.x - cbox.x) * ratio;
    const lx = bar >= 2.25 * d + 2 * m ? (bar - 2.25 * d) / 2 : m;
    const rx = bar >= 2.35 * d + 2 * m ? W - (bar - 2.35 * d) / 2 : W - m;
    const at = (x, y) => [cbox.x + x / ratio, cbox.y + y / ratio];
    const walkRight = at(lx + 1.5 * d + gap, H - m - 0.5 * d), fire = at(rx - fireR, H - m - fireR);
    const escape = at(lx + 0.5 * d, m + 0.4 * d), pause = at(lx + 1.5 * d + gap, m + 0.4 * d);

    if (!t.title_screen) throw new Error('the page did not start on the title picture');
    await tap(inPicture(512, 384));
    t = await within('menu after a tap on the title', (x) => !x.title_screen && x.in_menu);
    ok('a tap left the title picture for the menu');
    const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext
                                            ? Module.SDL2.audioContext.state : 'none');
    if (audio === 'running') ok('the sound runs after the first touch');
    else fail(`after the first touch the sound is ${audio}, not running`);
    await page.waitForTimeout(500);
    await tap(inPicture(115, 160));
    t = await within('mission chosen by a tap', (x) => !x.in_menu);
    t = await within('play of level 1', (x) => !x.in_menu && x.loading_frames === 0);
    if (t.level === 1) ok('a tap in the menu chose mission 1, and level 1 is played');
    else fail(`a tap in the menu led to level ${t.level}`);

    // Two fingers: walking right, then fire held as well, then slid up.
    await page.waitForTimeout(800);  // the shotgun is ready a while into the level
    const before = await lastTick(page, '/touch.jsonl');
    await touch('touchStart', [[...walkRight, 1]]);
    await page.waitForTimeout(600);
    await touch('touchStart', [[...walkRight, 1], [...fire, 2]]);
    await page.waitForTimeout(400);
    const aimBefore = (await lastTick(page, '/touch.jsonl')).aim;
    for (let i = 1; i <= 6; i++) {
      await touch('touchMove', [[...walkRight, 1], [fire[0], fire[1] - 6 * i, 2]]);
      await page.waitForTimeout(30);
    }
    await page.waitForTimeout(300);
    const held = await lastTick(page, '/touch.jsonl');
    await page.screenshot({ path: path.join(out, 'phone-landscape.png') });
    await touch('touchEnd', []);
    const walked = held.soldier_x !== before.soldier_x || held.world_x !== before.world_x;
    if (walked && held.ammo_shotgun < before.ammo_shotgun && held.aim < aimBefore)
      ok(`two fingers walked and fired at once, the second aiming as it slid (x ${before.soldier_x} -> ` +
         `${held.soldier_x}, shells ${before.ammo_shotgun} -> ${held.ammo_shotgun}, aim ${aimBefore} -> ${held.aim})`);
    else fail(`two fingers: x ${before.soldier_x} -> ${held.soldier_x}, world ${before.world_x} -> ` +
              `${held.world_x}, shells ${before.ammo_shotgun} -> ${held.ammo_shotgun}, aim ${aimBefore} -> ${held.aim}`);

    // The controls are in the right bar; a key sends them away, a touch in
    // the bar (on no control) brings them back.
    const rightBar = { x: Math.ceil(pic.x + pic.width) + 2, y: cbox.y,
                       width: Math.floor(cbox.x + cbox.width - pic.x - pic.width) - 4, height: cbox.height };
    const shown = await page.screenshot({ clip: rightBar });
    await page.keyboard.press('ArrowLeft');
    await page.waitForTimeout(300);
    const hidden = await page.screenshot({ clip: rightBar });
    const blank = await context.newPage();
    await blank.setContent('<meta name="viewport" content="width=device-width, initial-scale=1">' +
                           '<body style="margin:0;background:#000"></body>');
    const black = hidden.equals(await blank.screenshot({ clip: rightBar }));
    await blank.close();
    await tap(at(W - 4, H / 2));
    await page.waitForTimeout(300);
    const back = await page.screenshot({ clip: rightBar });
    if (!shown.equals(hidden) && black && back.equals(shown)) ok('the controls went at a key and came back at the next touch');
    else fail(`the controls at a key: ${shown.equals(hidden) ? 'stayed' : black ? 'went' : 'went, leaving something'}; ` +
              `at a touch: ${back.equals(shown) ? 'came back' : 'did not come back as they were'}`);

    // The pause and back by touch; ESC, then yes, back to the menu.
    await tap(pause);
    await within('pause by touch', (x) => x.paused);
    await page.waitForTimeout(500);
    await tap(pause);  // carry on sits where the pause was
    await within('end of the pause by touch', (x) => !x.paused);
    await page.waitForTimeout(500);
    await tap(escape);
    await within('quit prompt by touch', (x) => x.quit_prompt);
    await page.waitForTimeout(500);
    await tap(fire);  // yes sits where fire was
    await within('menu after yes by touch', (x) => x.in_menu && !x.quit_prompt);
    ok('the pause, and ESC with yes in the quit prompt, answered by touch');
    if (await page.isVisible('#turn')) fail('a phone on its side is asked to turn');
  } catch (e) {
    fail(e.message);
  }
  await context.close();
  // Held upright, the phone is asked to turn.
  const upright = await browser.newContext({ viewport: { width: 390, height: 844 }, locale: 'cs-CZ',
                                             hasTouch: true, isMobile: true });
  await watchPolicy(upright);
  listen(upright, log);
  const tall = await upright.newPage();
  await tall.goto(url([]));
  const said = await tall.isVisible('#turn') ? await tall.textContent('#turn') : '';
  if (said.includes('na šířku')) ok(`a phone held upright is asked to turn: "${said}"`);
  else fail(`a phone held upright is told "${said}"`);
  await tall.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 }).catch(() => {});
  await tall.screenshot({ path: path.join(out, 'phone-upright.png') });
  await upright.close();

  // A desktop's page on a touch screen: in play after the first touch the
  // controls show, beside the picture where the bars are wide enough
  // (OUT/touch-desktop.png, a look for people).
  const wide = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'cs-CZ', hasTouch: true });
  await watchPolicy(wide);
  listen(wide, log);
  const desk = await wide.newPage();
  try {
    await desk.goto(url(['--input', '/replays/title-to-play.txt', '--trace', '/desk.jsonl', '--trace-vars',
                         'in_menu,loading_frames'], ['replays/title-to-play.txt']));
    for (const end = Date.now() + 30000; ; await desk.waitForTimeout(100)) {
      const x = await lastTick(desk, '/desk.jsonl');
      if (x && !x.in_menu && x.loading_frames === 0) break;
      if (Date.now() > end) throw new Error('the desktop page did not reach play');
    }
    const cdp = await wide.newCDPSession(desk);
    const box = await (await desk.$('#canvas')).boundingBox();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: box.x + 4, y: box.y + box.height / 2, id: 1 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await desk.waitForTimeout(300);
    await desk.screenshot({ path: path.join(out, 'touch-desktop.png') });
    ok('a desktop-sized page on a touch screen was saved with its controls (touch-desktop.png)');
  } catch (e) {
    fail(e.message);
  }
  await wide.close();
}

// ---- the page players get obeys no link. A player has reached mission 4
// and keeps settings of their own; then links with hostile addresses are
// followed, each of which the page once obeyed: options that would have
// truncated the progress at the start (--record, --trace) or written the
// settings over it (--settings), and files fetched into the game's file
// system, from beside the page (../save/al0.dat) or from another site, one
// of them to the progress's own place. Each visit plays and saves (a
// setting is changed on the settings screen); then the progress is 4 as
// before, the settings are the player's with the one change, and the page
// asked for nothing but its own files.
async function hostedChecks(browser, log) {
  const hosted = process.env.VYSADEK_WEB_HOSTED, other = process.env.VYSADEK_WEB_OTHER;
  const context = await browser.newContext({ viewport: { width: 1024, height: 820 }, locale: 'cs-CZ' });
  await watchPolicy(context);
  listen(context, log);
  const asked = [];
  context.on('request', (r) => asked.push(r.url()));
  const own = new Set(['/', '/index.html', '/page-texts.js', '/page.js', '/page.css', '/vysadek.js', '/vysadek.wasm', '/vysadek.data',
                       '/manifest.webmanifest', '/icon-192.png', '/icon-512.png', '/sw.js']
    .map((f) => hosted + f));
  const page = await context.newPage();
  const progress = '4\r\n', settings = 'music = 70\neffects = 40\nkey_pause = q\n';
  // The game started (its first frame), or the page says why not.
  const started = () => page.waitForFunction(() => {
    if (window.Module && Module.firstFrameAt !== undefined) return 'started';
    if (window.Module && Module.exitStatus !== undefined) return 'the game ended at once';
    const said = document.getElementById('message').textContent;
    return said && !/^(Nahrává|Loading)/.test(said) ? 'the page says: ' + said : false;
  }, null, { timeout: 0, polling: 100 }).then((h) => h.jsonValue());
  const gone = () => page.evaluate(() => Module.exitStatus !== undefined);
  // ESC leaves the title picture (the canvas shows another picture then;
  // ESC again only while the title has stayed a second, so that no ESC
  // reaches the menu, where it would end the game). F2 opens the settings
  // there, Left lowers the music, F2 closes them and they are saved: the
  // two keys in turn until the store changes, whatever a missed key left.
  const playAndSave = async () => {
    const canvas = page.locator('#canvas');
    const title = await canvas.screenshot();
    for (let i = 0; (await canvas.screenshot()).equals(title); i++) {
      if (i === 300) return 'ESC did not leave the title picture';
      if (i % 10 === 0) await page.keyboard.press('Escape');
      await page.waitForTimeout(100);
    }
    for (let i = 0; i < 80; i++) {
      if (await stored(page, '/save/settings.ini') !== settings || await stored(page, '/save/al0.dat') !== progress)
        return null;
      if (await gone()) return 'the game ended';
      await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'F2');
      await page.waitForTimeout(400);
    }
    return 'nothing was saved';
  };
  try {
    // The player's progress and settings, kept as the page keeps them.
    await page.goto(hosted + '/index.html');
    const seed = async () => {
      const how = await started();
      if (how !== 'started') throw new Error('the hosted page, visited plainly: ' + how);
      await page.evaluate(([p, s]) => new Promise((done) => {
        Module.FS.writeFile('/save/al0.dat', p);
        Module.FS.writeFile('/save/settings.ini', s);
        Module.FS.syncfs(false, done);
      }), [progress, settings]);
    };
    await seed();
    const q = (pairs) => '?' + pairs.map(([k, v]) => k + '=' + encodeURIComponent(v)).join('&');
    for (const address of [
      q([['arg', '--record'], ['arg', '/save/al0.dat']]),
      q([['arg', '--trace'], ['arg', '/save/al0.dat']]),
      q([['arg', '--settings'], ['arg', '/save/al0.dat']]),
      q([['fetch', '../save/al0.dat']]),
      q([['fetch', other + '/x']]),
      q([['fetch', other + '/../../save/al0.dat']]),
    ]) {
      asked.length = 0;
      await page.goto(hosted + '/index.html' + address);
      let why = await started();
      if (why === 'started') why = await playAndSave();
      const strangers = asked.filter((u) => !own.has(u.replace(/[?#].*/, '')));
      const kept = await stored(page, '/save/al0.dat'), now = await stored(page, '/save/settings.ini');
      const problems = [];
      if (why) problems.push(why);
      if (kept !== progress) problems.push(`the progress is now ${JSON.stringify(kept && kept.slice(0, 40))}`);
      const music = now && /^music = (\d+)$/m.exec(now);
      if (!music || Number(music[1]) >= 70 || !/^effects = 40$/m.test(now) || !/^key_pause = q$/m.test(now))
        problems.push(`the settings are now ${JSON.stringify(now && now.slice(0, 60))}`);
      if (strangers.length) problems.push('it asked for ' + strangers.join(', '));
      const file = (f) => decodeURIComponent(f);
      if (problems.length) fail(`the hosted page at ${file(address)}: ${problems.join('; ')}`);
      else ok(`the hosted page at ${file(address)} played and saved; the progress (4) and the settings ` +
              `survived; it asked for its own files only (${asked.length} requests)`);
      // The next visit starts from the same progress and settings.
      await page.goto(hosted + '/index.html');
      await seed();
    }
  } catch (e) {
    fail(e.message);
  }
  await context.close();

  // ---- the hosted page's policy is in force: the page itself can neither
  // fetch from another site, nor load a script from it, nor run a script
  // put into it as text. (Its own context: these breaches are meant.)
  const probe = await browser.newContext({ locale: 'cs-CZ' });
  try {
    const p = await probe.newPage();
    await p.goto(hosted + '/index.html');
    const got = await p.evaluate(async (elsewhere) => {
      const seen = [];
      document.addEventListener('securitypolicyviolation', (e) => seen.push(e.violatedDirective));
      const fetched = await fetch(elsewhere + '/x').then(() => 'fetched', () => 'refused');
      const loaded = await new Promise((done) => {
        const s = document.createElement('script');
        s.src = elsewhere + '/x';
        s.onload = () => done('loaded');
        s.onerror = () => done('refused');
        document.body.appendChild(s);
      });
      window.textRan = false;
      const text = document.createElement('script');
      text.textContent = 'window.textRan = true;';
      document.body.appendChild(text);
      await new Promise((done) => setTimeout(done, 200));
      return { fetched, loaded, text: window.textRan ? 'ran' : 'refused', seen: seen.sort().join(' ') };
    }, other);
    if (got.fetched === 'refused' && got.loaded === 'refused' && got.text === 'refused')
      ok(`the hosted page's policy refuses another site's file, its script and a script as text (${got.seen})`);
    else fail(`the hosted page's policy: another site's file ${got.fetched}, its script ${got.loaded}, ` +
              `a script as text ${got.text}`);
  } catch (e) {
    fail(e.message);
  }
  await probe.close();
}

(async () => {
  const browser = await launch();
  const log = [];
  const only = process.env.VYSADEK_WEB_ONLY;
  if (!only) await testPageChecks(browser, log);
  if (!only || only === 'touch') await touchChecks(browser, log);
  // Level 1 finished by touch alone, tick for tick (touch-level.js).
  if (!only || only === 'touch' || only === 'touch-level')
    await require('./touch-level.js').playLevelOneByTouch({ browser, base, ok, fail,
      prepare: async (context) => { await watchPolicy(context); listen(context, log); } });
  if (only !== 'touch' && only !== 'touch-level') await hostedChecks(browser, log);
  const bad = breaches(log);
  if (bad.length) fail(`the pages broke their Content-Security-Policy ${bad.length} time(s): ${bad.slice(0, 3).join(' | ')}`);
  else ok('no page broke its Content-Security-Policy');
  fs.writeFileSync(path.join(out, 'console.log'), log.join('\n') + '\n');
  await browser.close();
  process.exit(failures ? 1 : 0);
})();
