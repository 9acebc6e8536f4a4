// The browser build played in headless chromium: menu to city by taps on the page, the pixels of
// three screens as the page shows them, a reload that keeps the save, and the city's objects equal
// to the native build's at the same seed. Prints the figures it measured on the way.
// Served without the isolating headers (a third address), the page runs the single-thread build:
// it reaches the city and keeps its save across a reload there too.
//   node play.js BUILD_WEB_URL NATIVE_BINARY [UNISOLATED_URL]
'use strict';
const puppeteer = require('puppeteer-core');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [url, nativeBinary, plainUrl] = process.argv.slice(2);
const SEED = 5;
const NAME = 'Alex';
let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  if (process.env.DV_CHROMIUM) return process.env.DV_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter))
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH (or in DV_CHROMIUM)');
}

// One answer of the automation channel, parsed.
async function ask(page, line) {
  const text = (await page.evaluate((l) => window.drivolta(l), line)).trim();
  return text ? JSON.parse(text.split('\n').pop()) : {};
}

async function waitFor(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    try {
      if (await test()) return true;
    } catch (e) { /* the page may be between loads */ }
    if (Date.now() > end) {
      check(false, 'waited ' + seconds + ' s for ' + what);
      return false;
    }
    await sleep(100);
  }
}

// Pixels of what the page shows (chromium's own screenshot), read back through a 2D canvas.
async function shownPixels(page, reader, points) {
  const png = await page.screenshot({ encoding: 'base64' });
  if (process.env.DV_WEB_SHOTS)
    fs.writeFileSync(path.join(process.env.DV_WEB_SHOTS, `shot-${Date.now()}.png`), Buffer.from(png, 'base64'));
  return reader.evaluate(async (b64, pts) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return pts.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, png, points);
}

// Each point is [x, y, [r, g, b]]: the colour the screen has there, within a margin that
// software and hardware rasterizers both keep.
async function checkScreen(page, reader, name, expected) {
  const got = await shownPixels(page, reader, expected.map(([x, y]) => [x, y]));
  const bad = [];
  expected.forEach(([x, y, want], i) => {
    if (want.some((v, k) => Math.abs(v - got[i][k]) > 40))
      bad.push(`(${x},${y}) is ${got[i]} not ${want}`);
  });
  check(bad.length === 0, `the ${name} shows on the page` + (bad.length ? ': ' + bad.join('; ') : ''));
}

async function tap(page, x, y) {
  await page.touchscreen.tap(x, y);
  await sleep(150);
}

// Menu to city as a script, run the same in the page and natively.
const NATIVE_SCRIPT = ['wait 3', 'click button_newgame', 'frames 1', 'click button_choose_man', 'frames 1',
  `type name_field "${NAME}"`, 'click button_name_select', 'frames 2', 'objects'];

