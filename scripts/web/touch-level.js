// Level 1 finished by touch alone in the page: on a phone on its side (844
// x 390, touch only, Chromium's touch emulation through the DevTools
// protocol) a tap leaves the title, a tap picks mission 1, and
// tests/replays/level1.txt is played with fingers on the on-screen
// controls, as tests/window/touch_test.cpp plays it natively: each key of
// walking a finger on its arrow, each click a finger on fire. Each tick of
// play in the page's trace (every variable, every picture, text and sound)
// must be the native headless run's of the same replay, but for what the
// menu left (the replay starts in the level directly: the menu's choice and
// pointer, and its key lock, run out in the page) and the status line,
// which names the touch controls in every tick of play (so no key and no
// mouse took over on the way); and the replay's own expectations (its
// "#! expect:" lines, the progress file at the end) must hold in the
// page's run.
//
// The page runs by animation frames in real time, so a touch sent "at tick
// N" would land in whichever tick was next. The test page's `held` option
// holds the game's clock and frames instead (dist/web/test-page.js): the
// test sends the touches of tick N, then steps the page by 20 ms a tick,
// and the page's frame runs at once, so each touch reaches its tick on any
// machine. Called by browser.js:
//
//   await require('./touch-level.js').playLevelOneByTouch({ browser, base, prepare, ok, fail })
//
// base: the test page's folder on its server; prepare(context): the
// context's policy watch and console log. Needs VYSADEK_WEB_NATIVE, the
// native runs' folder of test.sh (level1/trace.jsonl traced with
// --trace-vars all --trace-events).
'use strict';
const fs = require('fs');
const path = require('path');
const { pageUrl } = require('./chromium.js');

const replayFile = path.join(__dirname, '..', '..', 'tests', 'replays', 'level1.txt');
const traceFile = '/touch-level1.jsonl';
// The status line in play as each device's prompts say it (src/shell/prompts.cpp,
// status_line_hint): the native headless run speaks of the keys, the
// touch run of the touch controls.
const keysHint = JSON.stringify(['text', 'P=pause                            ESC=navrat do menu ', 400, 740]);
const touchHint = JSON.stringify(['text', 'Vlevo nahoře: pauza a křížek = návrat do menu', 400, 740]);

