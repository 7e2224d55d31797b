'use strict';
(function () {
  // The PC's palette in ANSI order: black, red, green, brown, blue, magenta, cyan, grey,
  // then their bright forms.
  var pc = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa', '#aaaaaa',
            '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff'];
  var names = ['Black', 'Red', 'Green', 'Yellow', 'Blue', 'Magenta', 'Cyan', 'White'];
  var theme = { foreground: pc[7], background: pc[0], cursor: pc[7] };
  names.forEach(function (n, i) {
    theme[n.toLowerCase()] = pc[i];
    theme['bright' + n] = pc[i + 8];
  });
  var term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, theme: theme, cursorBlink: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
    fontSize: 16, fontWeightBold: 'normal', drawBoldTextInBrightColors: true
  });
  term.open(document.getElementById('terminal'));
  var stateText = document.getElementById('state');
  var again = document.getElementById('again');

  // Blink as on a PC with blink off: the background turns bright while it is on.
  var blink = false, background = -1, pending = '';
  function sgr(params) {
    var list = params === '' ? ['0'] : params.split(';');
    var before = blink;
    for (var i = 0; i < list.length; i++) {
      var p = parseInt(list[i] || '0', 10);
      if (p === 0) { blink = false; background = -1; }
      else if (p === 5 || p === 6) blink = true;
      else if (p === 25) blink = false;
      else if (p >= 40 && p <= 47) background = p - 40;
      else if (p === 49) background = -1;
      else if (p === 38 || p === 48) i += list[i + 1] === '5' ? 2 : 4;
    }
    var bg = background < 0 ? 0 : background;
    if (blink) return '\x1b[' + (100 + bg) + 'm';
    if (before) return '\x1b[' + (background < 0 ? 49 : 40 + bg) + 'm';
    return '';
  }
  function showBlink(text) {
    var out = '';
    text = pending + text;
    pending = '';
    for (var i = 0; i < text.length; i++) {
      if (text[i] !== '\x1b') { out += text[i]; continue; }
      var m = /^\x1b\[([0-9;]*)([\x40-\x7e])/.exec(text.slice(i, i + 64));
      if (!m) {
        var rest = text.slice(i);
        if (/^\x1b(\[[0-9;]*)?$/.test(rest)) { pending = rest; break; }  // finished by the next frame
        out += text[i];
        continue;
      }
      out += m[0];
      if (m[2] === 'm') out += sgr(m[1]);
      i += m[0].length - 1;
    }
    return out;
  }

  var socket = null;
  var encoder = new TextEncoder();
  function setState(text) { stateText.textContent = text; }
  function call() {
    again.hidden = true;
    blink = false; background = -1; pending = '';
    term.reset();
    setState('Calling...');
    var decoder = new TextDecoder('utf-8');
    var url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws';
    var ws = new WebSocket(url);
    ws.binaryType = 'arraybuffer';
    socket = ws;
    ws.onopen = function () { setState('Connected'); term.focus(); };
    ws.onmessage = function (event) {
      var text = typeof event.data === 'string' ? event.data : decoder.decode(new Uint8Array(event.data), { stream: true });
      term.write(showBlink(text));
    };
    ws.onclose = function (event) {
      if (socket !== ws) return;
      socket = null;
      setState(event.code === 1000 ? 'Disconnected: the board hung up' : 'Disconnected: the connection was lost');
      again.hidden = false;
      again.focus();
    };
  }
  term.on('data', function (data) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(data));
  });
  again.addEventListener('click', call);
  // For tests and tools: the screen as text, one string per row.
  window.zunScreen = function () {
    var rows = [];
    for (var y = 0; y < term.rows; y++) rows.push(term._core.buffer.translateBufferLineToString(term._core.buffer.ydisp + y, true));
    return rows;
  };
  window.zunState = function () { return stateText.textContent; };
  call();
})();
