// Where the time before the title's first frame goes in the page players
// get, by the browser's own timings (called by scripts/web/first-frame.sh,
// which serves each SITE given):
//
//   node first-frame.js RUNS SITE...
//
// Each visit is made in a fresh browser context (nothing from a cache),
// the sites taking turns, so a busy machine weighs on each alike. For
// each site it prints the median over RUNS visits, in milliseconds after
// the navigation, of: the page's own files received (navigation and
// resource timing), the program's and the data's transfer, the
// WebAssembly compile and instantiation (timed around the browser's
// WebAssembly calls), the data unpacked into the file system and every run
// dependency met (Emscripten's monitorRunDependencies), main() called
// (onRuntimeInitialized), main's first pass over, the first animation
// frame, and the title's first frame shown (Module.firstFrameAt).
'use strict';
const { launch } = require('./chromium.js');

const [runs, ...sites] = process.argv.slice(2);

// Runs in the page before any of its scripts: wraps what the timings need
// without changing what the page does.
function probe() {
  const t = (window.__probe = {});
  const now = () => performance.now();
  for (const name of ['instantiateStreaming', 'instantiate', 'compileStreaming', 'compile']) {
    const f = WebAssembly[name];
    if (!f) continue;
    WebAssembly[name] = function (...a) {
      t[name + ' called'] = t[name + ' called'] || now();
      return f.apply(this, a).then((r) => {
        t[name + ' done'] = t[name + ' done'] || now();
        return r;
      });
    };
  }
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (cb) {
    if (t['first animation frame asked'] === undefined) {
      t['first animation frame asked'] = now();
      return raf.call(window, (ts) => {
        t['first animation frame'] = now();
        return cb(ts);
      });
    }
    return raf.call(window, cb);
  };
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      module = m;
      t['page script ran'] = now();
      const init = m.onRuntimeInitialized;
      m.onRuntimeInitialized = function () {
        t['main called'] = now();
        if (init) init.apply(this, arguments);
        // main's first pass ends where the browser takes over (the loop).
        setTimeout(() => { t['main returned'] = t['main returned'] || now(); }, 0);
        Promise.resolve().then(() => { t['main returned'] = now(); });
      };
      m.monitorRunDependencies = (left) => {
        if (left === 0) t['run dependencies met'] = now();
      };
      const pre = m.preRun || [];
      m.preRun = pre;
    },
  });
}

(async () => {
  const browser = await launch();
  const rows = sites.map(() => []);
  for (let i = 0; i < Number(runs); i++) {
    for (let s = 0; s < sites.length; s++) {
      const context = await browser.newContext({ viewport: { width: 1024, height: 820 }, locale: 'cs-CZ' });
      await context.addInitScript(probe);
      const page = await context.newPage();
      await page.goto(sites[s] + '/index.html');
      await page.waitForFunction(() => window.Module && Module.firstFrameAt !== undefined,
                                 null, { timeout: 30000, polling: 20 });
      const r = await page.evaluate(() => {
        const out = Object.assign({}, window.__probe);
        const nav = performance.getEntriesByType('navigation')[0];
        out['page received'] = nav.responseEnd;
        out['page parsed'] = nav.domContentLoadedEventEnd;
        for (const e of performance.getEntriesByType('resource')) {
          const f = e.name.replace(/^.*\//, '');
          out[f + ' asked'] = e.startTime;
          out[f + ' received'] = e.responseEnd;
        }
        for (const m of performance.getEntriesByType('mark')) out['mark ' + m.name] = m.startTime;
        out['title\'s first frame'] = Module.firstFrameAt;
        return out;
      });
      rows[s].push(r);
      await context.close();
    }
  }
  await browser.close();
  const median = (v) => { v.sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
  const keys = [];
  for (const list of rows) for (const r of list) for (const k of Object.keys(r)) if (!keys.includes(k)) keys.push(k);
  const med = rows.map((list) => Object.fromEntries(keys.map((k) => {
    const v = list.map((r) => r[k]).filter((x) => x !== undefined);
    return [k, v.length ? median(v) : undefined];
  })));
  keys.sort((a, b) => (med[0][a] ?? med[1]?.[a] ?? 0) - (med[0][b] ?? med[1]?.[b] ?? 0));
  console.log(`medians of ${runs} visits each, ms after the navigation`);
  console.log('%s', ''.padEnd(40) + sites.map((_, i) => ('site ' + (i + 1)).padStart(10)).join(''));
  for (const k of keys)
    console.log('%s', k.padEnd(40) + med.map((m) => (m[k] === undefined ? '-' : m[k].toFixed(0)).padStart(10)).join(''));
  for (let s = 0; s < sites.length; s++)
    console.log(`site ${s + 1} (${sites[s]}): title's first frame ` +
                rows[s].map((r) => r['title\'s first frame'].toFixed(0)).join(', ') + ' ms');
})();
