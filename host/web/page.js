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
  // the rest of the pack comes (the game takes no touch until it is in).
  M.mmFirstFrame = () => {
    M.mmFirstFrameShown = true;
    if (M.mmRestReady) {
      loading.style.display = 'none';
      return;
    }
    loading.className = 'strip';
  };
  M.mmRestReady = false;
  function loadRest() {
    const s = document.createElement('script');
    s.src = 'pack-rest.js';
    s.onerror = () => { message.textContent = 'The game\'s pictures could not be loaded.'; };
    document.body.appendChild(s);
    const check = () => {
      if (M.FS && M.FS.analyzePath('/packages/rest').exists) {
        M.mmRestReady = true;
        loading.style.display = 'none';
        return;
      }
      setTimeout(check, 50);
    };
    check();
  }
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
    loadRest();
  }];
  return M;
})();
