// The script side of the page's glue (joined to tangram.js): saved data on IndexedDB shared by every tab, a
// hidden page that rests, the back button as the game's back key, links in new tabs, leaving the page on a
// confirmed quit, waking an idle page.

// The game's exports exist as names from the first line of the script, but may be called only once its
// program runs (Module.tangramRunning, set when main opens the saved data): an event that comes while the
// WebAssembly is still on its way is not the game's yet.

// An idle page asks for no animation frames. Whatever SDL listens to wakes it first: these listeners catch
// the events on their way down (capture phase on the window), before SDL's own handlers queue them, so
// the page's next animation frame takes them.
(function () {
  var events = ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mouseup', 'mousemove',
                'wheel', 'mouseenter', 'mouseleave', 'keydown', 'keyup', 'keypress', 'resize', 'focus', 'blur',
                'visibilitychange', 'fullscreenchange', 'orientationchange'];
  function wake() { if (Module.tangramRunning) Module._tangramWake(); }
  events.forEach(function (type) { window.addEventListener(type, wake, {capture: true, passive: true}); });
})();

// Saved data: one IndexedDB store that every tab of the page shares, a record per key of the game's
// preferences ({v: the integer or text, raise: true for progress, which only ever goes up}). The game's
// SQLite file in /data is this tab's working copy in memory, filled from the store at the start. What the
// game changes is put into the store in the task that changed it, one transaction for the task's changes;
// the other tabs hear of it on a BroadcastChannel and read those keys back, and every tab reads the whole
// store again when it is shown. The later write of a key wins; progress is raised, never lowered.
(function () {
  var NAME = 'tangram-saved-data';
  var KEYS = 'prefs';
  var META = 'meta';
  // The page of earlier builds copied its whole /data folder to IndexedDB (emscripten's IDBFS): that
  // database is read once, to carry its progress over, and left as it was.
  var OLD_NAME = '/data';
  var OLD_STORE = 'FILE_DATA';
  var OLD_FILE = '/data/prefs.sqlite';
  var LEGACY_FILE = '/legacy/prefs.sqlite';
  var db = null;
  var channel = null;
  var batch = null;   // this task's changes, key -> {v: value, raise: bool} | {gone: true}
  var failed = {};    // changes of a transaction that failed, written again with the next ones
  var writing = 0;    // transactions not complete yet
  var failing = false;
  var unavailable = false;  // IndexedDB did not open: nothing of this visit is kept
  var heardEarly = null;  // keys other tabs stored while this one was still reading the store

  function log(text) { console.log('web: ' + text); }
  function logError(text) { console.error('error: web: ' + text); }

  // Hands records to the game: it reads them from here (Module.tangramStorageInbox) when called.
  function deliver(value, entry) {
    Module.tangramStorageInbox = JSON.stringify(value);
    entry();
    Module.tangramStorageInbox = '';
  }

  // The records of the store as the game reads them: [key, value, raise] or [key] for a key that is gone.
  function record(key, value) {
    if (value === undefined) return [key];
    return [key, value && typeof value === 'object' ? value.v : value, !!(value && value.raise)];
  }

  function readOldFile(done) {
    var finished = false;
    function finish(bytes) {
      if (finished) return;
      finished = true;
      done(bytes);
    }
    var request;
    try {
      request = indexedDB.open(OLD_NAME);
    } catch (e) {
      finish(null);
      return;
    }
    // No such database: create none.
    request.onupgradeneeded = function () { request.transaction.abort(); };
    request.onerror = function (e) {
      e.preventDefault();
      finish(null);
    };
    request.onsuccess = function () {
      var old = request.result;
      if (!old.objectStoreNames.contains(OLD_STORE)) {
        old.close();
        finish(null);
        return;
      }
      var get = old.transaction(OLD_STORE, 'readonly').objectStore(OLD_STORE).get(OLD_FILE);
      get.onsuccess = function () {
        old.close();
        var entry = get.result;
        finish(entry && entry.contents ? new Uint8Array(entry.contents) : null);
      };
      get.onerror = function (e) {
        e.preventDefault();
        old.close();
        logError('the saved data of the earlier page could not be read (' + get.error + ')');
        finish(null);
      };
    };
  }

  // Heard from the start, so that a write another tab makes while this one reads the store is not missed.
  function listen() {
    channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(NAME) : null;
    if (!channel) return;
    heardEarly = [];
    channel.onmessage = function (e) {
      if (!e.data || !Array.isArray(e.data.keys)) return;
      if (heardEarly) heardEarly = heardEarly.concat(e.data.keys);
      else readKeys(e.data.keys);
    };
  }

  function start(records, legacy) {
    deliver({records: records, legacy: legacy}, function () {
      Module._tangramStorageReady();
      if (unavailable) Module._tangramStorageTrouble();
    });
    Module.tangramRestIfHidden();
    var early = heardEarly;
    heardEarly = null;
    if (early && early.length) readKeys(early);
  }

  // Opens the store, reads every key (and the earlier page's file, once), then starts the game.
  Module.tangramOpenStorage = function (dir) {
    Module.tangramRunning = true;
    FS.mkdir(dir);
    listen();
    var request;
    try {
      request = indexedDB.open(NAME, 1);
    } catch (e) {
      request = null;
    }
    if (!request) {
      logError('the browser keeps no saved data here (no IndexedDB); progress lasts until the page closes');
      unavailable = true;
      start([], '');
      return;
    }
    request.onupgradeneeded = function () {
      request.result.createObjectStore(KEYS);
      request.result.createObjectStore(META);
    };
    request.onerror = function (e) {
      e.preventDefault();
      logError('the saved data could not be opened (' + request.error + '); progress lasts until the page closes');
      unavailable = true;
      start([], '');
    };
    request.onsuccess = function () {
      db = request.result;
      // A newer build of the page asks for the store: let it have it (this tab stops saving).
      db.onversionchange = function () {
        db.close();
        db = null;
      };
      var tx = db.transaction([KEYS, META], 'readonly');
      var keys = tx.objectStore(KEYS).getAllKeys();
      var values = tx.objectStore(KEYS).getAll();
      var migrated = tx.objectStore(META).get('migrated');
      tx.oncomplete = function () {
        var records = keys.result.map(function (k, i) { return record(k, values.result[i]); });
        if (migrated.result) {
          start(records, '');
          return;
        }
        readOldFile(function (bytes) {
          if (!bytes) {
            start(records, '');
            return;
          }
          FS.mkdir('/legacy');
          FS.writeFile(LEGACY_FILE, bytes);
          start(records, LEGACY_FILE);
        });
      };
      tx.onerror = function (e) {
        e.preventDefault();
        logError('the saved data could not be read (' + tx.error + '); playing with defaults');
        start([], '');
      };
    };
  };

  // The earlier page's keys ([key, value, raise]), once: absent keys are added and raised ones raised, in
  // one transaction that also marks the store as carried over (a second tab doing the same finds the mark).
  Module.tangramMigrateStorage = function (json) {
    if (!db) return;
    var items = JSON.parse(json);
    var tx = db.transaction([KEYS, META], 'readwrite');
    var keys = tx.objectStore(KEYS);
    var meta = tx.objectStore(META);
    var carried = false;
    meta.get('migrated').onsuccess = function (e) {
      if (e.target.result) return;
      carried = true;
      meta.put(Date.now(), 'migrated');
      items.forEach(function (item) {
        keys.get(item[0]).onsuccess = function (g) {
          var had = g.target.result;
          var raise = item[2] && had && typeof had.v === 'number' && item[1] > had.v;
          if (had === undefined || raise) keys.put({v: item[1], raise: !!item[2]}, item[0]);
        };
      });
    };
    tx.oncomplete = function () {
      if (carried && items.length) log('the saved data of the earlier page is carried over (' + items.length + ' keys)');
    };
    tx.onerror = function (e) {
      e.preventDefault();
      logError('the saved data of the earlier page could not be carried over (' + tx.error + '); tried next time');
    };
  };

  // One transaction of puts and deletes only, committed at once: the browser commits it without waiting on
  // this page again, so a tab closed or killed right after a win keeps it. A raise is put as the tab's own
  // value after it (the higher of what it had and the raise); a tab whose value is higher still puts its
  // own back when it hears of the write (see web_storage.cpp), so progress is never lowered for long.
  // Relaxed durability: the commit is in the operating system's hands when it completes, which survives
  // the browser being killed; only a power cut in that instant could lose it.
  function writeBatch() {
    var changes = batch;
    batch = null;
    for (var k in failed) if (!(k in changes)) changes[k] = failed[k];
    failed = {};
    var keys = Object.keys(changes);
    if (!keys.length) return;
    if (!db) {
      failed = changes;
      return;
    }
    var tx;
    try {
      tx = db.transaction(KEYS, 'readwrite', {durability: 'relaxed'});
      var store = tx.objectStore(KEYS);
      keys.forEach(function (key) {
        var c = changes[key];
        if (c.gone) store.delete(key);
        else store.put({v: c.v, raise: !!c.raise}, key);
      });
      if (tx.commit) tx.commit();
    } catch (e) {
      failed = changes;
      logError('the saved data could not be stored (' + e + '); tried again with the next change');
      return;
    }
    ++writing;
    tx.oncomplete = function () {
      --writing;
      if (failing) log('the saved data is stored again');
      failing = false;
      if (channel) channel.postMessage({keys: keys});
      if (Module.tangramRunning) Module._tangramWake();
    };
    tx.onabort = function () {
      --writing;
      for (var k in changes) if (!(k in failed)) failed[k] = changes[k];
      if (!failing) {
        logError('the saved data could not be stored (' + tx.error + '); tried again with the next change');
        if (Module.tangramRunning) Module._tangramStorageTrouble();
      }
      failing = true;
    };
  }

  // A change the game made (kind 0: set an integer, 1: raise one, with number the tab's value after it, 2: set
  // a text, 3: delete): kept with the task's other changes, the later one of a key replacing the earlier,
  // which go into the store when the task's script is done, still in the same task.
  Module.tangramStoreChange = function (key, kind, number, text) {
    if (!batch) {
      batch = {};
      queueMicrotask(writeBatch);
    }
    batch[key] = kind === 3 ? {gone: true} : {v: kind === 2 ? text : number, raise: kind === 1};
  };

  // Reads keys back from the store (another tab changed them) and hands them to the game; all keys when
  // keys is null.
  function readKeys(keys) {
    if (!db) return;
    var tx = db.transaction(KEYS, 'readonly');
    var store = tx.objectStore(KEYS);
    var out = [];
    if (keys) {
      keys.forEach(function (key) { store.get(key).onsuccess = function (e) { out.push(record(key, e.target.result)); }; });
    } else {
      var all = store.getAllKeys();
      var values = store.getAll();
      values.onsuccess = function () { out = all.result.map(function (k, i) { return record(k, values.result[i]); }); };
    }
    tx.oncomplete = function () {
      if (Module.tangramRunning) deliver(out, function () { Module._tangramStorageOutside(); });
    };
  }

  /// Writes what failed before, at once (the page is being hidden or left).
  Module.tangramFlushStorage = function () {
    if (batch) return;  // this task's changes are on their way already
    if (Object.keys(failed).length) {
      batch = {};
      writeBatch();
    }
  };
  /// Reads the whole store again (the tab is shown: a message may have been missed while it was frozen).
  Module.tangramReloadStorage = function () { readKeys(null); };
  /// True while a change is not on IndexedDB yet (the tests wait for it before a reload).
  Module.tangramStorageBusy = function () { return writing > 0 || batch !== null || Object.keys(failed).length > 0; };
})();

