import { chartPanel } from './chart.js';
import { el, getJson, replaceRows } from './dom.js';
import { NowView } from './now.js';
import { MOST_CHARTS, presetRange, readChoice, writeChoice } from './state.js';
import { showAlarms, showStations } from './tables.js';

// The page asks again every few seconds: it follows new beacons without a reload, and when
// the server restarts it simply answers again a few seconds later.
const POLL_MS = 3000;

const now = new NowView(document.getElementById('pages'), document.getElementById('heard'));
const form = document.getElementById('chart-choice');
const connection = document.getElementById('connection');
let choice = readChoice();
let latest = null;
let chartKey = '';

function buildPickers(channels) {
  const pickers = [];
  for (let i = 0; i < MOST_CHARTS; i += 1) {
    const select = el('select', { name: 'channel', 'aria-label': `Chart ${i + 1} channel` },
      el('option', { value: '' }, '(none)'),
      ...channels.map((info) => el('option', { value: info.channel }, `${info.channel} ${info.caption}${info.unit ? ` (${info.unit})` : ''}`)));
    select.value = choice.channels[i] ?? '';
    select.addEventListener('change', chooseFromForm);
    pickers.push(el('label', {}, `Chart ${i + 1} `, select));
  }
  document.getElementById('channel-pickers').replaceChildren(...pickers);
}

function showChoiceInForm() {
  for (const radio of form.elements.range) radio.checked = radio.value === choice.range;
  form.elements.from.value = choice.from;
  form.elements.to.value = choice.to;
}

function chooseFromForm(event) {
  event?.preventDefault();
  const channels = [...form.querySelectorAll('select[name=channel]')]
    .map((select) => select.value)
    .filter((value) => value !== '')
    .map(Number);
  choice = { channels, range: form.elements.range.value || 'pass', from: form.elements.from.value.trim(), to: form.elements.to.value.trim() };
  writeChoice(choice);
  chartKey = '';
  drawCharts();
}

async function drawCharts() {
  if (!latest) return;
  const range = presetRange(choice, latest);
  const panels = document.getElementById('chart-panels');
  const width = Math.floor(panels.clientWidth || 800);
  const key = JSON.stringify([choice, range, width, latest.kinds.map((kind) => kind.time?.seconds)]);
  if (key === chartKey) return;
  chartKey = key;
  const problem = document.getElementById('chart-problem');
  try {
    const answers = await Promise.all(choice.channels.map((channel) => {
      const parameters = new URLSearchParams({ channel, columns: Math.max(100, width - 76) });
      if (range?.from) parameters.set('from', range.from);
      if (range?.to) parameters.set('to', range.to);
      return getJson(`/api/chart?${parameters}`);
    }));
    problem.textContent = '';
    panels.replaceChildren(...answers.map((answer) => chartPanel(answer, width)));
  } catch (error) {
    problem.textContent = error.message;
    chartKey = '';
  }
}

async function poll() {
  try {
    // The values first: the alarms look through a week of beacons and may take longer.
    const alarms = getJson('/api/alarms');
    // The first answer was asked for by the page's head while the script still loaded.
    const latestAnswer = await getJson('/api/latest', latest ? undefined : {});
    if (!latest) buildPickers(latestAnswer.channels);
    latest = latestAnswer;
    now.show(latest);
    // The charts once the values are on the screen: they are the slower part of a first load.
    requestAnimationFrame(() => setTimeout(drawCharts, 0));
    showAlarms(document.getElementById('alarm-rows'), (await alarms).alarms);
    connection.textContent = `Live · updated ${new Date().toISOString().slice(11, 19)} UTC`;
    connection.className = 'connection';
  } catch (error) {
    connection.textContent = `Server not answering (${error.message}); trying again`;
    connection.className = 'connection lost';
  }
  setTimeout(poll, POLL_MS);
}

async function pollStations() {
  try {
    const answer = await getJson('/api/stations');
    showStations(document.getElementById('station-rows'), answer.stations);
  } catch {
    replaceRows(document.getElementById('station-rows'), [], 'Stations not available just now', 6);
  }
  setTimeout(pollStations, POLL_MS * 10);
}

form.addEventListener('submit', chooseFromForm);
form.addEventListener('change', (event) => {
  if (event.target.name === 'range' && event.target.value !== 'custom') chooseFromForm();
});
window.addEventListener('resize', () => drawCharts());
setInterval(() => now.tick(), 1000);
showChoiceInForm();
poll();
pollStations();
