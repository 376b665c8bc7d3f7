// The dashboard page in a real browser: headless Chromium (the system's, nothing downloaded)
// driven by playwright-core, against the test server on loopback over an archive filled from
// the sample recordings. Run by CTest; the paths come in the environment:
//   DASHBOARD_SERVER, ARCHIVE_TOOL, SAMPLES_DIR, NODE_MODULES, SCREENSHOTS, CHROMIUM, and
//   LOAD_BUDGET_MS (3000 unless given).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gzipSync } from 'node:zlib';

const env = process.env;
const { chromium } = createRequire(join(env.NODE_MODULES, 'x.js'))('playwright-core');
const scratch = mkdtempSync(join(tmpdir(), 'velkor-dashboard-'));
const archive = join(scratch, 'archive.sqlite');
const limits = join(scratch, 'limits.ini');
const samples = (name) => join(env.SAMPLES_DIR, name);

function archiveTool(...args) {
  return execFileSync(env.ARCHIVE_TOOL, ['--archive', archive, ...args], { encoding: 'utf8' });
}

// The newest beacon of a kind as the archive tool exports it.
function newestBeacon(kind) {
  const lines = archiveTool('export', '--kind', String(kind), '--json', '-').trim().split('\n');
  return JSON.parse(lines[lines.length - 1]);
}

async function startServer(port = 0) {
  const child = spawn(env.DASHBOARD_SERVER, [archive, limits, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    child.stdout.once('data', (data) => resolve(String(data)));
    child.once('exit', (code) => reject(new Error(`server ended with ${code}`)));
  });
  return { child, port: Number(/listening on (\d+)/.exec(line)[1]) };
}

async function stopServer(server) {
  const ended = new Promise((resolve) => server.child.once('exit', resolve));
  server.child.kill('SIGTERM');
  await ended;
}

let server;
let browser; // the browser's one context, on a fresh profile
let kind0;
let kind1;

// A recording whose name is markup: its source's name is the station of its receptions. One
// frame of its own in front makes it a new source holding the second pass's beacons again,
// so the newest beacons are heard by the sample and by it.
const MARKUP_NAME = '<img src=x onerror=window.injected=1>';
const markupRecording = join(scratch, `${MARKUP_NAME}.kss`);