// The replay: its run line, its expectations and its input, each event
// with the control a finger stands on for it.
function readReplay() {
  const r = { run: [], expects: [], events: [], progress: '1\r\n' };
  for (const raw of fs.readFileSync(replayFile, 'utf8').split('\n')) {
    const line = raw.replace(/\r$/, '');
    let m;
    if ((m = /^#! run: (.*)$/.exec(line))) r.run = m[1].trim().split(/\s+/);
    else if ((m = /^#! expect: (.*)$/.exec(line))) r.expects.push(m[1]);
    else if ((m = /^#! progress: (.*)$/.exec(line))) r.progress = m[1].replace(/\\r/g, '\r').replace(/\\n/g, '\n');
    else if (/^\s*(#|$)/.test(line)) continue;
    else {
      const e = /^(\d+) (?:key (left|right) (down|up)|(press|release) left \d+ \d+)$/.exec(line);
      if (!e) throw new Error(`no touch stands for "${line}"`);
      r.events.push(e[2] ? { tick: +e[1], control: 'walk_' + e[2], down: e[3] === 'down' }
                         : { tick: +e[1], control: 'fire', down: e[4] === 'press' });
    }
  }
  return r;
}

// The replay's expectations, checked in a trace as tests/test_replays.cpp
// checks them in the native one's; what fails, each in words.
function unmet(expects, ticks, progress) {
  const first = (name, value, from = 1) => {
    for (let i = Math.max(from, 1) - 1; i < ticks.length; i++) if (String(ticks[i][name]) === value) return i + 1;
    return 0;
  };
  const at = (t) => ticks[t - 1] || {};
  const out = [];
  for (const x of expects) {
    let m, good;
    if (x === 'alive') good = first('soldier_dead', 'true') === 0;
    else if ((m = /^level (\d+) at (\d+)$/.exec(x))) good = first('level', m[1]) === +m[2];
    else if ((m = /^won at (\d+)$/.exec(x))) good = first('game_won', 'true') === +m[1];
    else if ((m = /^menu at (\d+)$/.exec(x))) good = first('in_menu', 'true', first('in_menu', 'false')) === +m[1];
    else if ((m = /^progress (\S+)$/.exec(x))) good = progress === m[1].replace(/\\r/g, '\r').replace(/\\n/g, '\n');
    else if ((m = /^event (.+) at (\d+)$/.exec(x))) good = JSON.stringify(at(+m[2]).events || []).includes(m[1]);
    else if ((m = /^([\w[\].]+) = (\S+) at (\d+)$/.exec(x))) good = String(at(+m[3])[m[1]]) === m[2];
    else good = false;
    if (!good) out.push(x);
  }
  return out;
}

exports.playLevelOneByTouch = async ({ browser, base, prepare, ok, fail }) => {
  const started = Date.now();
  let replay, ticks;
  try {
    replay = readReplay();
    ticks = +replay.run[replay.run.indexOf('--ticks') + 1];
    if (replay.run.join(' ') !== `--level 1 --ticks ${ticks}`) throw new Error('it runs otherwise: ' + replay.run.join(' '));
  } catch (e) {
    fail('level 1 by touch: level1.txt: ' + e.message);
    return;
  }
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, locale: 'cs-CZ',
                                             hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await prepare(context);
  const page = await context.newPage();
  try {
    // The hold is the test page's alone: the page players get (served at
    // VYSADEK_WEB_HOSTED) has none of it.
    if (process.env.VYSADEK_WEB_HOSTED) {
      const script = await (await fetch(process.env.VYSADEK_WEB_HOSTED + '/page.js')).text();
      if (/testStep|testFramesWaiting|'held'/.test(script)) fail("the hosted page's script can hold the game's loop");
      else if (!script.includes('vysadek.js')) fail("the hosted page's script was not served");
      else ok("the hosted page's script cannot hold the game's loop (the test page's option)");
    }
    // A new player's page (the progress starts at 1, as the replay's
    // does), from the title picture: a tap leaves it, a tap picks mission
    // 1, and level 1 is played from its first tick after the loading card.
    if (replay.progress !== '1\r\n') throw new Error('level1.txt starts from another progress than a new player\'s');
    await page.goto(pageUrl(base, ['--trace', traceFile, '--trace-vars', 'all', '--trace-events']) + '&held');
    // The game's loop has asked for its first frame: the window is there,
    // and no tick has run. (An end to the wait, generous: loading and
    // compiling the program takes a few seconds, far more on a busy machine.)
    await page.waitForFunction(() => window.Module && (Module.exitStatus !== undefined ||
                                                       (window.testFramesWaiting && testFramesWaiting() > 0)),
                               null, { timeout: 180000, polling: 100 });
    if (await page.evaluate(() => Module.exitStatus !== undefined)) throw new Error('the game ended before its loop');
    // What reaches the page (counted as it comes: touches only, or the
    // run is not by touch alone), and the ticks the trace holds, read on
    // from where it was read last, with the last one's screen.
    await page.evaluate((file) => {
      window.inputSeen = [];
      for (const type of ['touchstart', 'touchend', 'touchcancel', 'mousedown', 'mouseup', 'mousemove',
                          'wheel', 'keydown', 'keyup'])
        window.addEventListener(type, () => inputSeen.push(type), { capture: true });
      let read = 0, lines = 0, last = '';
      window.traceTicks = () => {
        let size = 0;
        try { size = Module.FS.stat(file).size; } catch (e) { return [0, null]; }
        if (size > read) {
          const bytes = new Uint8Array(size - read), fd = Module.FS.open(file, 'r');
          Module.FS.read(fd, bytes, 0, bytes.length, read);
          Module.FS.close(fd);
          let end = bytes.length;
          for (let i = 0; i < bytes.length; i++) if (bytes[i] === 10) { lines++; end = i; }
          let from = end - 1;
          while (from >= 0 && bytes[from] !== 10) from--;
          if (from >= 0 || end < bytes.length) last = new TextDecoder().decode(bytes.subarray(from + 1, end));
          read = size;
        }
        const t = JSON.parse(last);
        return [lines, { title_screen: t.title_screen, in_menu: t.in_menu, loading_frames: t.loading_frames,
                         key_delay: t.key_delay, level: t.level }];
      };
    }, traceFile);

    // The controls' places, as the game lays them out (src/platform/touch_sdl.cpp,
    // layout) in the canvas's pixels, the size at 100 %; and places in the
    // picture, as large as fits in the middle.
    const cbox = await (await page.$('#canvas')).boundingBox();
    const ratio = await page.evaluate(() => Module.canvas.width) / cbox.width;
    const W = cbox.width * ratio, H = cbox.height * ratio;
    const s = Math.min(W / 1024, H / 768), bar = (W - 1024 * s) / 2;
    const d = Math.min(Math.min(Math.max(Math.min(W, H) * 0.14, 40), 160), H / 3.8);
    const m = 0.3 * d, gap = 0.25 * d, fireR = 0.55 * d;
    const lx = bar >= 2.25 * d + 2 * m ? (bar - 2.25 * d) / 2 : m;
    const rx = bar >= 2.35 * d + 2 * m ? W - (bar - 2.35 * d) / 2 : W - m;
    const at = (x, y) => ({ x: cbox.x + x / ratio, y: cbox.y + y / ratio });
    const inPicture = (x, y) => at(bar + x * s, (H - 768 * s) / 2 + y * s);
    const places = {
      walk_left: at(lx + 0.5 * d, H - m - 0.5 * d),
      walk_right: at(lx + 1.5 * d + gap, H - m - 0.5 * d),
      fire: at(rx - fireR, H - m - fireR),
      title: inPicture(512, 384),
      mission1: inPicture(115, 160),
    };
    const ids = { walk_left: 11, walk_right: 12, fire: 13, title: 1, mission1: 2 };

    // A finger put down on a control (or a place) or lifted from it; the
    // fingers still down stay where they are. Each must reach the page as
    // the one touch event it is.
    const cdp = await context.newCDPSession(page);
    const down = new Map();
    const points = () => [...down].map(([c, id]) => ({ ...places[c], id, radiusX: 4, radiusY: 4, force: 1 }));
    const finger = async (control, isDown, when) => {
      if (isDown === down.has(control)) throw new Error(`${when}: ${control} is already ${isDown ? 'down' : 'up'}`);
      const before = await page.evaluate(() => inputSeen.length);
      if (isDown) down.set(control, ids[control]);
      else down.delete(control);
      // A finger lifted while others stay is a move of the others (the
      // protocol lifts the points a touch event no longer lists); the last
      // one lifted ends the touch.
      if (isDown) await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points() });
      else if (down.size) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points() });
      else await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      // (Here by the protocol's answer; else waited for, with an end, 10 s,
      // generous for a busy machine: the game's loop is held meanwhile, so
      // the wait changes nothing of which tick the touch reaches.)
      let seen = await page.evaluate((n) => inputSeen.slice(n), before);
      for (const end = Date.now() + 10000; !seen.length && Date.now() < end; await page.waitForTimeout(20))
        seen = await page.evaluate((n) => inputSeen.slice(n), before);
      const wanted = isDown ? 'touchstart' : 'touchend';
      if (seen.join() !== wanted)
        throw new Error(`${when}: ${control} ${isDown ? 'down' : 'up'} reached the page as [${seen}], not ${wanted}`);
    };
    // k ticks on (three at most a step: a step of more than 60 ms is a
    // stall to the game's loop, which carries on from the present instead
    // of catching up); the first step runs the first tick, due at once.
    let tick = 0, screen = null;
    const step = async (k) => {
      const [frames, [traced, last]] = await page.evaluate((ms) => [testStep(ms), traceTicks()], tick === 0 ? 0 : 20 * k);
      tick += tick === 0 ? 1 : k;
      if (frames !== 1 || traced !== tick)
        throw new Error(`a step to tick ${tick} ran ${frames} frame(s) and left ${traced} tick(s) in the trace`);
      screen = last;
    };
    const stepUntil = async (what, test, most) => {
      for (const end = tick + most; !test(screen); await step(1))
        if (tick >= end) throw new Error(`no ${what} by tick ${tick}`);
    };

    // The title, then the menu, by taps.
    await step(1);
    if (!screen.title_screen) throw new Error('the page did not start on the title picture');
    await finger('title', true, 'the title');
    await step(1);
    await finger('title', false, 'the title');
    await stepUntil('menu after a tap on the title', (x) => !x.title_screen && x.in_menu && x.key_delay === 0, 100);
    await finger('mission1', true, 'the menu');
    await step(2);
    await finger('mission1', false, 'the menu');
    await stepUntil('loading card after a tap on mission 1', (x) => !x.in_menu && x.loading_frames > 0, 10);
    await stepUntil('play of level 1', (x) => !x.in_menu && x.loading_frames === 0, 400);
    if (screen.level !== 1) throw new Error(`a tap in the menu led to level ${screen.level}`);
    // The level's first tick is the next: the replay's tick t is the
    // page's t + play.
    const play = tick;

    // The replay by touch: the touches of a tick, then the page stepped up
    // to the tick before the next touch.
    let next = 0;
    const events = replay.events;
    while (tick < play + ticks) {
      while (next < events.length && events[next].tick + play === tick + 1) {
        const e = events[next++];
        await finger(e.control, e.down, `tick ${e.tick}`);
      }
      const upTo = next < events.length ? events[next].tick + play - 1 : play + ticks;
      await step(Math.min(3, upTo - tick));
    }
    const [text, progress, others] = await page.evaluate((file) => {
      let p = null;
      try { p = Module.FS.readFile('/save/al0.dat', { encoding: 'utf8' }); } catch (e) { /* none */ }
      return [Module.FS.readFile(file, { encoding: 'utf8' }), p, inputSeen.filter((t) => !t.startsWith('touch'))];
    }, traceFile);
    if (others.length) fail(`level 1 by touch: the page also got ${[...new Set(others)].join(', ')}`);

    // Tick for tick against the native run of the replay. What differs
    // is what the menu left (the replay starts in the level directly): the
    // menu's choice and pointer, and its key lock, run out in the page
    // while the native run's counts down from the level's start; and the
    // status line, which names the touch controls.
    const native = fs.readFileSync(path.join(process.env.VYSADEK_WEB_NATIVE, 'level1', 'trace.jsonl'), 'utf8')
      .split('\n').filter((l) => l);
    const lines = text.split('\n').filter((l) => l).slice(play, play + ticks);
    let hints = 0, keyHints = 0, problem = null;
    const menuKeys = ['menu_choice', 'menu_mouse_x', 'menu_mouse_y'];
    let menuLeft = null;
    const played = [];
    for (let i = 0; i < Math.max(lines.length, native.length) && !problem; i++) {
      if (!lines[i] || !native[i]) { problem = `the page traced ${lines.length} ticks of play, natively ${native.length}`; break; }
      hints += lines[i].split(touchHint).length - 1;
      keyHints += native[i].split(keysHint).length - 1;
      const a = JSON.parse(native[i]), b = JSON.parse(lines[i].split(touchHint).join(keysHint));
      played.push(b);
      const diffs = [];
      if (b.tick !== a.tick + play) diffs.push(`tick ${b.tick}`);
      if (b.key_delay !== a.key_delay && !(b.key_delay === 0 && a.key_delay < 20 && i < 20)) diffs.push(`key_delay ${a.key_delay} / ${b.key_delay}`);
      const left = JSON.stringify(menuKeys.map((k) => b[k]));
      if (menuLeft === null) menuLeft = left;
      if (left !== menuLeft || menuKeys.some((k) => a[k] !== 0)) diffs.push(`${menuKeys} ${left}`);
      for (const k of Object.keys(a))
        if (!['tick', 'key_delay', ...menuKeys].includes(k) && JSON.stringify(a[k]) !== JSON.stringify(b[k]))
          diffs.push(`${k} ${JSON.stringify(a[k])} / ${JSON.stringify(b[k])}`.slice(0, 300));
      if (Object.keys(a).join() !== Object.keys(b).join()) diffs.push('the traced variables');
      if (diffs.length) problem = `level 1 by touch in the page parts from the native replay at its tick ${i + 1} ` +
                                  `(native / page): ${diffs.slice(0, 5).join(', ')}`;
    }
    if (problem) fail(problem);
    else if (hints !== keyHints || hints === 0)
      fail(`level 1 by touch: the status line named the touch controls in ${hints} ticks, the keys natively in ${keyHints}`);
    else ok(`level 1 played by touch alone in the page (title and menu by taps, then ${events.length} touches ` +
            `on the controls) is the native replay tick for tick: every variable, picture, text and sound of its ` +
            `${lines.length} ticks (but what the menu left: ${menuKeys} ${menuLeft}, its key lock run out), ` +
            `the status line naming the touch controls in each of its ${hints} ticks of play`);
    const missed = unmet(replay.expects, played, progress);
    if (missed.length) fail(`level 1 by touch in the page: unmet expectations: ${missed.join('; ')}`);
    else ok(`level 1 by touch in the page meets the replay's expectations: ${replay.expects.join('; ')}`);
    console.log(`  (level 1 by touch: ${((Date.now() - started) / 1000).toFixed(1)} s, of it the page's start-up ` +
                `and ${play} ticks of title, menu and loading card)`);
  } catch (e) {
    fail('level 1 by touch: ' + e.message);
  }
  await context.close();
};
