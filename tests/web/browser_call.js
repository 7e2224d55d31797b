// A call from a real browser: Debian's chromium, headless, driven by puppeteer-core,
// opens the board's web page, sees the waiting node answer, logs in as the sysop,
// reaches the menu, writes a message in the full-screen editor with arrow keys and a
// paste, logs off and sees the page report the hang-up; then calls again, and once
// more over HTTPS, where the page's call goes over WSS.
// It also keeps docs/web-call.png, the starter board's first screen as the browser
// shows it.
//
//   node browser_call.js BUILD_DIR SOURCE_DIR
//
// Installs what it needs itself (chromium through apt-get, puppeteer-core through
// npm ci into the build tree); exits 77 (skipped) only when the browser cannot start.
'use strict';
const { execFileSync, spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const SKIP = 77;
const [build, source] = process.argv.slice(2).map((p) => path.resolve(p));
const sysop = 'JANE DOE';
const password = 'SECRET';
const namePrompt = 'Enter your first and last name:';
const menuPrompt = ' - Command?';  // rows are read with trailing blanks cut
const hungUp = 'Disconnected: the board hung up';

function skip(why) {
  console.log('SKIPPED: ' + why);
  process.exit(SKIP);
}

function asRoot() { return process.getuid && process.getuid() === 0; }

function findChromium() {
  return ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
}

function ensureChromium() {
  let found = findChromium();
  if (found) return found;
  const sudo = asRoot() ? [] : ['sudo', '-n'];
  const install = [...sudo, 'apt-get', 'install', '-y', '-qq', 'chromium'];
  console.log('installing chromium: ' + install.join(' '));
  spawnSync(install[0], install.slice(1), { stdio: 'inherit', env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' } });
  found = findChromium();
  if (!found) skip('chromium is not installed and apt-get could not install it');
  return found;
}

// puppeteer-core from the lock file beside this script, installed in the build tree.
function ensurePuppeteer() {
  const dir = path.join(build, 'tests', 'web-npm');
  const lock = fs.readFileSync(path.join(__dirname, 'package-lock.json'));
  const stamp = path.join(dir, 'node_modules', '.installed-lock.json');
  if (!fs.existsSync(stamp) || !fs.readFileSync(stamp).equals(lock)) {
    fs.mkdirSync(dir, { recursive: true });
    for (const f of ['package.json', 'package-lock.json']) fs.copyFileSync(path.join(__dirname, f), path.join(dir, f));
    execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: dir, stdio: 'inherit' });
    fs.writeFileSync(stamp, lock);
  }
  return require(path.join(dir, 'node_modules', 'puppeteer-core'));
}

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

async function until(what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

// The rows of pixels of a PNG (still filtered, which is enough to compare two shots).
function pngRows(png) {
  const height = png.readUInt32BE(20);
  const parts = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') parts.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const data = require('zlib').inflateSync(Buffer.concat(parts));
  const stride = data.length / height;
  return Array.from({ length: height }, (_, y) => data.subarray(y * stride, (y + 1) * stride));
}

// The kept screenshot is replaced only when the screen changed, not when a glyph's
// edge was drawn a shade differently, so a test run leaves the checkout as it was.
function pictureChanged(before, after) {
  try {
    const a = pngRows(before), b = pngRows(after);
    if (a.length !== b.length || a[0].length !== b[0].length) return true;
    return a.filter((row, y) => !row.equals(b[y])).length > 12;
  } catch (e) {
    return true;
  }
}

function read(file) { try { return fs.readFileSync(file, 'latin1'); } catch (e) { return ''; } }

function startBoard() {
  const board = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-web-'));
  execFileSync(path.join(build, 'tools', 'zunnewboard'), [board, '--sysop', sysop, '--password', password], { stdio: 'ignore' });
  const runner = spawn('/bin/sh', [path.join(source, 'tools', 'zunrun'),
    '--zun', path.join(build, 'src', 'node', 'zun'),
    '--zunmodem', path.join(build, 'src', 'modem', 'zunmodem'),
    '--zunline', path.join(build, 'src', 'modem', 'zunline'),
    '--web', '127.0.0.1:0', '--modem', '--webs=127.0.0.1:0'], {
    cwd: board,
    detached: true,  // its own process group, so nothing is left behind
    stdio: ['pipe', fs.openSync(path.join(board, 'runner.out'), 'w'), fs.openSync(path.join(board, 'runner.err'), 'w')],
    env: { ...process.env, ZUN_CLOCK: '1990-01-02T12:00:00', ZUN_CLOCK_RATE: '4',
           ZUN_SCREEN: path.join(board, 'screen.txt'), ZUNCNF_BIN: path.join(build, 'tools', 'zuncnf') },
  });
  return { board, runner };
}

function stopBoard({ board, runner }) {
  if (runner.exitCode === null) {
    try { process.kill(runner.pid, 'SIGTERM'); } catch (e) { /* gone */ }
  }
  return until('the runner to stop', () => runner.exitCode !== null, 15000)
    .catch(() => { try { process.kill(-runner.pid, 'SIGKILL'); } catch (e) { /* gone */ } })
    .then(() => (process.env.ZUN_KEEP_BOARD ? console.log('board kept: ' + board) : fs.rmSync(board, { recursive: true, force: true })));
}

async function main() {
  const chromium = ensureChromium();
  const puppeteer = ensurePuppeteer();
  const started = startBoard();
  const { board } = started;
  let browser = null;
  let profile = null;
  try {
    await until('the node to wait for calls', () => read(path.join(board, 'screen.txt')).includes('Ready for calls'));
    const port = await until('the web listener', () => {
      const m = /listening for web callers on 127\.0\.0\.1:(\d+)/.exec(read(path.join(board, 'zunmodem.log')));
      return m && m[1];
    });
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-chromium-'));
    const securePort = await until('the webs listener', () => {
      const m = /listening for webs callers on 127\.0\.0\.1:(\d+)/.exec(read(path.join(board, 'zunmodem.log')));
      return m && m[1];
    });
    // The webs listener's certificate is the self-signed one made at the first start.
    const args = ['--headless', '--disable-gpu', '--ignore-certificate-errors', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--window-size=1000,700'];
    if (asRoot()) args.push('--no-sandbox');
    try {
      browser = await puppeteer.launch({ executablePath: chromium, ignoreDefaultArgs: true, pipe: true, args,
                                         defaultViewport: { width: 1000, height: 700 } });
    } catch (e) {
      skip('the browser cannot start: ' + e.message.split('\n')[0]);
    }
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));
    page.on('response', (r) => { if (r.status() >= 400) problems.push(r.status() + ' ' + r.url()); });
    await page.goto('http://127.0.0.1:' + port + '/');
    const screen = () => page.evaluate(() => window.zunScreen().join('\n'));
    const shows = (text) => until('"' + text + '" on the screen', async () => (await screen()).includes(text))
      .catch(async (e) => { throw new Error(e.message + '; the screen:\n' + (await screen())); });

    // The board's name heads the page; the node answers and asks about colour.
    const title = await page.title();
    if (title !== 'ZUN Starter Board') throw new Error('page title ' + JSON.stringify(title));
    await until('the call to connect', async () => (await page.evaluate(() => window.zunState())) === 'Connected');
    await shows('Would you like ANSI colour? (Y/N):');
    await page.keyboard.type('Y');
    await page.keyboard.press('Enter');
    await shows(namePrompt);
    // CP437 box drawing arrives as the characters a PC shows.
    const first = await screen();
    if (!first.includes('╔═══') || !first.includes('║')) throw new Error('no double box lines:\n' + first);
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await sleep(300);
    const shot = await page.screenshot({ type: 'png' });
    const kept = path.join(source, 'docs', 'web-call.png');
    if (!fs.existsSync(kept) || pictureChanged(fs.readFileSync(kept), shot)) fs.writeFileSync(kept, shot);
    await page.focus('#terminal textarea');

    await page.keyboard.type(sysop);
    await page.keyboard.press('Enter');
    await shows('Enter your password:');
    await page.keyboard.type(password);
    await page.keyboard.press('Enter');
    await shows('Press any key to continue...');
    await page.keyboard.press('Enter');
    await shows(menuPrompt);

    // The full-screen editor from the page: arrow keys and a paste reach it.
    await page.keyboard.type('E');
    await page.keyboard.press('Enter');
    await shows('To (Enter for ALL):');
    await page.keyboard.press('Enter');
    await shows('Subject:');
    await page.keyboard.type('From the web');
    await page.keyboard.press('Enter');
    await shows('(Y/N)');
    await page.keyboard.type('N');
    await page.keyboard.press('Enter');
    await shows('full-screen editor? (Y/N)');
    await page.keyboard.type('Y');
    await page.keyboard.press('Enter');
    await shows('Line   1  Col  1');
    await page.keyboard.type('abc');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.type('X');
    await shows('aXbc');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    const pasted = Array.from({ length: 300 }, (_, k) => 'p' + k).join(' ');
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.querySelector('#terminal textarea').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, pasted);
    await shows('p299');
    await page.keyboard.press('ArrowUp');
    await shows('Col ');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    await shows('Command: S)ave');
    await page.keyboard.type('S');
    await shows('Saved.');
    await shows(menuPrompt);
    // M0.TXT: records of a length byte and 80 columns.
    const records = read(path.join(board, 'M0.TXT'));
    let stored = '';
    for (let at = 0; at + 81 <= records.length; at += 81)
      stored += records.substr(at + 1, records.charCodeAt(at)) + ' ';
    if (!stored.includes('aXbc') || stored.split(/\s+/).filter((w) => /^p\d+$/.test(w)).join(' ') !== pasted)
      throw new Error('the editor stored something else: ' + stored.slice(-300));

    await page.keyboard.type('G');
    await page.keyboard.press('Enter');
    await until('the page to report the hang-up', async () => (await page.evaluate(() => window.zunState())) === hungUp)
      .catch(async (e) => {
        throw new Error(e.message + ': "' + (await page.evaluate(() => window.zunState())) + '"\n' +
                        read(path.join(board, 'zunmodem.log')));
      });
    if (await page.$eval('#again', (b) => b.hidden)) throw new Error('no "Call again" button after the hang-up');

    // Calling again reaches the node once it waits again.
    await until('the node to wait again', () => read(path.join(board, 'screen.txt')).includes('Ready for calls'));
    await page.click('#again');
    await shows('Would you like ANSI colour? (Y/N):');
    if (problems.length) throw new Error('the page had trouble: ' + problems.join('; '));
    // A closed tab is a dropped carrier: the line is free for the next caller.
    await page.close();
    await until('the modem bank to see the caller go',
      () => /from 127\.0\.0\.1:\d+ term xterm 80x25 ended: carrier lost/.test(read(path.join(board, 'zunmodem.log'))));
    const log = read(path.join(board, 'zunmodem.log'));
    if (!/web 127\.0\.0\.1:\d+ from 127\.0\.0\.1:\d+ term xterm 80x25 ended: DTR, .* [1-9]\d* bytes in, [1-9]\d* bytes out/.test(log))
      throw new Error('the call log lacks the logged-off call:\n' + log);

    // Over HTTPS the page calls over WSS and reaches the node the same way.
    await until('the node to wait again', () => read(path.join(board, 'screen.txt')).includes('Ready for calls'));
    const secure = await browser.newPage();
    secure.on('pageerror', (e) => problems.push(e.message));
    await secure.goto('https://127.0.0.1:' + securePort + '/');
    const secureScreen = () => secure.evaluate(() => window.zunScreen().join('\n'));
    await until('the call over WSS to connect', async () => (await secure.evaluate(() => window.zunState())) === 'Connected');
    await until('the colour question over WSS', async () => (await secureScreen()).includes('Would you like ANSI colour?'));
    await secure.close();
    await until('the modem bank to log the WSS call',
      () => /webs 127\.0\.0\.1:\d+ from 127\.0\.0\.1:\d+ term xterm 80x25 ended: carrier lost/.test(read(path.join(board, 'zunmodem.log'))));
    if (problems.length) throw new Error('the page had trouble: ' + problems.join('; '));
    console.log('PASSED: a browser called, logged in, reached the menu, logged off, called again, and called over HTTPS and WSS');
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    await stopBoard(started);
  }
}

main().catch((e) => {
  console.error('FAILED: ' + (e && e.stack || e));
  process.exit(1);
});