// A hidden page (another app in front, the screen off, the tab in the background) rests: anything not saved
// yet is written at once, the game's loop stops (no frames, no timers) and the music pauses with the audio
// context. Shown again, the loop and the music (when it was playing) go on, and the saved data is read
// again for what other tabs stored meanwhile (a message may have been missed while the tab was frozen).
(function () {
  var hidden = false;
  var audioWasRunning = false;  // the audio ran when the page was hidden: it runs again when shown
  function audio() { return Module.SDL2 && Module.SDL2.audioContext; }
  function rest() {
    Module.tangramFlushStorage();
    if (hidden) return;
    hidden = true;
    if (Module.tangramRunning) Module._tangramHidden(1);
    // Nothing starts it again while hidden: sounds start in the game's frames, and there are none.
    var ctx = audio();
    audioWasRunning = !!ctx && ctx.state === 'running';
    if (audioWasRunning) ctx.suspend();
  }
  /// The game has started: a page that is hidden already rests at once.
  Module.tangramRestIfHidden = function () {
    if (document.visibilityState !== 'hidden') return;
    hidden = false;
    rest();
  };
  function show() {
    if (!hidden) return;
    hidden = false;
    var ctx = audio();
    if (ctx && audioWasRunning && ctx.state === 'suspended') ctx.resume();
    if (Module.tangramRunning) Module._tangramHidden(0);
    Module.tangramReloadStorage();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') rest();
    else show();
  });
  window.addEventListener('pagehide', rest);
  window.addEventListener('pageshow', function () { if (document.visibilityState !== 'hidden') show(); });
})();

