// The page players get (build-web/web/) as an installed app and on a phone,
// in Chromium (headless), driven by playwright-core. Called by
// scripts/web/test.sh, which serves a copy of the page (links to its files)
// on an origin of its own and logs each request the server gets:
//
//   node app.js URL SITE SERVER_LOG OUT SHOTS PHONE_URL
//
// The installed page, in a browser with a profile of its own (a private
// window is never offered an install):
//   - a first visit starts the game and says nothing on the console about
//     the save (a new player's progress is simply new); the service worker
//     then keeps every file of the page in a cache named by its version;
//   - the manifest is read by Chromium without a fault (name, full screen,
//     landscape, the icons at 192 and 512 px, which load at those sizes)
//     and Chromium finds the page installable;
//   - a second visit is served by the service worker: every request the
//     page makes is answered from its cache, and the server is asked for
//     sw.js alone (to learn of a new version);
//   - with the browser offline (and the server's folder gone) the game
//     starts all the same, at the address the installed app starts at;
//   - a damaged progress file is still said to be damaged;
//   - new files on the server (a changed index.html, and the worker the
//     build's own script writes for them) make a new version: it takes the
//     place of the old, whose cache is deleted, and the next visit plays it;
//   - a site copied halfway (a worker whose page.css is not yet there, on
//     an origin of its own that this script serves) installs no worker and
//     keeps no cache; the game is played from the server as without one.
// On a phone (touch, 844 x 390 lying and 390 x 844 upright, in Czech and
// in English), and on a desktop, at the same time, the page as served at
// PHONE_URL (another origin, so that SERVER_LOG counts the installed
// page's requests alone):
//   - the help line is never cut, lying or upright;
//   - a phone held upright is asked to turn (both languages), one lying is
//     not, nor a desktop's window of any shape;
//   - the sound waits for a gesture (Chromium started so), and a tap starts
//     it;
//   - a tap on the full-screen button makes the picture fill the screen,
//     and where the browser cannot go full screen the button is not shown;
//   - pictures of the page lying, upright and on a desktop go to SHOTS.
// OUT/app-console.log: the console of the first visit.
// Prints one line per check; exits 1 when one failed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { execFileSync } = require('child_process');
const { launch, launchProfile } = require('./chromium.js');

const [base, site, serverLog, out, shots, phoneBase] = process.argv.slice(2);
const root = path.join(__dirname, '..', '..');
// The built page the site's files link to (before a check changes any).
const built = path.dirname(fs.realpathSync(path.join(site, 'index.html')));
// The worker for the files of `dir`, written by the build's own script.
const writeWorker = (dir) => execFileSync('cmake', ['-DDIR=' + dir, '-DIN=' + path.join(root, 'dist/web/sw.js'),
                                                    '-P', path.join(root, 'cmake/WebOffline.cmake')]);
let failures = 0;
// VYSADEK_WEB_TIMES=1 says when each check passed (seconds from the start).
const began = Date.now();
const clock = () => (process.env.VYSADEK_WEB_TIMES ? ` [${((Date.now() - began) / 1000).toFixed(1)} s]` : '');
const ok = (what) => console.log('  ok: ' + what + clock());
const fail = (what) => { console.log('FAIL: ' + what); failures++; };
const check = (good, yes, no) => (good ? ok(yes) : fail(no));
fs.mkdirSync(shots, { recursive: true });

// A bound on waits for things that do come, only far slower on a busy
// machine: past it the test says what did not happen instead of hanging.
const patience = 180000;

