// The operator console in a real browser: Debian's Chromium, driven by puppeteer-core over the DevTools
// protocol, against the real brickmoor-server on loopback with a SQLite store in a scratch folder. It
// uploads two backups, then signs in with a wrong token and the right one, looks the player up,
// downloads a version and its goods and compares their bytes with the upload, issues a restore code and
// redeems it as the game would, is signed out by a token the server no longer takes, and signs out; a
// screenshot of each step goes to the folder given, emptied first.
//
//   node console-browser.mjs SERVER_BINARY SCREENSHOT_FOLDER
//
// Chromium is BRICKMOOR_CHROMIUM or chromium on PATH. Without it or without node_modules (scripts/setup
// installs both) the test is skipped with exit code 77 and the reason; under CI it fails instead.

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { accessSync, constants, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

const STEP_TIMEOUT_MS = 10_000;
const PLAYER = '-20270102';
// Bytes a download must give back exactly: UTF-8, form-reserved characters, CR LF, and some length.
// The second backup carries the goods beside the progress, as the game uploads them.
const BACKUPS = [
  { progress: 'first backup\n' },
  {
    progress: `second backup: 진행 & done=1+1 %41\r\n${'0123456789abcdef'.repeat(2048)}\n`,
    goods: 'goods: 골드 1500 & ruby=30\n',
  },
];

function skip(reason) {
  if (process.env.CI === 'true') {
    console.error(`console-browser: ${reason}; CI installs it (scripts/setup), so this is a failure`);
    process.exit(1);
  }
  console.log(`console-browser.mjs: Skipped\n${reason}`);
  process.exit(77);
}

function findChromium() {
  if (process.env.BRICKMOOR_CHROMIUM) return process.env.BRICKMOOR_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return undefined;
}

// The server on a free loopback port; resolves once it names the port.
function startServer(binary, scratch, token) {
  const tokenFile = join(scratch, 'operator-token');
  writeFileSync(tokenFile, `${token}\n`, { mode: 0o600 });
  const child = spawn(
    binary,
    ['--listen', '127.0.0.1:0', '--db', `sqlite:${join(scratch, 'backups.sqlite')}`, '--operator-token-file', tokenFile],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let log = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server did not start:\n${log}`)), STEP_TIMEOUT_MS);
    const collect = (chunk) => {
      log += chunk;
      const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(log);
      if (match) {
        clearTimeout(timer);
        resolve({ child, base: `http://127.0.0.1:${match[1]}`, log: () => log });
      }
    };
    child.stdout.on('data', collect);
    child.stderr.on('data', collect);
    child.on('exit', (code) => reject(new Error(`the server exited (${code}):\n${log}`)));
  });
}

// SIGTERM; resolves with the exit code (a sanitizer's report makes it non-zero).
function stopServer(server) {
  if (server.child.exitCode !== null) return Promise.resolve(server.child.exitCode);
  return new Promise((resolve) => {
    server.child.once('exit', (code) => resolve(code));
    process.kill(server.child.pid, 'SIGTERM');
  });
}

async function upload(base, userId, backup) {
  const response = await fetch(`${base}/info/set`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ userId, userData1: backup.progress, ...(backup.goods && { userData2: backup.goods }) }),
  });
  const text = (await response.text()).trim();
  if (!response.ok) throw new Error(`upload refused: ${response.status} ${text}`);
  return Number(text.replace('stored ', ''));
}

function check(condition, what) {
  if (!condition) throw new Error(`check failed: ${what}`);
}

// Resolves with the downloaded file's path once the browser has written it whole.
function nextDownload(cdp, folder) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no download finished')), STEP_TIMEOUT_MS);
    let name;
    cdp.once('Browser.downloadWillBegin', (event) => {
      name = event.suggestedFilename;
    });
    const progress = (event) => {
      if (event.state === 'inProgress') return;
      cdp.off('Browser.downloadProgress', progress);
      clearTimeout(timer);
      if (event.state === 'completed') resolve(join(folder, name));
      else reject(new Error(`the download was ${event.state}`));
    };
    cdp.on('Browser.downloadProgress', progress);
  });
}