before(async () => {
  archiveTool('import', samples('velkor24-2026-03-14-pass1.kss'), samples('velkor24-2026-03-14-pass2.kss'));
  writeFileSync(markupRecording, Buffer.concat([Buffer.from([0xc0, 0x01, 0x42, 0xc0]),
    readFileSync(samples('velkor24-2026-03-14-pass2.kss'))]));
  archiveTool('import', markupRecording);
  kind0 = newestBeacon(0);
  kind1 = newestBeacon(1);
  // Channel 3 one above its warning limit, channel 4 one above its alarm limit, channel 36 on
  // its alarm limit (inside), nothing else limited.
  writeFileSync(limits, `3 = warn ..${kind0.values[3] - 1}\n4 = alarm ..${kind0.values[4] - 1}\n` +
    `36 = alarm ..${kind1.values[36]}\nNO_BEACON_MINUTES = 15\n`);
  server = await startServer();
  // A fresh profile in the scratch folder: playwright passes it as --user-data-dir.
  browser = await chromium.launchPersistentContext(join(scratch, 'profile'), {
    executablePath: env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  // The browser's own start (its first renderer) is not the page's load: one blank page
  // first. The page's files are not in the fresh profile's cache until the timed load.
  const blank = await browser.newPage();
  await blank.goto('about:blank');
  await blank.close();
});

after(async () => {
  await browser?.close();
  if (server) await stopServer(server);
  rmSync(scratch, { recursive: true, force: true });
});

async function openPage(path = '/', viewport = { width: 1920, height: 1080 }) {
  const page = await browser.newPage();
  await page.setViewportSize(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  // Watched from the moment the page is there: waiting for its load event first would add
  // that wait and a round trip to the browser to what the page itself takes.
  await page.goto(`http://127.0.0.1:${server.port}${path}`, { waitUntil: 'commit' });
  // From the start of the navigation, by the page's own clock.
  const loadMs = await (await page.waitForFunction(() => document.querySelector('[data-channel="83"]')?.textContent
    ? performance.now() : 0)).jsonValue();
  return { page, problems, loadMs: Math.round(loadMs) };
}

test('shows every channel of the newest beacons as the archive holds them, with their levels', async () => {
  const { page, problems, loadMs } = await openPage();
  console.log(`first load to values shown: ${loadMs} ms`);
  console.log(`the next load: ${(await openPage()).loadMs} ms`);
  // The bench holds the page to 500 ms on a quiet machine; on a build machine shared by
  // several builds the bound only catches a page that hangs.
  const budget = Number(env.LOAD_BUDGET_MS || 3000);
  assert.ok(loadMs <= budget, `first load took ${loadMs} ms, more than ${budget} ms`);
  const shown = await page.$$eval('[data-channel]', (cells) => cells.map((cell) => ({
    channel: Number(cell.dataset.channel), text: cell.textContent, level: cell.getAttribute('data-level'),
  })));
  assert.equal(shown.length, 84);
  for (const cell of shown) {
    const beacon = cell.channel < 36 ? kind0 : kind1;
    assert.equal(cell.text, String(beacon.values[cell.channel]), `channel ${cell.channel}`);
    const level = { 3: 'warn', 4: 'alarm' }[cell.channel] ?? null;
    assert.equal(cell.level, level, `level of channel ${cell.channel}`);
  }
  const heard = await page.textContent('#heard');
  const stations = `${samples('velkor24-2026-03-14-pass2.kss')}, ${markupRecording}`;
  assert.ok(heard.includes(`Kind 0 ${kind0.utc_time} UTC · heard by ${stations} · `), heard);
  assert.match(heard, /Kind 0 [^·]+ · heard by [^·]+ · \d+ days ago/);
  assert.equal(await page.locator('#heard img').count(), 0);
  // Channels 3 and 4 are last outside their limits in the newest beacon, which both heard.
  await page.waitForFunction(() => document.querySelectorAll('#alarm-rows tr[data-level]').length >= 2);
  const alarmStations = await page.$$eval('#alarm-rows tr[data-level]', (rows) => rows
    .filter((row) => / \([34]\)$/.test(row.cells[1].textContent))
    .map((row) => row.querySelector('td.callsign').textContent));
  assert.deepEqual(alarmStations, [stations, stations]);
  assert.equal(await page.locator('#alarm-rows img').count(), 0);
  assert.match(heard, /Warning: no beacon heard for \d+ days \(more than 15 min\)\./);
  assert.deepEqual(problems, []);
  await page.close();
});

test('draws the chosen channels over the range in the address, with limit lines', async () => {
  const { page } = await openPage('/?c=3,5,60&r=all');
  await page.waitForSelector('#chart-panels svg.chart');
  await page.waitForFunction(() => document.querySelectorAll('#chart-panels svg.chart path.series').length === 3);
  const captions = await page.$$eval('.chart-panel', (panels) => panels.map((panel) => panel.dataset.chartChannel));
  assert.deepEqual(captions, ['3', '5', '60']);
  assert.equal(await page.locator('[data-chart-channel="3"] line.limit').count(), 1, 'the warning line of channel 3');
  // Two passes three quarters of an hour apart: the line breaks between them.
  const path = await page.getAttribute('[data-chart-channel="5"] path.series', 'd');
  assert.equal((path.match(/M/g) || []).length, 2);
  // Choosing another range writes it into the address, so a bookmark shows the same chart.
  await page.check('input[name=range][value="24h"]');
  await page.waitForFunction(() => window.location.search.includes('r=24h'));
  assert.equal(new URL(page.url()).searchParams.get('c'), '3,5,60');
  // A range of its own, in the archive tool's forms: the first pass alone.
  await page.check('input[name=range][value="custom"]');
  await page.fill('input[name=from]', '2026-03-14 10:00:00');
  await page.fill('input[name=to]', '2026-03-14T11:00:00Z');
  await page.click('button[type=submit]');
  await page.waitForFunction(() => document.querySelector('[data-chart-channel="3"] figcaption')?.textContent.includes('· 60 beacons'));
  assert.equal(new URL(page.url()).searchParams.get('from'), '2026-03-14 10:00:00');
  // A time the archive tool would refuse is refused with its reason.
  await page.fill('input[name=from]', 'yesterday');
  await page.click('button[type=submit]');
  await page.waitForFunction(() => document.querySelector('#chart-problem').textContent !== '');
  assert.match(await page.textContent('#chart-problem'), /^from: "yesterday" is not a time; give YYYY-MM-DD/);
  await page.close();
});

test('follows new beacons without a reload, and comes back after the server restarts', async () => {
  const { page } = await openPage();
  await page.evaluate(() => { window.notReloaded = true; });
  archiveTool('import', samples('velkor24-2026-03-15-passes1-4.kss'));
  const newer = newestBeacon(0);
  assert.notEqual(newer.utc_time, kind0.utc_time);
  await page.waitForFunction((time) => document.querySelector('#heard').textContent.includes(time),
    newer.utc_time, { timeout: 10000 });
  assert.equal(await page.textContent('[data-channel="0"]'), String(newer.values[0]));
  const { port } = server;
  await stopServer(server);
  await page.waitForSelector('.connection.lost', { timeout: 10000 });
  server = await startServer(port);
  await page.waitForSelector('.connection:not(.lost)', { timeout: 10000 });
  assert.match(await page.textContent('.connection'), /^Live · updated \d\d:\d\d:\d\d UTC$/);
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  await page.close();
});

test('shows a station name that is markup as text', async () => {
  const { page } = await openPage();
  await page.waitForFunction(() => document.querySelectorAll('#station-rows .callsign').length >= 2);
  const names = await page.$$eval('#station-rows .callsign', (cells) => cells.map((cell) => cell.textContent));
  assert.ok(names.some((name) => name.includes(MARKUP_NAME)), names.join(' | '));
  assert.equal(await page.locator('#station-rows img').count(), 0);
  assert.equal(await page.evaluate(() => window.injected), undefined);
  await page.close();
});

test('the page files are small and the screenshots are kept for a look', async () => {
  let total = 0;
  for (const path of ['/', '/dashboard.js', '/dashboard.css']) {
    const response = await fetch(`http://127.0.0.1:${server.port}${path}`, { headers: { 'Accept-Encoding': 'identity' } });
    total += gzipSync(Buffer.from(await response.arrayBuffer()), { level: 6 }).length;
  }
  console.log(`page files, gzip-compressed: ${total} bytes`);
  assert.ok(total <= 150 * 1024);
  for (const [name, viewport] of [['wide', { width: 1920, height: 1080 }], ['phone', { width: 390, height: 844 }]]) {
    const { page } = await openPage('/?c=3,60&r=all', viewport);
    await page.waitForFunction(() => document.querySelectorAll('#chart-panels svg.chart').length === 2);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, `no sideways scrolling (${name})`);
    await page.screenshot({ path: join(env.SCREENSHOTS, `dashboard-${name}.png`) });
    await page.screenshot({ path: join(env.SCREENSHOTS, `dashboard-${name}-full.png`), fullPage: true });
    await page.close();
  }
});