// The requests the server was asked since the last call: [path, status].
let seen = 0;
const asked = () => {
  const lines = fs.readFileSync(serverLog, 'utf8').split('\n').filter((l) => /"GET /.test(l));
  const fresh = lines.slice(seen).map((l) => {
    const m = /"GET ([^ ]*) [^"]*" (\d+)/.exec(l);
    return [m[1], Number(m[2])];
  });
  seen = lines.length;
  return fresh;
};
const listed = (requests) => requests.map(([p, s]) => `${p} ${s}`).join(', ') || 'nothing';
// What the files answered in full (200) weigh.
const bytes = (requests) => requests.filter(([, s]) => s === 200).reduce((n, [p]) => {
  const name = p.replace(/[?#].*/, '').replace(/^\//, '') || 'index.html';
  return n + fs.statSync(path.join(site, name)).size;
}, 0);

// The version and the files of the worker the build wrote for the site.
const worker = () => {
  const text = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  return { version: /const version = '([0-9a-f]+)'/.exec(text)[1],
           files: [...text.matchAll(/\["([^"]+)", "[0-9a-f]{64}"\]/g)].map((m) => m[1]) };
};

// The game started (its first frame), or why not.
const started = (page) => page.waitForFunction(() => {
  if (window.Module && Module.firstFrameAt !== undefined) return 'started';
  if (window.Module && Module.exitStatus !== undefined) return 'the game ended at once';
  const said = document.getElementById('message').textContent;
  return said && !/^(Nahrává|Loading)/.test(said) ? 'the page says: ' + said : false;
}, null, { timeout: patience, polling: 100 }).then((h) => h.jsonValue(), () => 'no first frame');

// ESC leaves the title picture (the canvas shows another picture then).
async function leaveTitle(page) {
  const canvas = page.locator('#canvas');
  const title = await canvas.screenshot();
  for (let i = 0; (await canvas.screenshot()).equals(title); i++) {
    if (i === 300) return false;
    if (i % 10 === 0) await page.keyboard.press('Escape');
    await page.waitForTimeout(100);
  }
  return true;
}

const caches = (page) => page.evaluate(async () => {
  const all = {};
  for (const name of await caches.keys())
    all[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.replace(/^\//, ''));
  return all;
});

// Waits until the page's caches are those `test` accepts; the last seen.
async function cachesUntil(page, test) {
  const end = Date.now() + patience;
  let now;
  while (!test(now = await caches(page)) && Date.now() < end) await page.waitForTimeout(200);
  return now;
}

// ---- the installed page
async function installed() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vysadek-app-'));
  const context = await launchProfile(profile, { viewport: { width: 1280, height: 800 }, locale: 'cs-CZ' });
  const log = [];
  const requests = [];
  context.on('request', (r) => requests.push(r));
  const page = context.pages()[0] || await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  try {
    // ---- the first visit
    asked();
    await page.goto(base + '/index.html');
    let how = await started(page);
    if (how !== 'started') throw new Error('the first visit: ' + how);
    if (!await leaveTitle(page)) fail('the first visit: ESC did not leave the title picture');
    const first = worker();
    const all = await cachesUntil(page, (c) => c && c['vysadek-' + first.version] &&
                                           c['vysadek-' + first.version].length === first.files.length);
    const kept = all['vysadek-' + first.version] || [];
    check(Object.keys(all).length === 1 && first.files.every((f) => kept.includes(f)),
          `after the first visit the service worker keeps the page's ${kept.length} files in vysadek-${first.version}`,
          `after the first visit the caches are ${JSON.stringify(all)}`);
    const about = log.filter((l) => /al0\.dat|\/save|progress|postup/i.test(l));
    check(about.length === 0, 'the first visit said nothing about the save on the console',
          `the first visit said on the console: ${about.join(' | ')}`);
    fs.writeFileSync(path.join(out, 'app-console.log'), log.join('\n') + '\n');

    // ---- the manifest, as Chromium reads it, and its icons
    const cdp = await context.newCDPSession(page);
    const got = await cdp.send('Page.getAppManifest', {});
    const m = got.manifest || {};
    const problems = [];
    if (!got.url.endsWith('/manifest.webmanifest')) problems.push('its address is ' + got.url);
    if (got.errors.length) problems.push('its faults: ' + JSON.stringify(got.errors));
    if (m.name !== 'Výsadek') problems.push(`its name is ${m.name}`);
    if (m.display !== 'kFullscreen') problems.push(`its display is ${m.display}`);
    if (m.orientation !== 'LANDSCAPE') problems.push(`its orientation is ${m.orientation}`);
    if (m.startUrl !== base + '/') problems.push(`it starts at ${m.startUrl}`);
    const icons = await page.evaluate(async (list) => {
      const out = [];
      for (const icon of list) {
        const r = await fetch(icon.url);
        const picture = await createImageBitmap(await r.blob());
        out.push([icon.sizes, `${picture.width}x${picture.height}`, r.headers.get('content-type')]);
      }
      return out;
    }, m.icons || []);
    const sizes = icons.map(([s]) => s).sort().join(' ');
    if (sizes !== '192x192 512x512') problems.push('its icons are ' + (sizes || 'none'));
    for (const [said, is, type] of icons)
      if (said !== is || type !== 'image/png') problems.push(`an icon said to be ${said} is a ${type} of ${is}`);
    const installable = await cdp.send('Page.getInstallabilityErrors');
    if (installable.installabilityErrors.length)
      problems.push('Chromium finds it not installable: ' + JSON.stringify(installable.installabilityErrors));
    check(!problems.length, 'the manifest has no fault (Výsadek, full screen, landscape), its icons load at ' +
          '192 and 512 px, and Chromium finds the page installable', 'the manifest: ' + problems.join('; '));

    // ---- a second visit: from the worker's cache; the server is asked at
    // most for what the browser asks for itself: sw.js, to learn of a new
    // version (Chromium asks again only a minute after the last time, so
    // here mostly later), and the manifest, which Chromium fetches past the
    // worker
    asked();
    requests.length = 0;
    await page.goto(base + '/index.html');
    how = await started(page);
    if (how !== 'started') throw new Error('the second visit: ' + how);
    if (!await leaveTitle(page)) fail('the second visit: ESC did not leave the title picture');
    const second = asked();
    const fromPage = requests.filter((r) => !r.serviceWorker());
    const notCached = [];
    for (const r of fromPage) {
      const response = await r.response();
      if (!response || !response.fromServiceWorker()) notCached.push(r.url());
    }
    const others = second.filter(([p]) => !['/sw.js', '/manifest.webmanifest'].includes(p));
    check(fromPage.length >= 5 && !notCached.length && !others.length,
          `a second visit: the worker answered all ${fromPage.length} of the page's requests from its cache; ` +
          `the server was asked for ${listed(second)} (${bytes(second)} bytes)`,
          `a second visit: not from the cache: ${notCached.join(', ') || 'none'}; the server was asked for ${listed(second)}`);

    // ---- offline: the browser set offline, and the server's folder gone
    // too (the browser's own check for a new worker is not held by the
    // browser's offline setting; it finds nothing then)
    await context.setOffline(true);
    fs.renameSync(site, site + '.away');
    asked();
    requests.length = 0;
    let left = false;
    try {
      await page.goto(base + '/');  // where the installed app starts (start_url)
      how = await started(page);
      left = how === 'started' && await leaveTitle(page);
    } finally {
      fs.renameSync(site + '.away', site);
    }
    // (What the browser asks for itself, the worker's script and the
    // manifest, is not held by the offline setting: it finds nothing.)
    const offline = asked().filter(([p, s]) => !['/sw.js', '/manifest.webmanifest'].includes(p) || s !== 404);
    const pageAsked = requests.filter((r) => !r.serviceWorker());
    const answered = [];
    for (const r of pageAsked) if ((await r.response() || { fromServiceWorker: () => false }).fromServiceWorker()) answered.push(r);
    check(left && !offline.length && pageAsked.length >= 5 && answered.length === pageAsked.length,
          `offline the game starts at the app's start address, the worker answering all ${pageAsked.length} ` +
          "of the page's requests, and ESC leaves the title",
          `offline: ${how}${how === 'started' && !left ? ', and ESC did not leave the title' : ''}; ` +
          `${answered.length} of ${pageAsked.length} requests answered by the worker; the server was asked for ${listed(offline)}`);
    await context.setOffline(false);

    // ---- a damaged progress is still said to be damaged
    await page.evaluate(() => new Promise((done) => {
      Module.FS.writeFile('/save/al0.dat', 'x\r\n');
      Module.FS.syncfs(false, done);
    }));
    log.length = 0;
    await page.reload();
    how = await started(page);
    await page.waitForTimeout(500);
    const damaged = log.filter((l) => /al0\.dat is damaged/.test(l));
    check(how === 'started' && damaged.length === 1, `a damaged progress file is said to be: "${damaged[0]}"`,
          `with a damaged progress file (${how}) the console said: ${log.join(' | ') || 'nothing'}`);

    // ---- a new version on the server: index.html changed, and the worker
    // the build's script writes for the new files
    // (Files of their own in place of the links to the build's.)
    const index = path.join(site, 'index.html');
    const text = fs.readFileSync(index, 'utf8');
    fs.unlinkSync(index);
    fs.writeFileSync(index, text.replace('<title>', '<!-- a new version --><title>'));
    fs.unlinkSync(path.join(site, 'sw.js'));
    writeWorker(site);
    const next = worker();
    asked();
    await page.reload();
    how = await started(page);
    // Until the new worker is in charge (its cache filled, none waiting)
    // and the old cache is gone. The registration can show the old worker
    // still active, with none installing or waiting, for a moment after the
    // new one's install and before it waits, so "in charge" alone does not
    // tell the deletion is due; a cache kept fails after the wait.
    const inCharge = () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!reg && !reg.waiting && !reg.installing && !!reg.active && reg.active.state === 'activated';
    });
    let after;
    for (const end = Date.now() + patience; Date.now() < end; await page.waitForTimeout(200)) {
      const now = await inCharge();
      after = await caches(page);
      if (now && (after['vysadek-' + next.version] || []).length === next.files.length &&
          Object.keys(after).length === 1) break;
    }
    const fetched = asked();
    await page.reload();
    how = await started(page);
    const marked = await page.evaluate(() => document.documentElement.outerHTML.includes('a new version'));
    check(next.version !== first.version && Object.keys(after).join() === 'vysadek-' + next.version && marked &&
          how === 'started',
          `new files make a new version: vysadek-${next.version} took the place of vysadek-${first.version} ` +
          `(deleted), and the next visit plays it (the server was asked for ${listed(fetched)})`,
          `a new version: the caches are ${JSON.stringify(Object.keys(after))}, the page is ` +
          `${marked ? 'the new' : 'the old'} one (${how})`);
  } catch (e) {
    fail(e.message);
  }
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// ---- on a phone and on a desktop
const layout = (page) => page.evaluate(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const help = document.getElementById('help');
  const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
  return {
    width: innerWidth, height: innerHeight,
    help: box('help'), bar: box('bar'), canvas: box('canvas'), full: box('full'),
    cut: help.scrollHeight > help.clientHeight + 1 || help.scrollWidth > help.clientWidth + 1,
    fullShown: shown('full'), turnShown: shown('turn'), turn: box('turn'),
    turnText: document.getElementById('turn-text').textContent,
  };
});

// The help line is all there: nothing hidden in its box, the box within
// the page, beside the button and below the picture.
const helpFits = (l) => !l.cut && l.help.bottom <= l.height + 0.5 && l.help.right <= l.width + 0.5 &&
  l.help.top >= l.bar.top - 0.5 && l.canvas.bottom <= l.bar.top + 0.5 && l.help.left >= l.full.right;

// As a phone's browser (and a desktop's) does, and headless Chromium does
// not, sound waits for a gesture: an audio context starts suspended, and
// only a gesture that lets a page start sound (a tap's end, a click, a key;
// not a touch's beginning) resumes it.
const phonesSound = () => {
  const Real = window.AudioContext || window.webkitAudioContext;
  class Held extends Real {
    constructor(...options) {
      super(...options);
      super.suspend();
    }
    resume() {
      return navigator.userActivation.isActive ? super.resume()
        : Promise.reject(new DOMException('no gesture', 'NotAllowedError'));
    }
  }
  window.AudioContext = window.webkitAudioContext = Held;
};

async function phone(browser) {
  const turnText = { cs: 'Otočte telefon na šířku', en: 'Turn your phone sideways' };
  const phoneOptions = (width, height, locale) => ({ viewport: { width, height }, locale, hasTouch: true,
                                                     isMobile: true, deviceScaleFactor: 2 });
  for (const [language, locale] of [['cs', 'cs-CZ'], ['en', 'en-GB']]) {
    // ---- lying (a phone's 844 x 390)
    let context = await browser.newContext(phoneOptions(844, 390, locale));
    let page = await context.newPage();
    try {
      await page.addInitScript(phonesSound);
      await page.goto(phoneBase + '/index.html');
      const how = await started(page);
      let l = await layout(page);
      check(helpFits(l) && !l.turnShown && l.fullShown && how === 'started',
            `${language}, a phone lying (844 x 390): the help line fits (${Math.round(l.help.height)} px high, ` +
            `beside the button, below a picture of ${Math.round(l.canvas.width)} x ${Math.round(l.canvas.height)}); ` +
            'no request to turn',
            `${language}, a phone lying: ${how}; ${JSON.stringify(l)}`);
      await page.waitForTimeout(1500);  // the title drawn, for the picture
      await page.screenshot({ path: path.join(shots, `phone-landscape-${language}.png`) });

      if (language === 'cs') {
        // ---- the sound waits for a gesture; a tap starts it
        const state = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext
                                                ? Module.SDL2.audioContext.state : 'none');
        await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext, null, { timeout: patience });
        const before = await state();
        const canvas = await page.locator('#canvas').boundingBox();
        await page.touchscreen.tap(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
        const running = await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
                                                   { timeout: patience }).then(() => true, () => false);
        check(before === 'suspended' && running, 'the sound waits for a gesture (held as a phone holds it) and starts at the first tap',
              `the sound was ${before} before the first tap, and is ${await state()} after it`);

        // ---- the full-screen button, tapped
        await page.tap('#full');
        const filled = await page.waitForFunction(() => document.fullscreenElement &&
                                                  document.fullscreenElement.id === 'screen', null,
                                                  { timeout: patience }).then(() => true, () => false);
        check(filled, 'a tap on the full-screen button makes the picture fill the screen',
              `a tap on the full-screen button: the full-screen element is ${await page.evaluate(
                () => document.fullscreenElement && document.fullscreenElement.outerHTML.slice(0, 40))}`);
        await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());

        // ---- a browser that cannot go full screen shows no button
        const bare = await context.newPage();
        await bare.addInitScript(() => {
          for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled'])
            Object.defineProperty(Document.prototype, name, { get: () => false });
        });
        await bare.goto(phoneBase + '/index.html');
        l = await layout(bare);
        check(!l.fullShown && helpFits({ ...l, full: { right: 0 } }),
              'where the browser cannot go full screen, the button is not shown (and the help takes its room)',
              `where the browser cannot go full screen: ${JSON.stringify(l)}`);
        await bare.close();
      }
    } catch (e) {
      fail(`${language}, a phone lying: ${e.message}`);
    }
    await context.close();

    // ---- upright (390 x 844)
    context = await browser.newContext(phoneOptions(390, 844, locale));
    page = await context.newPage();
    try {
      await page.goto(phoneBase + '/index.html');
      const how = await started(page);
      const l = await layout(page);
      const covers = l.turn.left <= 0 && l.turn.top <= 0 && l.turn.right >= l.width && l.turn.bottom >= l.height;
      check(l.turnShown && covers && l.turnText.startsWith(turnText[language]) && helpFits(l) && how === 'started',
            `${language}, a phone upright (390 x 844) is asked to turn: "${l.turnText}" (and the help line ` +
            `behind is not cut either, ${Math.round(l.help.height)} px high)`,
            `${language}, a phone upright: ${how}; ${JSON.stringify(l)}`);
      await page.waitForTimeout(1500);
      await page.screenshot({ path: path.join(shots, `phone-upright-${language}.png`) });
    } catch (e) {
      fail(`${language}, a phone upright: ${e.message}`);
    }
    await context.close();
  }

  // ---- a desktop: no request to turn, whatever the window's shape
  for (const [width, height] of [[1280, 800], [700, 1000]]) {
    const context = await browser.newContext({ viewport: { width, height }, locale: 'cs-CZ' });
    const page = await context.newPage();
    try {
      await page.goto(phoneBase + '/index.html');
      const how = await started(page);
      const l = await layout(page);
      check(!l.turnShown && l.fullShown && helpFits(l) && how === 'started',
            `a desktop window of ${width} x ${height}: no request to turn, the button and the whole help line`,
            `a desktop window of ${width} x ${height}: ${how}; ${JSON.stringify(l)}`);
      if (width === 1280) {
        await page.waitForTimeout(1500);
        await page.screenshot({ path: path.join(shots, 'desktop.png') });
      }
    } catch (e) {
      fail(`a desktop window of ${width} x ${height}: ${e.message}`);
    }
    await context.close();
  }
}

