// The page around the game: a canvas that keeps 3:4 and letterboxes in any
// window, the loading bar until the first frame, the browser's back button
// and the page being hidden or shown, handed to the program.
var Module = (function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const message = document.getElementById('message');
  // The levels' packages in the board's order.
  const LEVELS = ['knee', 'arm', 'brain', 'teeth'];
  const M = {
    canvas: canvas,
    mmTestMode: params.has('test'),
    mmMuted: params.has('mute'),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };

  // The largest 3:4 box the window holds, centred; the drawing buffer at
  // the screen's own pixels (at most two per CSS pixel).
  function layout() {
    const W = window.innerWidth, H = window.innerHeight;
    let w = W, h = Math.floor(W * 4 / 3);
    if (h > H) { h = H; w = Math.floor(H * 3 / 4); }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((W - w) / 2) + 'px';
    canvas.style.top = Math.floor((H - h) / 2) + 'px';
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    const bw = Math.max(1, Math.round(w * ratio)), bh = Math.max(1, Math.round(h * ratio));
    if (canvas.width !== bw || canvas.height !== bh) {
      canvas.width = bw;
      canvas.height = bh;
      if (M.calledRun && M._mm_web_resize) M._mm_web_resize(bw, bh);
    }
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  layout();

  // Loading: the packages' bytes as they come.
  M.setStatus = (text) => {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m && Number(m[2]) > 0) bar.style.width = Math.min(100, 100 * Number(m[1]) / Number(m[2])) + '%';
  };
  M.mmProgress = (done, total) => {
    if (total > 0) bar.style.width = Math.min(100, 100 * done / total) + '%';
  };
  // After the first frame the bar stays as a thin strip at the bottom while
  // the board's package comes (the game takes no touch until it is in).
  M.mmFirstFrame = () => {
    M.mmFirstFrameShown = true;
    showLoading();
  };

  // The packages after the start one: the board's, the shared pieces, then
  // each level's in the board's order, one at a time. A level the child
  // chose waits for its package (the program asks with mmNeed) and that one
  // comes next, before any other. A request that fails, or brings no byte
  // for a while, is made again a little later, for as long as it takes.
  // "?fetch=demand": the levels' packages come only when a level asks
  // (the test's runs); "?failfirst=NAME,...": the first request for each of
  // those packages fails, "?stallfirst=NAME,..." goes to a server that stops
  // sending, "?stallms=N" gives up on a request after N ms without a byte
  // (the tests of the retry).
  const STALL_MS = Number(params.get('stallms')) || 15000;
  const pk = M.mmPackages = {
    queue: [], busy: null, need: '', requests: [], failures: {}, progress: {},
    buffers: {}, missing: [],
    failFirst: new Set((params.get('failfirst') || '').split(',').filter(Boolean)),
    stallFirst: new Set((params.get('stallfirst') || '').split(',').filter(Boolean)),
  };
  M.mmPackageIn = (name) => !!(M.FS && M.FS.analyzePath('/packages/' + name).exists);
  M.getPreloadedPackage = (file) => {
    const b = pk.buffers[file];
    delete pk.buffers[file];
    return b || null;
  };
  // The bar: big while a level waits for its package, a strip while the
  // board's comes, gone otherwise.
  function showLoading() {
    if (!M.mmFirstFrameShown) return;
    const on = pk.need || (!M.mmPackageIn('board') && 'board');
    if (!on) {
      loading.style.display = 'none';
      return;
    }
    loading.style.display = '';
    loading.className = pk.need ? '' : 'strip';
    const p = pk.progress[on];
    bar.style.width = (p && p[1] > 0 ? Math.min(100, 100 * p[0] / p[1]) : 0) + '%';
  }
  M.mmNeed = (name) => {
    if (name === pk.need) return;
    pk.need = name;
    if (name && pk.busy && pk.busy.name !== name) pk.busy.abort('another package is needed');
    showLoading();
    pump();
  };
  function pump() {
    if (pk.busy) return;
    const next = [pk.need].concat(pk.queue).find((n) => n && !M.mmPackageIn(n) && !pk.busy);
    if (next) load(next);
  }
  function later(name, why) {
    pk.failures[name] = (pk.failures[name] || 0) + 1;
    console.warn('merrymend: the package ' + name + ' did not come (' + why + '); asking again');
    setTimeout(pump, Math.min(4000, 250 * Math.pow(2, pk.failures[name] - 1)));
  }
  async function load(name) {
    const ctl = new AbortController();
    let stall = null, stop = '';
    const job = pk.busy = {name: name, abort: (why) => { stop = why; ctl.abort(); }};
    const url = pk.failFirst.delete(name) ? 'pack-' + name + '.missing'
      : 'pack-' + name + '.data' + (pk.stallFirst.delete(name) ? '?stall' : '');
    pk.requests.push(url);
    const watch = () => {
      clearTimeout(stall);
      stall = setTimeout(() => job.abort('no bytes for ' + STALL_MS / 1000 + ' s'), STALL_MS);
    };
    try {
      watch();
      const r = await fetch(url, {signal: ctl.signal, cache: 'no-store'});
      if (!r.ok) throw new Error('HTTP ' + r.status);
      const total = Number(r.headers.get('Content-Length')) || 0;
      const reader = r.body.getReader();
      const parts = [];
      let got = 0;
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        parts.push(value);
        got += value.length;
        pk.progress[name] = [got, total];
        watch();
        showLoading();
      }
      const data = new Uint8Array(got);
      let at = 0;
      for (const part of parts) { data.set(part, at); at += part.length; }
      pk.buffers['pack-' + name + '.data'] = data.buffer;
      await new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = 'pack-' + name + '.js';
        s.onload = resolve;
        s.onerror = () => reject(new Error('its script did not load'));
        document.body.appendChild(s);
      });
      await new Promise((resolve) => {
        const check = () => (M.mmPackageIn(name) ? resolve() : setTimeout(check, 20));
        check();
      });
      clearTimeout(stall);
      pk.busy = null;
      if (pk.need === name) pk.need = '';
      showLoading();
      pump();
    } catch (e) {
      clearTimeout(stall);
      delete pk.buffers['pack-' + name + '.data'];
      pk.busy = null;
      if (stop === 'another package is needed') {
        pump();
      } else {
        later(name, stop || e.message);
      }
    }
  }
  // Files the game asked for that a package holds but that were not in yet
  // (the test reads them: a level must never ask before its package came).
  M.preRun = [() => {
    const open = M.FS.open;
    M.FS.open = function (path) {
      try {
        return open.apply(this, arguments);
      } catch (e) {
        if (typeof path === 'string' && path.startsWith('/assets/')) pk.missing.push(path.substring(8));
        throw e;
      }
    };
  }];

  M.mmNoWebGl = () => {
    loading.style.display = 'none';
    message.textContent = 'This browser cannot show the game (no WebGL).';
  };

  // The browser's back button is the game's back key: the page keeps one
  // entry of its own in the history to catch it.
  if (!M.mmTestMode) {
    history.pushState({merrymend: true}, '');
    window.addEventListener('popstate', () => {
      if (M.calledRun) M._mm_web_back();
      history.pushState({merrymend: true}, '');
    });
  }
  document.addEventListener('visibilitychange', () => {
    if (M.calledRun) M._mm_web_visibility(document.hidden ? 1 : 0);
  });
  M.postRun = [() => {
    M._mm_web_resize(canvas.width, canvas.height);
    canvas.focus();
    pk.queue = ['board', 'shared'];
    if (params.get('fetch') !== 'demand') pk.queue = pk.queue.concat(LEVELS);
    pump();
  }];
  return M;
})();
