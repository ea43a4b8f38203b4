// Debian's Chromium, headless, with WebGL on its software renderer (no
// graphics card here), as the web tests and the benchmark start it.
'use strict';
const path = require('path');
const { chromium } = require(path.join(process.env.VYSADEK_NODE_MODULES, 'playwright-core'));

const how = (more) => ({
  executablePath: process.env.VYSADEK_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--use-angle=swiftshader', '--enable-unsafe-swiftshader', ...more],
});
// `more`: further switches of Chromium's own.
exports.launch = (more = []) => chromium.launch(how(more));
// A browser with a profile of its own in the folder `dir` (not a private
// one as launch()'s contexts are: a page is offered to be installed only
// there), as one context with the given options.
exports.launchProfile = (dir, options, more = []) =>
  chromium.launchPersistentContext(dir, { ...how(more), ...options });

// The test page's address (build-web/web-test/, never hosted) with the
// runner's options (?arg=...) and the files it fetches beside itself into
// the game's file system (?fetch=...). The page players get reads nothing
// from its address.
exports.pageUrl = (base, args, fetches = []) => {
  const q = new URLSearchParams();
  for (const f of fetches) q.append('fetch', f);
  for (const a of args) q.append('arg', a);
  return base + '/index.html?' + q.toString();
};

// Waits for the game to end (Module.exitStatus), however long the run takes.
exports.ended = async (page) => {
  await page.waitForFunction(() => window.Module && Module.exitStatus !== undefined,
                             null, { timeout: 0, polling: 200 });
  return page.evaluate(() => Module.exitStatus);
};