function nativeObjects() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'drivolta-native-'));
  try {
    const script = NATIVE_SCRIPT.join('\n') + '\n';
    const out = execFileSync(nativeBinary, ['--headless', '--seed', String(SEED), '--data-dir', dir,
      '--script', '-'], { input: script, encoding: 'utf8' });
    return JSON.parse(out.trim().split('\n').pop()).value;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'drivolta-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile, '--window-size=1280,720'];
  // Chromium will not start as root without it; the project's users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, ignoreDefaultArgs: true,
    defaultViewport: { width: 1280, height: 720, hasTouch: true } });
  try {
    const page = await browser.newPage();
    const reader = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => { if (/drivolta: /.test(m.text())) errors.push(m.text()); });
    await page.bringToFront();

    const start = Date.now();
    await page.goto(`${url}?seed=${SEED}&automation=1`);
    await waitFor(page, 'the game to start', () => page.evaluate(() => !!(window.Module && Module.dvRunning)), 60);
    const started = (Date.now() - start) / 1000;
    check(await page.evaluate(() => crossOriginIsolated), 'the page is cross-origin isolated (threads)');

    // The start menu: the sky, the ground and the menu's panel.
    await waitFor(page, 'the start menu', async () => (await ask(page, 'scene')).value === 1);
    await sleep(1200);  // the camera settles
    await checkScreen(page, reader, 'start menu', [[640, 700, [116, 122, 128]], [1030, 450, [57, 60, 70]],
      [1030, 320, [57, 60, 70]]]);

    await tap(page, 1030, 320);  // new game
    await waitFor(page, 'the characters', async () => (await ask(page, 'active button_choose_man')).value === true);
    await sleep(1200);
    await checkScreen(page, reader, 'choice of character', [[425, 630, [41, 91, 204]], [855, 630, [207, 58, 107]],
      [640, 700, [116, 122, 128]]]);
    await tap(page, 425, 630);  // the man
    await waitFor(page, 'the name field', async () => (await ask(page, 'active name_field')).value === true);
    await sleep(500);
    await tap(page, 1030, 380);  // the name field, where a phone shows its keyboard
    for (let i = 0; i < 12; i++) await page.keyboard.press('Backspace');
    // As a phone's keyboard types: text put into the page's focused input, with no key events.
    check(await page.evaluate(() => document.activeElement && document.activeElement.id === 'keys'),
      "the field's tap brings up a phone's keyboard (the page's text input has the focus)");
    for (const ch of NAME) await page.keyboard.sendCharacter(ch);
    await sleep(300);
    let typed = '';
    await waitFor(page, `the name ${NAME} in the field`, async () => (typed = (await ask(page, "text name_field")).value) === NAME, 10);
    if (typed !== NAME) console.log("     the field reads " + JSON.stringify(typed) + ", coarse pointer: " + await page.evaluate(() => matchMedia("(pointer: coarse)").matches));
    await tap(page, 1030, 460);  // select
    const reached = await waitFor(page, 'the city', async () => (await ask(page, 'scene')).value === 2, 60);
    const firstCity = (Date.now() - start) / 1000;
    if (reached) {
      await ask(page, 'wait 3');  // the city fades in
      await checkScreen(page, reader, 'city', [[900, 600, [120, 210, 96]], [1240, 440, [39, 100, 147]],
        [1160, 75, [228, 127, 35]], [160, 560, [244, 251, 243]]]);
    }

    // Frames a second at 1280x720 in the city.
    const f0 = await page.evaluate(() => Browser.mainLoop.currentFrameNumber);
    await sleep(5000);
    const fps = ((await page.evaluate(() => Browser.mainLoop.currentFrameNumber)) - f0) / 5;

    // A reload keeps the save: the name and the chance to continue.
    check((await ask(page, 'pref playername_save')).value === NAME, 'the name is saved');
    await waitFor(page, 'the save to reach the page storage', () => page.evaluate(() => (Module.dvSynced || 0) > 0));
    await sleep(300);
    await page.reload();
    await waitFor(page, 'the game to start again', () => page.evaluate(() => !!(window.Module && Module.dvRunning)), 60);
    check((await ask(page, 'pref playername_save')).value === NAME, 'after a reload the saved name is there');

    // The same seed builds the same city here as natively: in a page of its own, the native
    // script's commands through the automation channel, frame for frame (the page's own frames
    // held meanwhile), and the city's objects read in the frame after the one that built it.
    const fresh = await browser.createBrowserContext();
    const twin = await fresh.newPage();
    twin.on('pageerror', (e) => errors.push(e.message));
    await twin.goto(`${url}?seed=${SEED}&automation=1`);
    await waitFor(twin, 'the second page to start', () => twin.evaluate(() => !!(window.Module && Module.dvRunning)), 60);
    const answer = await twin.evaluate((lines) => {
      Module.pauseMainLoop();
      return lines.map((l) => drivolta(l)).join('');
    }, NATIVE_SCRIPT);
    const pageObjects = JSON.parse(answer.trim().split('\n').pop()).value;
    if (nativeBinary) {
      const native = nativeObjects();
      const names = (list) => list.map((o) => `${o.name}/${o.children}/${o.active}`).sort();
      const a = names(pageObjects), b = names(native);
      const less = (x, y) => { const rest = [...y]; return x.filter((v) => { const i = rest.indexOf(v); if (i < 0) return true; rest.splice(i, 1); return false; }); };
      const onlyWeb = less(a, b), onlyNative = less(b, a);
      check(a.length > 100 && onlyWeb.length === 0 && onlyNative.length === 0,
        `the city's ${a.length} objects equal the native build's at seed ${SEED}` +
        (onlyWeb.length || onlyNative.length ? `: only in the page ${onlyWeb.slice(0, 5)}; only native ${onlyNative.slice(0, 5)}` : ''));
    }
    await fresh.close();

    // The game's web client on the browser's fetch, against the page's own server: an answer with
    // its body and size, a status that is an answer too, a body over the cap and no server at all.
    {
      const webContext = await browser.createBrowserContext();
      const web = await webContext.newPage();
      web.on('pageerror', (e) => errors.push(e.message));
      await web.goto(`${url}?seed=${SEED}&automation=1&ads=1`);
      await waitFor(web, 'the page with the web client to start', () => web.evaluate(() => !!(window.Module && Module.dvRunning)), 60);
      const page = await web.evaluate(async () => (await (await fetch('index.html')).arrayBuffer()).byteLength);
      const cases = [
        [`${url}index.html`, (r) => !r.network_error && r.status === 200 && r.size === page && r.text.startsWith('<!doctype html>'), 'the page itself, whole'],
        [`${url}nothing-here`, (r) => !r.network_error && r.status === 404, 'a 404, which is an answer'],
        [`${url}drivolta.wasm`, (r) => r.network_error && r.size === 0 && /longer than 1048576/.test(r.error), 'a body over the 1 MB cap, a failure'],
        ['http://127.0.0.1:1/', (r) => r.network_error && r.status === 0, 'no server, a failure'],
      ];
      for (const [address, test, what] of cases) {
        await web.evaluate((a) => drivoltaWeb.get(a, 10), address);
        let r = {};
        await waitFor(web, 'the answer to ' + address, async () => (r = await web.evaluate(() => drivoltaWeb.result())).done, 20);
        check(r.done && test(r), `the web client: ${what}` + (r.done && !test(r) ? ': ' + JSON.stringify(r).slice(0, 200) : ''));
      }
      await webContext.close();
    }

    // Without isolation: the single-thread build, menu to city by the script's commands at the
    // page's own pace (its mesh built between frames), and the save kept across a reload.
    let singleFigures = '';
    if (plainUrl) {
      const plainContext = await browser.createBrowserContext();
      const single = await plainContext.newPage();
      single.on('pageerror', (e) => errors.push(e.message));
      single.on('console', (m) => { if (/drivolta: /.test(m.text())) errors.push(m.text()); });
      await single.goto(`${plainUrl}?seed=${SEED}&automation=1`);
      await waitFor(single, 'the single-thread page to start', () => single.evaluate(() => !!(window.Module && Module.dvRunning)), 60);
      check(await single.evaluate(() => !crossOriginIsolated && !Module.dvThreads && typeof SharedArrayBuffer === 'undefined'),
        'served without the headers, the page is not isolated and runs the single-thread build');
      for (const line of NATIVE_SCRIPT.slice(0, -1)) await ask(single, line);
      const city = await waitFor(single, 'the city without threads', async () => (await ask(single, 'scene')).value === 2, 60);
      // The navigation mesh, built a slice a frame, is kept beside the save once whole.
      const cityAt = Date.now();
      if (city && await waitFor(single, 'the navigation mesh built without threads',
        () => single.evaluate(() => FS.readdir('/save').some((n) => /^navmesh_2\.bin$/.test(n))), 60)) {
        const meshSeconds = (Date.now() - cityAt) / 1000;
        const g0 = await single.evaluate(() => Browser.mainLoop.currentFrameNumber);
        await sleep(3000);
        const singleFps = ((await single.evaluate(() => Browser.mainLoop.currentFrameNumber)) - g0) / 3;
        singleFigures = `; without threads the city's mesh was kept ${meshSeconds.toFixed(1)} s after the city ` +
          `came, then ${singleFps.toFixed(1)} frames a second`;
      }
      check(city && (await ask(single, 'pref playername_save')).value === NAME, 'the single-thread build reaches the city and saves the name');
      await waitFor(single, 'the single-thread save to reach the page storage', () => single.evaluate(() => (Module.dvSynced || 0) > 0));
      await sleep(300);
      await single.reload();
      await waitFor(single, 'the single-thread page to start again', () => single.evaluate(() => !!(window.Module && Module.dvRunning)), 60);
      check((await ask(single, 'pref playername_save')).value === NAME, 'after a reload the single-thread build has the saved name');
      await plainContext.close();
    }

    check(errors.length === 0, 'the page logged no errors' + (errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''));
    console.log(`figures: the game running ${started.toFixed(1)} s after the page was asked for, ` +
      `the first city frame ${firstCity.toFixed(1)} s after (taps and waits of this test included); ` +
      `${fps.toFixed(1)} frames a second in the city at 1280x720${singleFigures}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.error('FAIL ' + (e && e.stack || e));
  process.exit(1);
});