// ---- a site copied halfway: the new worker is there, and the page's
// style is still the old
async function halfCopied(browser) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vysadek-half-'));
  for (const f of fs.readdirSync(built)) if (f !== 'sw.js') fs.symlinkSync(path.join(built, f), path.join(dir, f));
  writeWorker(dir);
  fs.unlinkSync(path.join(dir, 'page.css'));
  fs.writeFileSync(path.join(dir, 'page.css'), fs.readFileSync(path.join(built, 'page.css'), 'utf8') + '/* old */\n');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\//, '') || 'index.html';
    const file = path.join(dir, name);
    if (name.includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const here = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.newContext({ viewport: { width: 1024, height: 820 }, locale: 'cs-CZ' });
  const page = await context.newPage();
  try {
    await page.goto(here + '/index.html');
    const how = await started(page);
    // Until the worker's install has ended, one way or the other.
    let reg;
    for (const end = Date.now() + patience; Date.now() < end; await page.waitForTimeout(200)) {
      reg = await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return r ? { installing: !!r.installing, waiting: !!r.waiting, active: !!r.active } : null;
      });
      if (!reg || !reg.installing) break;
    }
    const kept = Object.keys(await caches(page));
    check(how === 'started' && (!reg || (!reg.waiting && !reg.active)) && !kept.length,
          'a site copied halfway (page.css not yet of the worker\'s version) installs no worker and keeps no cache; ' +
          'the game plays from the server',
          `a site copied halfway: ${how}; the worker ${JSON.stringify(reg)}; the caches ${JSON.stringify(kept)}`);
  } catch (e) {
    fail('a site copied halfway: ' + e.message);
  }
  await context.close();
  server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

(async () => {
  // At once: the installed page's check of a new version waits for
  // Chromium's minute between two looks for a new worker.
  const browser = await launch();
  await Promise.all([installed(), (async () => { await phone(browser); await halfCopied(browser); })()]);
  await browser.close();
  process.exit(failures ? 1 : 0);
})();