// The back button: the page keeps one history entry of its own above the one it was opened on; going back
// from it is the game's back key, and the entry is put back. A confirmed quit goes back past both to the
// page before, when there is one (remembered for the tab across reloads).
(function () {
  var key = 'tangramHadPageBefore';
  var hadPageBefore = false;
  try {
    if (sessionStorage.getItem(key) === null) sessionStorage.setItem(key, history.length > 1 ? '1' : '0');
    hadPageBefore = sessionStorage.getItem(key) === '1';
  } catch (e) {
    hadPageBefore = history.length > 2;
  }
  var leaving = false;
  if (!(history.state && history.state.tangram)) history.pushState({tangram: true}, '');
  window.addEventListener('popstate', function () {
    if (leaving) return;
    history.pushState({tangram: true}, '');
    if (Module.tangramRunning) Module._tangramBack();
  });
  Module.tangramLeave = function () {
    if (!hadPageBefore) return false;
    leaving = true;
    history.go(-2);
    return true;
  };
})();

Module.tangramOpen = function (url) { window.open(url, '_blank', 'noopener'); };

/// Frames stepped and drawn since the last call, and the milliseconds of each drawn one (the test's figures).
Module.tangramFrameStats = function () { return JSON.parse(UTF8ToString(Module._tangramFrameStats())); };

/// Holds back the ad network's reports (true) or lets them come (false); the test's unanswered ad request.
Module.tangramHoldAdReports = function (held) { Module._tangramHoldAdReports(held ? 1 : 0); };

/// True while the page asks for no animation frames (the game is idle).
Module.tangramAsleep = function () { return Module._tangramAsleep() !== 0; };

/// The state dump of the game, as the desktop's `dump` writes it (JSON text).
Module.tangramDump = function () { return UTF8ToString(Module._tangramDump()); };
