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