async function main() {
  const [serverBinary, screenshotFolder] = process.argv.slice(2);
  if (!serverBinary || !screenshotFolder) {
    console.error('usage: node console-browser.mjs SERVER_BINARY SCREENSHOT_FOLDER');
    process.exit(2);
  }
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch {
    skip(`puppeteer-core is not installed in ${new URL('node_modules', import.meta.url).pathname}`);
  }
  const chromium = findChromium();
  if (!chromium) skip('chromium is not on PATH and BRICKMOOR_CHROMIUM is not set');

  rmSync(screenshotFolder, { recursive: true, force: true });
  mkdirSync(screenshotFolder, { recursive: true });
  const scratch = mkdtempSync(join(tmpdir(), 'brickmoor-console-'));
  const downloads = join(scratch, 'downloads');
  mkdirSync(downloads);
  const token = randomBytes(24).toString('hex');
  let server;
  let browser;
  try {
    server = await startServer(serverBinary, scratch, token);
    const versions = [];
    for (const backup of BACKUPS) versions.push(await upload(server.base, PLAYER, backup));
    const newest = versions.at(-1);

    const args = [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
      `--user-data-dir=${join(scratch, 'profile')}`,
      '--window-size=1100,900',
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: chromium,
      ignoreDefaultArgs: true,
      args,
      pipe: true,
      timeout: 30_000,
      protocolTimeout: 30_000,
      defaultViewport: { width: 1100, height: 900 },
    });
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });

    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    // Script errors and Content-Security-Policy violations surface as console errors; failed requests
    // also do, and are checked by their answers instead.
    const pageErrors = [];
    page.on('console', (message) => {
      if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) pageErrors.push(message.text());
    });
    page.on('pageerror', (error) => pageErrors.push(error.message));
    const requests = [];
    page.on('request', (request) => requests.push(request));
    const refusals = [];
    page.on('response', (response) => {
      if (response.status() >= 400) refusals.push(`${response.status()} ${new URL(response.url()).pathname}`);
    });

    let shot = 0;
    const screenshot = async (name) => {
      shot += 1;
      await page.screenshot({ path: join(screenshotFolder, `${String(shot).padStart(2, '0')}-${name}.png`), fullPage: true });
    };
    const text = (selector) => page.$eval(selector, (node) => node.textContent);
    const storedToken = () => page.evaluate(() => sessionStorage.getItem('brickmoor.operatorToken'));
    const signIn = async (value) => {
      await page.type('#token', value);
      await page.click('#sign-in button[type=submit]');
    };

    // The page loads without a token and shows no data.
    const loaded = await page.goto(`${server.base}/operator`, { waitUntil: 'load' });
    check(page.url() === `${server.base}/operator/`, `/operator redirects to /operator/ (${page.url()})`);
    const csp = loaded.headers()['content-security-policy'] ?? '';
    check(csp.includes("default-src 'none'") && csp.includes("script-src 'self'"), `a strict CSP (${csp})`);
    check(await page.$eval('#console', (node) => node.hidden), 'the console is hidden before sign-in');
    await screenshot('sign-in');

    // A wrong token: "Token refused" and nothing else.
    await signIn('not-the-token');
    await page.waitForFunction(() => document.querySelector('#sign-in-message').textContent === 'Token refused');
    check(await page.$eval('#console', (node) => node.hidden), 'a refused token shows no console');
    check((await page.$$('#figures > *')).length === 0, 'a refused token shows no figures');
    check((await storedToken()) === null, 'a refused token is not kept');
    await screenshot('token-refused');

    // The right token: health and the figures.
    await signIn(token);
    await page.waitForSelector('#figures dd');
    await page.waitForFunction(() => document.querySelector('#health').textContent === 'healthy');
    const shownFigures = () =>
      page.$$eval('#figures div', (items) =>
        Object.fromEntries(items.map((item) => [item.querySelector('dt').textContent, item.querySelector('dd').textContent])),
      );
    const figures = await shownFigures();
    check(figures['Backups stored'] === String(BACKUPS.length), `backups stored shown (${JSON.stringify(figures)})`);
    check(Number(figures['Requests answered']) >= BACKUPS.length, 'requests answered shown');
    check((await storedToken()) === token, 'the token is kept in the tab');
    await screenshot('signed-in');

    // The player's history, newest first.
    await page.type('#user-id', PLAYER);
    await page.click('#lookup button[type=submit]');
    await page.waitForSelector('#history:not([hidden]) tbody tr');
    const rows = await page.$$eval('#history-rows tr', (trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent)),
    );
    check(rows.length === BACKUPS.length, `one row a version (${JSON.stringify(rows)})`);
    const expectedRows = versions.map((version, i) => [String(version), `${Buffer.byteLength(BACKUPS[i].progress).toLocaleString('en-US')} bytes`]).reverse();
    check(
      JSON.stringify(rows.map(([version, , size]) => [version, size])) === JSON.stringify(expectedRows),
      `versions and sizes ${JSON.stringify(rows)}`,
    );
    check(rows.every(([, received]) => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(received)), 'received times shown');
    const restoreButtons = await page.$$('::-p-text(Issue restore code)');
    check(restoreButtons.length === BACKUPS.length, 'a restore code offered for each version');
    await screenshot('history');

    // Download the newest version and then its goods: the same bytes as uploaded, under the console's
    // names; the older version, which has no goods, offers none.
    const downloadFile = async (selector, name, bytes) => {
      const downloaded = nextDownload(cdp, downloads);
      await page.click(selector);
      const file = await downloaded;
      check(file === join(downloads, name), `the file's name (${file})`);
      check(readFileSync(file).equals(Buffer.from(bytes)), `${name} holds the uploaded bytes`);
    };
    await downloadFile(`tr[data-version="${newest}"] ::-p-text(Download)`, `brickmoor-${PLAYER}-v${newest}.txt`, BACKUPS.at(-1).progress);
    await page.waitForFunction(() => document.querySelector('#lookup-message').textContent.startsWith('Saved '));
    await downloadFile('#lookup-message ::-p-text(Download goods)', `brickmoor-${PLAYER}-v${newest}-goods.txt`, BACKUPS.at(-1).goods);
    await screenshot('downloaded');
    const oldest = `brickmoor-${PLAYER}-v${versions[0]}.txt`;
    await downloadFile(`tr[data-version="${versions[0]}"] ::-p-text(Download)`, oldest, BACKUPS[0].progress);
    await page.waitForFunction((name) => document.querySelector('#lookup-message').textContent.startsWith(`Saved ${name}`), {}, oldest);
    check((await page.$$('#lookup-message button')).length === 0, 'a version without goods offers none');

    // A restore code for the newest version, listed beside it.
    await page.click(`tr[data-version="${newest}"] ::-p-text(Issue restore code)`);
    await page.waitForSelector('#restore-code:not([hidden]) strong');
    const code = await text('#restore-code strong');
    check(/^[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}$/.test(code), `a restore code shown (${code})`);
    const listed = await text(`tr[data-version="${newest}"] td:last-child`);
    check(listed.includes('by the operator') && listed.includes('unused'), `the issued code listed (${listed})`);
    await screenshot('restore-code');

    // The player redeems it as the game would; the version then lists the restore as served.
    const redeemed = await fetch(`${server.base}/restore/${code.replace('-', '')}`);
    check(redeemed.status === 200, `the code restores (${redeemed.status})`);
    check(
      new URLSearchParams(await redeemed.text()).get('userData1') === BACKUPS.at(-1).progress,
      'the code restores the version it was issued for',
    );
    await page.click('#lookup button[type=submit]');
    await page.waitForFunction(
      (version) => document.querySelector(`tr[data-version="${version}"] td:last-child`)?.textContent.includes('served'),
      {},
      newest,
    );
    await page.click('#refresh');
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#figures div')].some((item) => item.textContent === 'Restores served1'),
    );
    const restoreFigures = await shownFigures();
    check(restoreFigures['Restore codes issued'] === '1', `restore figures shown (${JSON.stringify(restoreFigures)})`);
    await screenshot('restore-served');

    const signedOut = async (what) => {
      check(await page.$eval('#console', (node) => node.hidden), `${what} hides the console`);
      check((await page.$$('#figures > *, #history-rows > *')).length === 0, `${what} clears the data`);
      check((await storedToken()) === null, `${what} forgets the token`);
    };

    // A token the server no longer takes (changed on the server since sign-in) signs the tab out.
    await page.evaluate(() => sessionStorage.setItem('brickmoor.operatorToken', 'replaced-on-the-server'));
    await page.click('#lookup button[type=submit]');
    await page.waitForFunction(() => document.querySelector('#sign-in-message').textContent === 'Token refused');
    await signedOut('a token refused later');
    await screenshot('token-refused-later');

    // The token lasts the tab's session, across a reload; signing out forgets it and what it showed.
    await signIn(token);
    await page.waitForSelector('#figures dd');
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('#figures dd');
    await page.click('#sign-out');
    await signedOut('signing out');
    await screenshot('signed-out');

    check(
      refusals.join() === '401 /info/operator,401 /info/history',
      `only the wrong tokens were refused (${refusals.join(', ')})`,
    );
    check(pageErrors.length === 0, `no script errors or policy violations: ${pageErrors.join('; ')}`);
    const leaked = requests.filter((request) => request.url().includes(token));
    check(leaked.length === 0, 'the token is never in a URL');
    const withToken = requests.filter((request) => request.headers().authorization === `Bearer ${token}`);
    check(withToken.every((request) => new URL(request.url()).pathname.startsWith('/info/')), 'the token goes to operator endpoints only');
    await browser.close();
    browser = undefined;
    const exitCode = await stopServer(server);
    check(exitCode === 0, `the server stops cleanly (exit code ${exitCode}):\n${server.log()}`);
    check(!server.log().includes(token), 'the server logs no token');
    console.log(`console-browser: every step passed; screenshots in ${screenshotFolder}`);
  } finally {
    if (browser) await browser.close();
    if (server) await stopServer(server);
    rmSync(scratch, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (error) {
  console.error(`console-browser: ${error.stack ?? error}`);
  process.exit(1);
}
