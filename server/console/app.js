// The operator console. It signs in with the operator token and shows what the server's operator
// endpoints answer; it has no rights of its own. The token stays in this tab (sessionStorage) and
// goes out only as an Authorization header. Whatever the server sends is put into the page as text.

const TOKEN_KEY = 'brickmoor.operatorToken';

const byId = (id) => document.getElementById(id);

// Thrown when an operator endpoint refuses the token (401).
class TokenRefused extends Error {}

// Every request of a signed-in session carries its signal, so signing out abandons them all and
// nothing they bring back reaches the page.
let session = new AbortController();

// ---- requests ----------------------------------------------------------------------------------

function request(path, options = {}) {
  return fetch(path, { ...options, cache: 'no-store', redirect: 'error', signal: session.signal });
}

async function operatorRequest(path, options = {}, token = sessionStorage.getItem(TOKEN_KEY)) {
  const headers = new Headers(options.headers);
  headers.set('Authorization', `Bearer ${token}`);
  const response = await request(path, { ...options, headers });
  if (response.status === 401) throw new TokenRefused();
  return response;
}

// The server's one-line reason for a refusal.
async function reasonOf(response) {
  const text = (await response.text()).trim();
  return `${response.status}: ${text || response.statusText}`;
}

// ---- page helpers ------------------------------------------------------------------------------

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function button(label, onClick) {
  const node = element('button', label);
  node.type = 'button';
  node.addEventListener('click', onClick);
  return node;
}

function say(node, text, isError = false) {
  node.textContent = text;
  node.classList.toggle('error', isError);
}

const number = (value) => value.toLocaleString('en-US', { maximumFractionDigits: 2 });

// "2027-01-02T13:52:22.123Z" as "2027-01-02 13:52:22".
const utcTime = (timestamp) => timestamp.replace('T', ' ').replace(/\.\d+Z$|Z$/, '');

// Runs a user's action, turning its failures into words in messageNode: a refused token signs out.
async function act(messageNode, action) {
  try {
    await action();
  } catch (error) {
    if (error.name === 'AbortError') return;
    if (error instanceof TokenRefused) {
      signOut('Token refused');
      return;
    }
    say(messageNode, `The request failed (${error.message})`, true);
  }
}

// ---- signing in and out ------------------------------------------------------------------------

async function signIn(token) {
  const message = byId('sign-in-message');
  say(message, 'Checking the token…');
  try {
    const response = await operatorRequest('/info/operator', {}, token);
    if (!response.ok) {
      say(message, `The server answered ${await reasonOf(response)}`, true);
      return;
    }
  } catch (error) {
    if (error.name === 'AbortError') return;
    if (error instanceof TokenRefused) {
      sessionStorage.removeItem(TOKEN_KEY);
      say(message, 'Token refused', true);
    } else {
      say(message, 'The server cannot be reached', true);
    }
    return;
  }
  sessionStorage.setItem(TOKEN_KEY, token);
  say(message, '');
  byId('sign-in').hidden = true;
  byId('console').hidden = false;
  byId('sign-out').hidden = false;
  byId('user-id').focus();
  await refreshServer();
}

// Forgets the token and everything shown with it.
function signOut(reason = '') {
  session.abort();
  session = new AbortController();
  sessionStorage.removeItem(TOKEN_KEY);
  byId('console').hidden = true;
  byId('sign-out').hidden = true;
  byId('health').textContent = '';
  byId('figures').replaceChildren();
  byId('figures-time').textContent = '';
  byId('user-id').value = '';
  clearHistory();
  say(byId('lookup-message'), '');
  byId('sign-in').hidden = false;
  say(byId('sign-in-message'), reason, reason !== '');
  byId('token').focus();
}

// ---- server health and figures -----------------------------------------------------------------

