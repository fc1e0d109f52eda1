// The page's side of the game: the program's arguments from the address, the preferences
// store on the browser's persistent storage, full screen and landscape on the first tap, and
// what the page shows while loading and after the game ends.
//
// Arguments: ?args=play+--scene+level4+--device+touch (split on spaces), or one `arg` per
// argument (?arg=play&arg=--scene&arg=level4). Without either: `play` from the main menu,
// with the touch controls on a touch screen.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  // The store's folder (PreferencesStore::defaultPath under the page's HOME).
  var storeDir = '/home/web_user/.local/share/streetfall';

  function argumentsFromAddress() {
    var params = new URLSearchParams(location.search);
    var each = params.getAll('arg');
    if (each.length) return each;
    var line = (params.get('args') || '').trim();
    if (line) return line.split(/\s+/);
    var touch = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
    return touch ? ['play', '--device', 'touch'] : ['play'];
  }

  // An address is anyone's to write: the files it may have the program write (a recording,
  // a screenshot, another store) stay in /tmp, the page's scratch folder, so a link cannot
  // overwrite the saved progress.
  var writes = {'--record': true, '--screenshot': true, '--prefs': true};
  function refusedArgument(args) {
    for (var i = 0; i < args.length; i++) {
      var name = args[i], value = null;
      var eq = name.indexOf('=');
      if (eq > 0) { value = name.slice(eq + 1); name = name.slice(0, eq); }
      else if (writes[name]) value = args[i + 1] || '';
      if (writes[name] && !/^\/tmp\/[^/]+$/.test(value))
        return name + ' ' + value;
    }
    return null;
  }

  function show(text) {
    status.textContent = text;
    status.className = text ? '' : 'gone';
  }

  // The store's folder lives in IndexedDB: read back before the program starts, written
  // after each frame that changed the store and when the page is hidden. One copy runs at a
  // time; a request during it runs once it is done.
  var syncing = false, again = false;
  var page = window.streetfall = {trace: [], traceLines: 0, storeSaves: 0, frames: 0, ended: null};
  function syncStore() {
    if (!page.storeMounted) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('streetfall: the saved progress could not be stored', err);
      else page.storeSaves++;
      if (again) { again = false; syncStore(); }
    });
  }
  function mountStore() {
    var FS = Module.FS;
    FS.mkdirTree(storeDir);
    try {
      FS.mount(IDBFS, {}, storeDir);
    } catch (e) {
      console.warn('streetfall: no persistent storage; progress lasts this visit only', e);
      return;
    }
    Module.addRunDependency('store');
    FS.syncfs(true, function (err) {
      if (err) console.warn('streetfall: the saved progress could not be read', err);
      page.storeMounted = true;
      Module.removeRunDependency('store');
    });
  }
  window.addEventListener('pagehide', syncStore);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') syncStore();
  });

  // A phone game fills the screen, sideways: asked for on the first tap (browsers grant
  // full screen only in answer to one), and the orientation lock only in full screen.
  function firstTap(e) {
    if (e.pointerType === 'mouse') return;
    window.removeEventListener('pointerup', firstTap, true);
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    Promise.resolve(request.call(root, {navigationUI: 'hide'})).then(function () {
      if (screen.orientation && screen.orientation.lock)
        return screen.orientation.lock('landscape');
    }).catch(function () {});
  }
  window.addEventListener('pointerup', firstTap, true);

  var args = argumentsFromAddress();
  var refused = refusedArgument(args);
  if (refused) {
    page.ended = 2;
    show('This address asks to write ' + refused + ': only a file in /tmp may be written.');
    return;
  }

  var keep = 5000;  // trace lines kept for the page's own checks
  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountStore],
    print: function (line) {
      page.traceLines++;
      page.trace.push(line);
      if (page.trace.length > keep) page.trace.splice(0, page.trace.length - keep);
      console.log(line);
    },
    printErr: function (line) { console.warn(line); },
    setStatus: function (text) {
      if (page.ended === null) show(text ? text.replace(/\(.*\)/, '').trim() || text : '');
    },
    onRuntimeInitialized: function () { show(''); },
    syncStore: syncStore,
    // After each refresh that showed a game frame: the count, and when the first came.
    frameShown: function (count) {
      page.frames = count;
      if (page.firstFrameMs === undefined) page.firstFrameMs = performance.now();
    },
    gameEnded: function (code) {
      page.ended = code;
      syncStore();
      show(code === 0 ? 'Thanks for playing. Reload the page to play again.'
                      : 'The game stopped (status ' + code + '). Reload the page to try again.');
    },
    onAbort: function (what) {
      page.ended = -1;
      show('The game stopped: ' + what);
    },
  };
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    show('The graphics were lost. Reload the page to go on.');
  });

  // The program itself, once its arguments are known to be fine.
  var program = document.createElement('script');
  program.src = 'streetfall.js';
  program.async = true;
  document.body.appendChild(program);
})();
