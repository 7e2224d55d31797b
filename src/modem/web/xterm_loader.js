// xterm.js from Debian's node-xterm, its modules put in one script: the bundle gives
// each module as a function in defs and calls this with them and the main module's
// name; require() inside a module loads another by its relative path.
(function (defs, main) {
  'use strict';
  var done = {};
  function resolve(from, name) {
    var parts = from.split('/'); parts.pop();
    name.split('/').forEach(function (p) {
      if (p === '..') parts.pop(); else if (p !== '.' && p !== '') parts.push(p);
    });
    return parts.join('/');
  }
  function load(id) {
    if (done[id]) return done[id].exports;
    if (!defs[id]) throw new Error('xterm.js module missing: ' + id);
    var module = {exports: {}};
    done[id] = module;
    defs[id].call(module.exports, module.exports, function (n) { return load(resolve(id, n)); }, module);
    return module.exports;
  }
  window.Terminal = load(main).Terminal;
})