// Prometheus' text format: one sample a line, `name{label="value",...} value [timestamp]`, and
// comment lines starting with #.
function parseMetrics(text) {
  const samples = [];
  for (const line of text.split('\n')) {
    const match = /^([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\{(.*)\})?\s+(\S+)/.exec(line);
    if (match) samples.push({ name: match[1], labels: parseLabels(match[2] ?? ''), value: Number(match[3]) });
  }
  return samples;
}

function parseLabels(text) {
  const labels = {};
  for (const [, name, value] of text.matchAll(/([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)",?/g)) {
    labels[name] = value.replace(/\\(.)/g, (_, escaped) => (escaped === 'n' ? '\n' : escaped));
  }
  return labels;
}

// The sum of the samples named so whose labels pass keep; undefined when there are none.
function total(samples, name, keep = () => true) {
  const matching = samples.filter((sample) => sample.name === name && keep(sample.labels));
  return matching.length === 0 ? undefined : matching.reduce((sum, sample) => sum + sample.value, 0);
}

const statusClass = (digit) => (labels) => labels.status?.startsWith(digit);

// What the figures panel shows; a figure whose samples the server does not have is left out.
const FIGURES = [
  ['Requests answered', (s) => total(s, 'brickmoor_requests_total')],
  ['Refused (4xx)', (s) => total(s, 'brickmoor_requests_total', statusClass('4')) ?? 0],
  ['Failed (5xx)', (s) => total(s, 'brickmoor_requests_total', statusClass('5')) ?? 0],
  ['Backups stored', (s) => total(s, 'brickmoor_backups_stored_total')],
  ['Uploads refused: wrong key', (s) => total(s, 'brickmoor_uploads_refused_key_total')],
  [
    'Uploads refused: too many',
    (s) => total(s, 'brickmoor_requests_total', (l) => l.path === '/info/set' && l.status === '429') ?? 0,
  ],
  ['Store calls', (s) => total(s, 'brickmoor_store_seconds_count')],
  [
    'Mean store call (ms)',
    (s) => {
      const calls = total(s, 'brickmoor_store_seconds_count');
      return calls ? (total(s, 'brickmoor_store_seconds_sum') / calls) * 1000 : undefined;
    },
  ],
  ['Log syncs (SQLite)', (s) => total(s, 'brickmoor_sqlite_log_syncs_total')],
  ['Restore codes issued', (s) => total(s, 'brickmoor_restore_codes_issued_total')],
  ['Restores served', (s) => total(s, 'brickmoor_restores_served_total')],
  ['Restore lookups refused', (s) => total(s, 'brickmoor_restores_refused_total')],
];

async function refreshHealth() {
  const health = byId('health');
  try {
    const response = await request('/health');
    const healthy = response.ok;
    health.textContent = healthy ? 'healthy' : `failing (${await reasonOf(response)})`;
    health.className = `health ${healthy ? 'good' : 'bad'}`;
  } catch (error) {
    if (error.name === 'AbortError') return;
    health.textContent = 'unreachable';
    health.className = 'health bad';
  }
}

async function refreshFigures() {
  const note = byId('figures-time');
  await act(note, async () => {
    const response = await request('/metrics');
    if (!response.ok) {
      say(note, `Metrics: the server answered ${await reasonOf(response)}`, true);
      return;
    }
    const samples = parseMetrics(await response.text());
    const figures = [];
    for (const [label, figure] of FIGURES) {
      const value = figure(samples);
      if (value === undefined) continue;
      const item = element('div');
      item.append(element('dt', label), element('dd', number(value)));
      figures.push(item);
    }
    byId('figures').replaceChildren(...figures);
    say(note, `Counted by this server process since it started; as of ${new Date().toISOString().slice(11, 19)} UTC`);
  });
}

function refreshServer() {
  return Promise.all([refreshHealth(), refreshFigures()]);
}

// ---- a player's backups ------------------------------------------------------------------------

function clearHistory() {
  byId('history').hidden = true;
  byId('restores-heading').hidden = true;
  byId('history-rows').replaceChildren();
  byId('restore-code').hidden = true;
  byId('restore-code').replaceChildren();
}

function restoreLine(restore) {
  const issued = `Issued ${utcTime(restore.issuedAt)} by the ${restore.by}`;
  if (restore.servedAt) return `${issued}, served ${utcTime(restore.servedAt)}`;
  if (Date.parse(restore.expiresAt) <= Date.now()) return `${issued}, expired unused`;
  return `${issued}, unused, valid until ${utcTime(restore.expiresAt)}`;
}

function historyRow(userId, entry, withRestores) {
  const row = element('tr');
  row.dataset.version = String(entry.version);
  row.append(
    element('td', String(entry.version), 'number'),
    element('td', utcTime(entry.receivedAt)),
    element('td', `${number(entry.size)} bytes`, 'number'),
  );
  const actions = element('td');
  actions.append(button('Download', () => download(userId, entry.version)));
  row.append(actions);
  if (withRestores) {
    actions.append(button('Issue restore code', () => issueRestoreCode(userId, entry.version)));
    const restores = entry.restores ?? [];
    const list = element('ul');
    list.append(...restores.map((restore) => element('li', restoreLine(restore))));
    const cell = element('td');
    cell.append(restores.length === 0 ? 'none' : list);
    row.append(cell);
  }
  return row;
}

async function showHistory(userId) {
  const message = byId('lookup-message');
  await act(message, async () => {
    say(message, `Looking up player ${userId}…`);
    const response = await operatorRequest(`/info/history?userId=${encodeURIComponent(userId)}`);
    clearHistory();
    if (response.status === 404) {
      say(message, `No backups for player ${userId}`);
      return;
    }
    if (!response.ok) {
      say(message, `The server answered ${await reasonOf(response)}`, true);
      return;
    }
    const versions = (await response.json()).sort((a, b) => b.version - a.version);
    // A server without restore codes sends no restores field: then the console offers none.
    const withRestores = versions.some((entry) => Array.isArray(entry.restores));
    byId('history-rows').replaceChildren(...versions.map((entry) => historyRow(userId, entry, withRestores)));
    byId('restores-heading').hidden = !withRestores;
    byId('history').hidden = false;
    say(message, `Player ${userId}: ${versions.length} kept ${versions.length === 1 ? 'version' : 'versions'}, newest first`);
  });
}

// Hands bytes to the browser as a downloaded file.
function saveFile(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  const link = element('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own reference by then; the URL is only kept long enough for it to start.
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

// Saves a version's progress text or, with part 'goods', the goods text a newer game uploads beside it.
async function download(userId, version, part) {
  const message = byId('lookup-message');
  await act(message, async () => {
    const query = new URLSearchParams({ userId, version: String(version), ...(part && { part }) });
    const response = await operatorRequest(`/info/get?${query}`);
    if (!response.ok) {
      say(message, `Version ${version}: the server answered ${await reasonOf(response)}`, true);
      return;
    }
    const bytes = await response.arrayBuffer();
    const name = `brickmoor-${userId}-v${version}${part ? `-${part}` : ''}.txt`;
    saveFile(name, bytes);
    say(message, `Saved ${name} (${number(bytes.byteLength)} bytes)`);
    if (!part && response.headers.get('X-Backup-Has-Goods') === 'yes') {
      message.append('; this version also holds the goods: ', button('Download goods', () => download(userId, version, 'goods')));
    }
  });
}

async function issueRestoreCode(userId, version) {
  const message = byId('lookup-message');
  await act(message, async () => {
    const response = await operatorRequest('/info/restore-code', {
      method: 'POST',
      body: new URLSearchParams({ userId, version: String(version) }),
    });
    if (!response.ok) {
      say(message, `Version ${version}: the server answered ${await reasonOf(response)}`, true);
      return;
    }
    const code = (await response.text()).trim();
    const expires = response.headers.get('X-Code-Expires-At');
    await showHistory(userId);
    const shown = byId('restore-code');
    shown.replaceChildren(
      `Restore code for player ${userId}, version ${version}: `,
      element('strong', `${code.slice(0, 4)}-${code.slice(4)}`),
      `. Single use${expires ? `, valid until ${utcTime(expires)} UTC` : ''}; it is not shown again.`,
    );
    shown.hidden = false;
  });
}

// ---- wiring ------------------------------------------------------------------------------------

byId('sign-in').addEventListener('submit', (event) => {
  event.preventDefault();
  const token = byId('token').value.trim();
  byId('token').value = '';
  signIn(token);
});
byId('sign-out').addEventListener('click', () => signOut());
byId('refresh').addEventListener('click', () => refreshServer());
byId('lookup').addEventListener('submit', (event) => {
  event.preventDefault();
  showHistory(byId('user-id').value.trim());
});

const kept = sessionStorage.getItem(TOKEN_KEY);
if (kept) signIn(kept);
else byId('token').focus();
