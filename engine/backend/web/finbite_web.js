// The browser side of the web backend: the page's calls the C++ code makes (emscripten JS library).
// Every function here is declared in WebJs.h.

mergeInto(LibraryManager.library, {
  // --- Input ---------------------------------------------------------------------------------------
  finbite_input_init: function (canvas) {
    const el = document.querySelector(UTF8ToString(canvas));
    if (el) el.addEventListener('contextmenu', (e) => e.preventDefault());
    Module.finbiteBackPresses = 0;
    if (Module.finbiteBackHooked) return;
    Module.finbiteBackHooked = true;
    // One history entry of the page's own: the back gesture steps off it and is counted as a Back key.
    history.pushState({finbite: true}, '');
    window.addEventListener('popstate', () => {
      Module.finbiteBackPresses++;
      history.pushState({finbite: true}, '');
    });
  },
  finbite_input_back_presses: function () {
    const n = Module.finbiteBackPresses | 0;
    Module.finbiteBackPresses = 0;
    Module.finbiteBackKeys = (Module.finbiteBackKeys | 0) + n;  // handed to the game so far
    return n;
  },
  finbite_canvas_left: function (canvas) {
    const el = document.querySelector(UTF8ToString(canvas));
    return el ? el.getBoundingClientRect().left : 0;
  },
  finbite_canvas_top: function (canvas) {
    const el = document.querySelector(UTF8ToString(canvas));
    return el ? el.getBoundingClientRect().top : 0;
  },

  // --- Services ------------------------------------------------------------------------------------
  finbite_message: function (title, text) {
    const box = document.createElement('div');
    box.className = 'finbite-message';
    const h = document.createElement('h2');
    h.textContent = UTF8ToString(title);
    const p = document.createElement('p');
    p.textContent = UTF8ToString(text);
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.addEventListener('click', () => box.remove());
    box.append(h, p, ok);
    document.body.appendChild(box);
  },
  finbite_open_url: function (url) {
    try {
      window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
      return 1;
    } catch (e) {
      return 0;
    }
  },
  finbite_vibrate: function (durations, count) {
    if (!navigator.vibrate) return;
    const steps = [];
    for (let i = 0; i < count; ++i) steps.push(HEAP32[(durations >> 2) + i]);
    try { navigator.vibrate(steps); } catch (e) {}
  },
  finbite_vibrate_stop: function () {
    if (navigator.vibrate) try { navigator.vibrate(0); } catch (e) {}
  },
  finbite_online: function () {
    return navigator.onLine === false ? 0 : 1;
  },
  finbite_language: function (out, size) {
    const lang = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    stringToUTF8(lang, out, size);
  },

  // --- The saved store -----------------------------------------------------------------------------
  finbite_store_mount__deps: ['$FS', '$IDBFS'],
  finbite_store_mount: function (folder) {
    const path = UTF8ToString(folder);
    const s = Module.finbiteStore = {ready: false, busy: false, again: false, syncs: 0, warned: false};
    try {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      console.error('finbite: cannot keep the saved progress in the browser: ' + e);
      s.ready = true;
      return;
    }
    // Ask the browser to keep the storage when space runs short, where pages may ask.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    FS.syncfs(true, (err) => {
      if (err) console.error('finbite: no saved progress could be read from the browser: ' + err);
      s.ready = true;
    });
  },
  finbite_store_ready: function () {
    return Module.finbiteStore && Module.finbiteStore.ready ? 1 : 0;
  },
  finbite_store_syncs: function () {
    return Module.finbiteStore ? Module.finbiteStore.syncs : 0;
  },
  finbite_store_sync__deps: ['$FS'],
  finbite_store_sync: function () {
    const s = Module.finbiteStore;
    if (!s || !s.ready) return;
    if (s.busy) {
      s.again = true;
      return;
    }
    const run = () => {
      s.busy = true;
      s.again = false;
      FS.syncfs(false, (err) => {
        s.busy = false;
        if (err) {
          if (!s.warned) console.warn('finbite: the browser would not keep the saved progress: ' + err);
          s.warned = true;
        } else {
          s.syncs++;
        }
        if (s.again) run();
      });
    };
    run();
  },

  // --- Sound ---------------------------------------------------------------------------------------
  finbite_audio_init__deps: ['$FS'],
  finbite_audio_init: function () {
    if (Module.finbiteAudio) return;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    const a = {ctx: Ctx ? new Ctx() : null, buffers: new Map(), voices: new Map(), next: 0};
    Module.finbiteAudio = a;
    // Clips by file: decoded once and kept; callers wait on the same decode.
    a.withBuffer = (path, ready) => {
      if (!a.ctx) return;
      let b = a.buffers.get(path);
      if (b instanceof AudioBuffer) { ready(b); return; }
      if (b === 'failed') return;
      if (Array.isArray(b)) { b.push(ready); return; }
      b = [ready];
      a.buffers.set(path, b);
      let bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        console.warn('finbite: no sound file ' + path);
        a.buffers.set(path, 'failed');
        return;
      }
      const decoded = (buffer) => {
        const waiting = a.buffers.get(path);
        a.buffers.set(path, buffer);
        if (Array.isArray(waiting)) for (const f of waiting) f(buffer);
      };
      const failed = (err) => {
        console.warn('finbite: the browser cannot decode ' + path + ': ' + err);
        a.buffers.set(path, 'failed');
      };
      a.ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)).then(decoded, (err) => {
        // A browser without Vorbis: the same clip as WAV, from beside the page.
        if (!/\.ogg$/.test(path)) { failed(err); return; }
        const wav = 'audio-wav/' + path.replace(/^.*\//, '').replace(/\.ogg$/, '.wav');
        fetch(wav).then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(r.status)))
          .then((data) => a.ctx.decodeAudioData(data)).then(decoded, failed);
      });
    };
    // Browsers keep a page silent until the player touches it.
    const wake = () => {
      if (a.ctx && a.ctx.state === 'suspended' && !document.hidden) a.ctx.resume().catch(() => {});
    };
    for (const type of ['pointerdown', 'touchend', 'keydown', 'mousedown'])
      window.addEventListener(type, wake, {capture: true, passive: true});
  },
  finbite_audio_start: function (file, offset, loop, rate, volume) {
    const a = Module.finbiteAudio;
    const id = ++a.next;
    if (!a.ctx) return id;
    const path = UTF8ToString(file);
    const voice = {offset: offset, loop: !!loop, rate: rate, volume: volume, asked: a.ctx.currentTime, node: null,
                   gain: null, gone: false};
    a.voices.set(id, voice);
    a.withBuffer(path, (buffer) => {
      if (voice.gone) return;
      const gain = a.ctx.createGain();
      gain.gain.value = voice.volume;
      gain.connect(a.ctx.destination);
      const node = a.ctx.createBufferSource();
      node.buffer = buffer;
      node.loop = voice.loop;
      node.playbackRate.value = voice.rate;
      node.connect(gain);
      // Decoding took a while: as far in as the model has come since.
      let at = voice.offset + (a.ctx.currentTime - voice.asked) * voice.rate;
      if (voice.loop) at = buffer.duration > 0 ? at % buffer.duration : 0;
      if (!voice.loop && at >= buffer.duration) {
        a.voices.delete(id);
        return;
      }
      node.onended = () => { if (voice.node === node) a.voices.delete(id); };
      node.start(0, Math.max(0, at));
      voice.node = node;
      voice.gain = gain;
    });
    return id;
  },
  finbite_audio_set: function (id, what, value) {
    const a = Module.finbiteAudio;
    const v = a && a.voices.get(id);
    if (!v) return;
    if (what === 0) { v.volume = value; if (v.gain) v.gain.gain.value = value; }
    if (what === 1) { v.rate = value; if (v.node) v.node.playbackRate.value = value; }
  },
  finbite_audio_stop: function (id) {
    const a = Module.finbiteAudio;
    const v = a && a.voices.get(id);
    if (!v) return;
    v.gone = true;
    if (v.node) {
      try { v.node.stop(); } catch (e) {}
      v.node.disconnect();
      v.gain.disconnect();
    }
    a.voices.delete(id);
  },
  finbite_audio_suspend: function () {
    const a = Module.finbiteAudio;
    if (a && a.ctx) a.ctx.suspend().catch(() => {});
  },
  finbite_audio_resume: function () {
    const a = Module.finbiteAudio;
    if (a && a.ctx && a.ctx.state === 'suspended') a.ctx.resume().catch(() => {});
  },

  // --- The frame -----------------------------------------------------------------------------------
  finbite_app_init: function () {
    Module.finbiteFrames = [];
    // The page going away (a closed tab, a reload): what was written reaches the browser's storage.
    window.addEventListener('pagehide', () => Module._finbite_web_flush());
  },
  finbite_present: function (canvas, pixels, width, height) {
    let g = Module.finbiteContext;
    if (!g) {
      const el = document.querySelector(UTF8ToString(canvas));
      if (!el) return;
      g = Module.finbiteContext = el.getContext('2d', {alpha: false});
    }
    const c = g.canvas;
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
    }
    g.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height), 0, 0);
  },
  finbite_frame_record: function (frame, step, draw, present, width, height, kept) {
    const f = Module.finbiteFrames;
    f.push({frame: frame, step: step, draw: draw, present: present, width: width, height: height});
    if (f.length > kept) f.shift();
  },

  // --- The page ------------------------------------------------------------------------------------
  finbite_query: function (out, size) {
    const q = new URLSearchParams(window.location.search);
    const parts = [];
    // (No destructuring here: the toolchain's optimiser garbles it.)
    q.forEach((v, k) => parts.push(encodeURIComponent(k) + '=' + encodeURIComponent(v === '' ? '1' : v)));
    stringToUTF8(parts.join('&'), out, size);
  },
  finbite_page_started: function (scene) {
    const el = document.getElementById('status');
    if (el) el.remove();
    Module.finbiteStarted = UTF8ToString(scene);
  },
  finbite_page_error: function (text) {
    const el = document.getElementById('status') || document.body.appendChild(document.createElement('div'));
    el.id = 'status';
    el.className = 'error';
    el.textContent = 'Finbite: ' + UTF8ToString(text);
  },
  finbite_measure_done: function (json) {
    Module.finbiteMeasure = JSON.parse(UTF8ToString(json));
    const el = document.getElementById('status');
    if (el) el.remove();
    console.log('finbite: frame cost ' + UTF8ToString(json));
  },
  finbite_page_hooks: function () {
    Module.finbiteDrive = (line) => UTF8ToString(Module.ccall('finbite_web_drive', 'number', ['string'], [line]));
    Module.finbiteStoreSyncs = () => (Module.finbiteStore ? Module.finbiteStore.syncs : 0);
  },
});
