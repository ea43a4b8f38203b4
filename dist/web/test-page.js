  // ---- The test page's own part. The build puts it into page.js for the
  // test page only (build-web/web-test/, which is never hosted); the page
  // players get has none of it.
  //
  // The runner's options come from the address, one `arg` each, and files
  // beside the page are fetched into the game's file system at the same
  // path, one `fetch` each (the input scripts of a replay run):
  //   index.html?fetch=replays/level1.txt&arg=--headless&arg=--level&arg=1
  //     &arg=--input&arg=/replays/level1.txt&arg=--trace&arg=/trace.jsonl
  // The test reads what the run wrote through Module.FS. A headless run
  // (the replays) keeps its files where its options say; a window run gets
  // the page's own options besides.
  //
  // It keeps no copy of itself for offline play (no service worker): every
  // run loads the files as built.
  offline = false;
  {
    const params = new URLSearchParams(location.search);
    args.push(...params.getAll('arg'));
    headless = args.includes('--headless');
    // `held` in the address holds the game's loop for a test that sends
    // the browser's own input (touches through the DevTools protocol)
    // between two ticks: the page's clock (performance.now, which the
    // game's SDL_GetTicks reads) stands still, and the animation frames
    // the game asks for wait, until the test calls testStep(ms). That moves
    // the clock on by ms and runs the waiting frames at once; each runs the
    // ticks then due (a tick every 20 ms), each tick taking the input that
    // arrived before it, as in a frame of the browser's. So which tick an
    // input reaches depends on the test alone, not on the machine's speed.
    // testStep returns how many frames ran; testFramesWaiting() says how
    // many wait (none before the game's loop has started).
    if (params.has('held')) {
      let clock = performance.now();
      let frames = [];
      performance.now = () => clock;
      window.requestAnimationFrame = (f) => frames.push(f);
      window.testStep = (ms) => {
        clock += ms;
        const due = frames;
        frames = [];
        for (const f of due) f(clock);
        return due.length;
      };
      window.testFramesWaiting = () => frames.length;
    }
    for (const path of params.getAll('fetch')) {
      // Only a file below the page's folder, by a plain relative path.
      if (!/^[\w-]+(\.[\w-]+)*(\/[\w-]+(\.[\w-]+)*)*$/.test(path)) {
        say('The test page fetches files beside it only, not ' + path);
        return;
      }
      Module.preRun.push(() => {
        const dep = 'fetch ' + path;
        Module.addRunDependency(dep);
        fetch(path).then((r) => {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        }).then((buf) => {
          let dir = '';
          for (const part of path.split('/').slice(0, -1)) {
            dir += '/' + part;
            try { Module.FS.mkdir(dir); } catch (e) { /* there already */ }
          }
          Module.FS.writeFile('/' + path, new Uint8Array(buf));
          Module.removeRunDependency(dep);
        }).catch((e) => say('The file ' + path + ' cannot be fetched: ' + e.message));
      });
    }
  }
