// The script side of the page's glue (joined to tangram.js): saved data on IndexedDB, the back button as
// the game's back key, links in new tabs, leaving the page on a confirmed quit, waking an idle page.

// An idle page asks for no animation frames. Whatever SDL listens to wakes it first: these listeners catch
// the events on their way down (capture phase on the window), before SDL's own handlers queue them, so
// the page's next animation frame takes them.
(function () {
  var events = ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mouseup', 'mousemove',
                'wheel', 'mouseenter', 'mouseleave', 'keydown', 'keyup', 'keypress', 'resize', 'focus', 'blur',
                'visibilitychange', 'fullscreenchange', 'orientationchange'];
  function wake() { if (Module._tangramWake) Module._tangramWake(); }
  events.forEach(function (type) { window.addEventListener(type, wake, {capture: true, passive: true}); });
})();

// Saved data: the folder is mounted on IndexedDB and loaded before the game starts; every write of the
// game's database copies the folder back. A write while a copy runs asks for one more copy after it.
Module.tangramMountStorage = function (dir) {
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  FS.syncfs(true, function (err) {
    if (err) console.error('error: web: the saved data could not be read (' + err + '); playing with defaults');
    Module._tangramStorageReady();
  });
};

(function () {
  var copying = false;
  var again = false;
  function copy() {
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.error('error: web: the saved data could not be stored (' + err + ')');
      if (Module._tangramWake) Module._tangramWake();
      if (again) {
        again = false;
        copy();
      }
    });
  }
  Module.tangramSyncStorage = function () {
    if (copying) again = true;
    else copy();
  };
  /// True while the last write is not on IndexedDB yet (the browser test waits for it before a reload).
  Module.tangramStorageBusy = function () { return copying || again; };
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
    if (Module._tangramBack) Module._tangramBack();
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
