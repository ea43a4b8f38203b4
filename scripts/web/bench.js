// The web edition's figures, in headless Chromium (called by
// scripts/web/bench.sh, which serves the page players get at HOSTED and the
// test page, which takes the runner's options from its address, at TEST):
//
//   node bench.js HOSTED TEST RUNS [FILE...]
//
// prints how long after the navigation the title's first frame is shown in
// the hosted page (each run in a fresh browser context, so nothing comes
// from its cache), then the lines of `vysadek --bench` run in the test page,
// with each FILE beside it fetched into the game's file system (the
// replays).
'use strict';
const { launch, pageUrl, ended } = require('./chromium.js');

const [hosted, test, runs, ...files] = process.argv.slice(2);

(async () => {
  const browser = await launch();
  const firsts = [];
  for (let i = 0; i < Number(runs); i++) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 820 }, locale: 'cs-CZ' });
    const page = await context.newPage();
    await page.goto(hosted + '/index.html');
    await page.waitForFunction(() => window.Module && Module.firstFrameAt !== undefined,
                               null, { timeout: 30000, polling: 20 });
    firsts.push(await page.evaluate(() => Module.firstFrameAt));
    await context.close();
  }
  firsts.sort((a, b) => a - b);
  const median = firsts[Math.floor(firsts.length / 2)];
  console.log(`title's first frame after navigation: median ${(median / 1000).toFixed(2)} s ` +
              `(${firsts.map((t) => (t / 1000).toFixed(2)).join(', ')} s)`);

  const context = await browser.newContext({ locale: 'cs-CZ' });
  const page = await context.newPage();
  const printed = [];
  page.on('console', (m) => printed.push(m.text()));
  await page.goto(pageUrl(test, ['--bench'], files));
  const status = await ended(page);
  const lines = printed.filter((l) => /ms/.test(l));
  const isolated = await page.evaluate(() => self.crossOriginIsolated);
  if (!isolated) console.log('(the test page is not cross-origin isolated: its clock is the coarse one)');
  for (const l of lines) console.log('bench: ' + l);
  await browser.close();
  process.exit(status === 0 ? 0 : 1);
})();
